#pragma once
// The settings panel of the main menu, "SettingsMenu": the sound and music volumes, energy
// saving (30 frames a second instead of 60), full screen where the game runs in a desktop
// window (also F11), the language menu, and replaying the tutorial. Every choice is stored
// in the preference store at once and takes effect at once.
//
// FIXME: the cloud-save and games-service sign-in buttons wait for the cloud save and the
// games service, which this build does not have yet; the panel leaves them out rather than
// show buttons that do nothing.
#include "platform/Component.h"

namespace tessmoor {

class Node;
class Slider;

class SettingsMenuController : public Component {
public:
    static constexpr const char* kPanelName = "SettingsMenu";
    static constexpr int kLayer = 201;

    Node* canvas = nullptr; // the panel
    Node* tutorialButtonText = nullptr;
    Node* energySaveButtonText = nullptr;
    Node* languageButtonText = nullptr;
    Node* fullScreenButtonText = nullptr; // only where the window can go full screen
    Slider* soundSlider = nullptr;
    Slider* musicSlider = nullptr;

    // Makes the panel under `parent`; Display shows it.
    static SettingsMenuController& Build(Node& parent);

    void Display();
    void Close();
    void MoveToLayer(int layer);
    void OnSoundSliderScrolled(float amount);
    void OnMusicSliderScrolled(float amount);
    void ToggleEnergySave();
    void ToggleFullScreen();
    void Tutorial();
    // Hides this panel, leaving the controls behind off, and opens the language menu.
    void Language();

private:
    void ShowEnergyText();
    void ShowFullScreenText();
    bool closing_ = false;
};

} // namespace tessmoor
