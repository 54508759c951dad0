/*
 * Builds a menu button pinned to the right edge of the screen and opens a panel from it. Build
 * wires the click to Toggle and places the button at once; Update places it again when the screen
 * width changes.
 */
#include "shell/CrossPromoButtonController.h"

#include "platform/Engine.h"
#include "platform/Node.h"
#include "shell/CrossPromoUIController.h"
#include "ui/Button.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

namespace tessmoor {

CrossPromoButtonController& CrossPromoButtonController::Build(Node& parent, float y, int layer) {
    widgets::ButtonLook look{{kWidth, kHeight}, "menuButton", 40};
    Node& button = widgets::LabelButton(parent, "crossPromoButton", {0, y, 0}, "crosspromo.button", {}, layer, look);
    // A control of the menu: off while a panel shows over it.
    button.SetTag(UIUtility::kButtonTag);
    auto& controller = button.AddComponent<CrossPromoButtonController>();
    button.GetComponent<Button>()->onClick = [&controller] { controller.Toggle(true); };
    controller.KeepToRightEdge();
    return controller;
}

void CrossPromoButtonController::Toggle(bool isVisible) {
    // While panel_ holds a panel, further clicks build no second one on top of it.
    if (!isVisible || panel_)
        return;
    Node* parent = node().Parent();
    // Falls back to the parent, then to the button's own node, when the tree is too shallow for a
    // grandparent.
    Node& under = parent && parent->Parent() ? *parent->Parent() : parent ? *parent : node();
    CrossPromoUIController& panel = CrossPromoUIController::Build(under);
    panel_ = &panel;
    panel.Display();
}

void CrossPromoButtonController::KeepToRightEdge() {
    const Camera& camera = Engine::Get().camera();
    screenWidth_ = camera.ScreenWidth();
    const float rightEdge = camera.ScreenToWorld({camera.ScreenWidth(), 0}).x;
    Vec3 world = node().WorldPosition();
    // With the edge at 540 the centre lands at 540 - 150 - 20 = 370, which leaves a gap of 20.
    world.x = rightEdge - kWidth / 2 - 20;
    node().SetWorldPosition(world);
}

void CrossPromoButtonController::Update(float /*deltaTime*/) {
    if (Engine::Get().camera().ScreenWidth() != screenWidth_)
        KeepToRightEdge();
}

} // namespace tessmoor
