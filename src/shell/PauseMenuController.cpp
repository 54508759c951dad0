/*
 * Builds the pause panel over the running game, stops the board's input while it stands, and
 * offers three ways out. Open makes the pieces and lifts them, then Setup fills the labels and
 * sliders and starts the transition. Back returns the input and hides the panel, Quit leaves the
 * scene, and Abandon ends the game without giving the input back. Slider moves are stored at once
 * through VolumeSettings.
 */
#include "shell/PauseMenuController.h"

#include "audio/AudioManager.h"
#include "core/GameController.h"
#include "core/SceneNames.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "shell/LoadManager.h"
#include "shell/MenuWidgets.h"
#include "shell/VolumeSettings.h"
#include "tutorial/TutorialController.h"
#include "ui/LayerManager.h"
#include "ui/Slider.h"
#include "ui/UIUtility.h"


namespace tessmoor {

PauseMenuController& PauseMenuController::Open(Node& parent, GameController& gc) {
    constexpr int o = kSortingOrder;
    Node& panel = menu::MakePanel(parent, "PauseMenu", {1150, 1400}, o);
    PauseMenuController& pause = panel.AddComponent<PauseMenuController>();
    pause.GC = &gc;
    menu::MakeTermText(panel, "header", {0, 570, 0}, 76, "menu.pause", o + 4).color = menu::kTextGold;
    menu::MakeTermText(panel, "soundLabel", {0, 420, 0}, 46, "settings.sound", o + 4).color = menu::kTextSoft;
    pause.soundSlider = &Slider::Build(panel, "soundSlider", {0, 330, 0}, 760, o + 2);
    menu::MakeTermText(panel, "musicLabel", {0, 200, 0}, 46, "settings.music", o + 4).color = menu::kTextSoft;
    pause.musicSlider = &Slider::Build(panel, "musicSlider", {0, 110, 0}, 760, o + 2);
    menu::ButtonLook look;
    look.size = {760, 150};
    menu::MakeButton(panel, "backButton", {0, -90, 0}, "button.resume", [&pause] { pause.Back(); }, o + 2, look);
    look.sprite = "menuButtonBlue";
    // This label and the abandon button's are made without a term; Setup gives them theirs.
    pause.quitText = &menu::ButtonLabel(
        menu::MakeButton(panel, "quitButton", {0, -270, 0}, "", [&pause] { pause.Quit(); }, o + 2, look));
    look.sprite = "menuButtonGrey";
    pause.abandonText = &menu::ButtonLabel(
        menu::MakeButton(panel, "abandonButton", {0, -450, 0}, "", [&pause] { pause.Abandon(); }, o + 2, look));
    menu::SetPanelLayer(panel, o);
    pause.Setup();
    return pause;
}

void PauseMenuController::Setup() {
    UIUtility::ToggleButtons(false, menu::kBehindTag);
    // The tutorial stops reading taps, and notes whether the board had its input.
    if (GC->isTutorial && GC->tutorialController)
        GC->tutorialController->OnPauseMenuOpened();
    // Cleared after the tutorial has been told, so that OnPauseMenuOpened still finds the value
    // from before the pause.
    GC->canTap = false;
    node().SetName("PauseMenu");
    node().SetWorldPosition({0, UIUtility::kMenuParkedY, 0});
    node().localPosition.z = 0;
    menu::SetTerm(*quitText, "button.saveandquit");
    menu::SetTerm(*abandonText, "button.abandon");
    // Tutorial: the abandon button is hidden while the tutorial plays (its pause rules join here).
    if (GC->isTutorial)
        abandonText->Parent()->SetActive(false);
    // The stored volumes are put in silently and before the handlers are attached, so opening the
    // menu stores nothing.
    soundSlider->SetValueWithoutNotify(VolumeSettings::Read(VolumeKind::Sound));
    musicSlider->SetValueWithoutNotify(VolumeSettings::Read(VolumeKind::Music));
    soundSlider->onValueChanged = [this](float amount) { OnSoundSliderScrolled(amount); };
    musicSlider->onValueChanged = [this](float amount) { OnMusicSliderScrolled(amount); };
    if (GC->layerManager)
        GC->layerManager->ResetSortingOrder();
    Log::Write("Pause menu");
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void PauseMenuController::Back() {
    // The tutorial takes taps again, and gives the board back the input it had.
    if (GC->isTutorial && GC->tutorialController)
        GC->tutorialController->OnPauseMenuClosed();
    else if (!GC->isTutorial)
        GC->canTap = true;
    Hide();
}

// Nothing is saved here. The panel stays up and the board's input stays off while the load overlay
// fades in.
void PauseMenuController::Quit() {
    Log::Write("Pause menu: save and quit");
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Menu");
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kMainScene, LoadManager::kLayer);
}

void PauseMenuController::Abandon() {
    Log::Write("Pause menu: abandon");
    // A tutorial is neither recorded as abandoned nor sent through the game over; it goes straight
    // to the main menu.
    if (GC->isTutorial) {
        AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Menu");
        if (LoadManager* loads = LoadManager::Instance())
            loads->LoadScene(kMainScene, LoadManager::kLayer);
        return;
    }
    // A game that has already ended isn't recorded as abandoned.
    if (!GC->gameEnd)
        GC->RecordAbandon();
    // Started on the game controller, since this panel is on its way out.
    GC->Start(GC->CoGameOver(1));
    Hide();
}

void PauseMenuController::OnSoundSliderScrolled(float amount) {
    VolumeSettings::Store(VolumeKind::Sound, amount);
}

void PauseMenuController::OnMusicSliderScrolled(float amount) {
    VolumeSettings::Store(VolumeKind::Music, amount);
}

void PauseMenuController::Hide() {
    // Taken off the list before the transition, so that the back key doesn't choose this panel
    // again while it moves away.
    MarkClosing();
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

} // namespace tessmoor
