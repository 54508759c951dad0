/*
 * Builds an alert as a menu panel, shows it through a display coroutine and closes it through the
 * same one. Show makes the panel, its texts and its buttons, each of which calls Press with its
 * own index. Back goes through Press too, so the one flag checked there lets a single choice
 * count.
 */
#include "ui/AlertDialogController.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

namespace tessmoor {

AlertDialogController& AlertDialogController::Show(std::string title, std::string message,
                                                   std::vector<AlertButton> buttons) {
    // A panel under this one keeps the controls behind it off when the alert goes.
    const bool panelBelow = MenuPanel::TopPanel() != nullptr;
    Node& root = Engine::Get().scenes().SceneRoot();
    const int L = kLayer;
    Node& panel = widgets::Panel(root, kPanelName, {1200, 760}, L);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    AlertDialogController& alert = panel.AddComponent<AlertDialogController>();
    // Asked before this alert's own panel existed, so it cannot count itself; Press hands it to
    // the closing toggle.
    alert.enableBehind_ = !panelBelow;
    alert.title = std::move(title);
    alert.message = std::move(message);
    alert.actions_ = std::move(buttons);
    alert.titleText = &widgets::Text(panel, "titleText", {0, 250}, 70, alert.title, L + 3, {1050, 110});
    alert.messageText = &widgets::Text(panel, "messageText", {0, 40}, 48, alert.message, L + 3, {1050, 280});
    alert.messageText->color = widgets::kTextSoft;
    const std::size_t count = alert.actions_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // One button stands in the middle. Two of width 480 at -270 and 270 span -510 to -30 and
        // 30 to 510, which leaves a gap of 60.
        const float x = count == 1 ? 0.0f : (i == 0 ? -270.0f : 270.0f);
        widgets::ButtonLook look;
        look.size = {count == 1 ? 600.0f : 480.0f, 140};
        Node& button = widgets::LabelButton(
            panel, "alertButton" + std::to_string(i), {x, -240}, "", [&alert, i] { alert.Press(i); }, L + 3, look);
        widgets::Label(button).drawable.text = alert.actions_[i].label;
        alert.buttons.push_back(&button);
    }
    Log::Write("Alert: " + alert.title + ": " + alert.message);
    alert.Start(UIUtility::CoToggleDisplay(panel, true, true));
    return alert;
}

void AlertDialogController::Press(std::size_t index) {
    if (closing_ || index >= actions_.size())
        return;
    closing_ = true;
    MarkClosing();
    // The action runs after the alert is on its way out, so that what it opens lies above.
    std::function<void()> action = actions_[index].action;
    Start(UIUtility::CoToggleDisplay(node(), false, enableBehind_));
    // Runs from a local copy, so the callable outlives the alert's own list.
    if (action)
        action();
}

void AlertDialogController::Back() {
    // Without buttons size() - 1 would wrap round, hence the check above.
    if (!actions_.empty())
        Press(actions_.size() - 1);
}

} // namespace tessmoor
