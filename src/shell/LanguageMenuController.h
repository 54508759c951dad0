#pragma once
// The language menu, "LanguageMenu", opened from the settings: a slider over the languages
// (English, German), the chosen language's name, and OK. OK stores the language and makes it
// the current one; every text on the screen, the cards' included, changes at once (texts
// shown through LocalizedText follow the switch), so no scene is loaded again. Closing the
// menu without OK leaves the language as it was.
#include "platform/Component.h"
#include "shell/Languages.h"

namespace tessmoor {

class Node;
class Slider;

class LanguageMenuController : public Component {
public:
    static constexpr const char* kPanelName = "LanguageMenu";
    static constexpr int kLayer = 151;

    Node* canvas = nullptr; // the panel
    Node* headlineText = nullptr;
    Node* descText = nullptr;
    Node* okButtonText = nullptr;
    Slider* languageSlider = nullptr;
    Languages selectedLanguage = Languages::English;

    static LanguageMenuController& Build(Node& parent);

    void Display();
    void Close();
    void MoveToLayer(int layer);
    void OnLanguageSliderScrolled(float index);
    void Confirm();

private:
    bool closing_ = false;
};

} // namespace tessmoor
