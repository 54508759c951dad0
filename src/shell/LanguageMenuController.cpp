/*
 * Build lays the panel out at its parked position, and Display loads the stored language into the
 * slider and starts bringing the panel in. Moving the slider changes only selectedLanguage and the
 * name shown. Confirm alone passes the choice to ApplyLanguage. The first Close sets closing_,
 * after which further presses of OK or the close button do nothing.
 */
#include "shell/LanguageMenuController.h"

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "ui/LocalizedText.h"
#include "ui/Slider.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

#include <string>

namespace tessmoor {
namespace {
// German gives "button.German", the same kind of term that Build uses for the slider's ends.
std::string NameTerm(Languages language) {
    return "button." + std::string(ToString(language));
}
} // namespace

LanguageMenuController& LanguageMenuController::Build(Node& parent) {
    const int L = kLayer;
    Node& panel = widgets::Panel(parent, kPanelName, {1180, 1040}, L);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    LanguageMenuController& menu = panel.AddComponent<LanguageMenuController>();
    menu.canvas = &panel;
    menu.headlineText = &widgets::TermText(panel, "headline", {0, 390}, 84, "language.headline", L + 3, {860, 120});
    widgets::IconButton(panel, "closeButton", {470, 400}, "closeIcon", [&menu] { menu.Close(); }, L + 3, 120);
    menu.descText = &widgets::TermText(panel, "descText", {0, 190}, 72, "button.English", L + 3, {900, 110});
    menu.descText->color = UIUtility::HexToColor("#FFE38A");

    menu.languageSlider = &Slider::Build(panel, "languageSlider", {0, 10}, 520, L + 3);
    menu.languageSlider->wholeNumbers = true;
    menu.languageSlider->minValue = 0;
    // Whole steps from 0 to 1 match the values of Languages, which lets Display cast the enum to a
    // slider position and LanguageFromIndex turn it back.
    menu.languageSlider->maxValue = kLanguageCount - 1;
    menu.languageSlider->onValueChanged = [&menu](float v) { menu.OnLanguageSliderScrolled(v); };
    // Each end of the slider names its language in that language.
    widgets::TermText(panel, "firstLanguage", {-260, -90}, 40, "button.English", L + 3, {360, 70}).color =
        widgets::kTextSoft;
    widgets::TermText(panel, "secondLanguage", {260, -90}, 40, "button.German", L + 3, {360, 70}).color =
        widgets::kTextSoft;

    Node& ok = widgets::LabelButton(panel, "okButton", {0, -330}, "button.ok", [&menu] { menu.Confirm(); }, L + 3,
                                    widgets::ButtonLook{{520, 140}});
    menu.okButtonText = &widgets::Label(ok);
    return menu;
}

void LanguageMenuController::Display() {
    node().SetName(kPanelName);
    node().localPosition = {0, UIUtility::kMenuParkedY, 0};
    Log::Write("Language: " + Localization::CurrentLanguage());
    LocalizedText::Show(*descText, "button." + Localization::CurrentLanguage());
    LocalizedText::Show(*okButtonText, "button.ok");
    selectedLanguage = StoredLanguage();
    // Set without notifying, because the callback would run OnLanguageSliderScrolled and write
    // descText again, which has just been filled from the current language.
    languageSlider->SetValueWithoutNotify(static_cast<float>(static_cast<int>(selectedLanguage)));
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void LanguageMenuController::OnLanguageSliderScrolled(float index) {
    selectedLanguage = LanguageFromIndex(index);
    LocalizedText::Show(*descText, NameTerm(selectedLanguage));
}

void LanguageMenuController::Confirm() {
    if (closing_)
        return;
    Log::Write("Language chosen: " + std::string(ToString(selectedLanguage)));
    ApplyLanguage(selectedLanguage);
    // closing_ must still be false here, or Close would return at once and the panel would stay
    // open.
    Close();
}

void LanguageMenuController::Close() {
    if (closing_)
        return;
    closing_ = true;
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

void LanguageMenuController::MoveToLayer(int layer) {
    // The whole panel moves by one difference, so its parts keep their order among themselves. A
    // panel at 151 asked to go to layer 200 shifts by 50 and ends at 201, one above that layer.
    widgets::ShiftLayers(node(), layer + 1 - node().sortingOrder);
}

} // namespace tessmoor
