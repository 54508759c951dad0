#pragma once
// The settings panel of the main menu, "SettingsMenu": the sound and music volumes, energy
// saving (30 frames a second instead of 60), full screen where the game runs in a desktop
// window (also F11), the language menu, replaying the tutorial, and, where the game has its
// games service, the cloud save and the sign-in or sign-out. Every choice is stored in the
// preference store at once and takes effect at once.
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
    Node* cloudSaveButtonText = nullptr;  // these two only where there is a games service
    Node* googlePlayButtonText = nullptr;
    // Who is signed in, under the headline.
    Node* accountText = nullptr;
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
    // Signed in: writes the cloud save now, with its confirmation; else signs in first.
    void SaveCloud();
    // The sign-in dialog; on success the cloud save hears of the player.
    void GooglePlayLogin();
    // Signs in when nobody is signed in, else signs out and switches automatic sign-in off.
    void ToggleGooglePlay();

private:
    void ShowEnergyText();
    void ShowFullScreenText();
    void ShowAccount();
    bool closing_ = false;
};

} // namespace tessmoor
