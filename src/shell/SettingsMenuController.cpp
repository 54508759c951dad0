/*
 * Lays out the settings panel and keeps its labels in step with the stored choices. Build makes
 * the widgets once and leaves the pointers of rows this platform lacks null; Display then fills in
 * the current values and moves the panel in. A button's handler changes the setting first and then
 * calls the matching Show method, which reads the state again instead of being told it. Close and
 * Language share closing_, so only one of them can send the panel away. Sign-in and sign-out
 * finish in callbacks that may run after the panel is gone.
 */
#include "shell/SettingsMenuController.h"

#include "cloud/CloudSaveManager.h"
#include "cloud/GamesService.h"
#include "cloud/HighscoreAchievementManager.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "platform/WindowMode.h"
#include "shell/FullScreenSetting.h"
#include "shell/LanguageMenuController.h"
#include "shell/LoadManager.h"
#include "shell/VolumeSettings.h"
#include "ui/AlertDialogController.h"
#include "ui/LocalizedText.h"
#include "ui/Slider.h"
#include "ui/UIUtility.h"
#include "ui/Widgets.h"

#include <cstdio>
#include <string>

namespace tessmoor {
namespace {
constexpr float kSliderLength = 640;

std::string Hundredths(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

// A failed save is only logged, and the caller carries on with the change.
void SaveStore() {
    if (Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
}

} // namespace

SettingsMenuController& SettingsMenuController::Build(Node& parent) {
    const int L = kLayer;
    const bool window = WindowMode::CanSwitch();
    const bool gamesService = GamesService::Current() != nullptr;
    // From the card's top edge down: the headline, two volumes, then one button a row.
    const int buttons = 3 + (window ? 1 : 0) + (gamesService ? 2 : 0);
    // The first button's centre lies 870 below the top edge, each further one 175 lower, with 160
    // left under the last. Four buttons give 870 + 525 + 160 = 1555, all six give 1905. The 870
    // and 175 must match the button placement further down.
    const float height = 870 + 175.0f * static_cast<float>(buttons - 1) + 160;
    Node& panel = widgets::Panel(parent, kPanelName, {1240, height}, L);
    panel.localPosition = {0, UIUtility::kMenuParkedY, 0};
    // The callbacks below capture this reference, so the component has to live as long as its
    // widgets can call them.
    SettingsMenuController& menu = panel.AddComponent<SettingsMenuController>();
    menu.canvas = &panel;

    // Positions count from the panel's centre, so the top edge is at half the height: 777.5 for a
    // height of 1555.
    const float top = height / 2;
    widgets::TermText(panel, "headline", {0, top - 130}, 84, "settings.headline", L + 3, {900, 120});
    widgets::IconButton(panel, "closeButton", {500, top - 120}, "closeIcon", [&menu] { menu.Close(); }, L + 3, 120);
    // Without a games service accountText stays null, which ShowAccount checks.
    if (gamesService) {
        menu.accountText = &widgets::Text(panel, "accountText", {0, top - 215}, 40, "", L + 3, {900, 60});
        menu.accountText->color = widgets::kTextSoft;
    }

    // The two volumes: a caption over each slider.
    float y = top - 320;
    widgets::TermText(panel, "soundCaption", {0, y}, 50, "settings.sound", L + 3, {900, 80}).color =
        widgets::kTextSoft;
    menu.soundSlider = &Slider::Build(panel, "soundSlider", {0, y - 100}, kSliderLength, L + 3);
    menu.soundSlider->onValueChanged = [&menu](float v) { menu.OnSoundSliderScrolled(v); };
    // Puts the music caption at top - 570 and its slider at top - 670, which leaves 200 down to
    // the first button.
    y -= 250;
    widgets::TermText(panel, "musicCaption", {0, y}, 50, "settings.music", L + 3, {900, 80}).color =
        widgets::kTextSoft;
    menu.musicSlider = &Slider::Build(panel, "musicSlider", {0, y - 100}, kSliderLength, L + 3);
    menu.musicSlider->onValueChanged = [&menu](float v) { menu.OnMusicSliderScrolled(v); };

    // The buttons, one under the other.
    y = top - 870;
    // Captures y by reference, so each call moves the next button down a row and the order of the
    // calls is the order on the screen. It returns the label, not the button, because only the
    // text changes later.
    auto button = [&](const char* name, const char* term, std::function<void()> onClick) {
        Node& b = widgets::LabelButton(panel, name, {0, y}, term, std::move(onClick), L + 3);
        y -= 175;
        return &widgets::Label(b);
    };
    // The "off" term is a placeholder until Display calls ShowEnergyText; the full screen and
    // sign-in labels below work the same way.
    menu.energySaveButtonText = button("energySaveButton", "button.energysaveoff", [&menu] { menu.ToggleEnergySave(); });
    if (window)
        menu.fullScreenButtonText =
            button("fullScreenButton", "settings.fullscreen.off", [&menu] { menu.ToggleFullScreen(); });
    menu.languageButtonText = button("languageButton", "button.language", [&menu] { menu.Language(); });
    menu.tutorialButtonText = button("tutorialButton", "button.tutorial", [&menu] { menu.Tutorial(); });
    if (gamesService) {
        menu.cloudSaveButtonText = button("cloudSaveButton", "button.cloudsave", [&menu] { menu.SaveCloud(); });
        menu.googlePlayButtonText =
            button("googlePlayButton", "button.googleplay.login", [&menu] { menu.ToggleGooglePlay(); });
    }
    return menu;
}

void SettingsMenuController::Display() {
    node().SetName(kPanelName);
    node().localPosition = {0, UIUtility::kMenuParkedY, 0};
    const float sound = VolumeSettings::Read(VolumeKind::Sound);
    const float music = VolumeSettings::Read(VolumeKind::Music);
    Log::Write(Hundredths(sound) + " / " + Hundredths(music));
    // Setting the sliders without notifying keeps onValueChanged from storing again the values
    // that were just read.
    soundSlider->SetValueWithoutNotify(sound);
    musicSlider->SetValueWithoutNotify(music);
    ShowEnergyText();
    ShowFullScreenText();
    LocalizedText::Show(*tutorialButtonText, "button.tutorial");
    LocalizedText::Show(*languageButtonText, "button.language");
    // Null when Build found no games service. ShowFullScreenText and ShowAccount make the same
    // kind of test themselves.
    if (cloudSaveButtonText)
        LocalizedText::Show(*cloudSaveButtonText, "button.cloudsave");
    ShowAccount();
    Start(UIUtility::CoToggleDisplay(node(), true, true));
}

void SettingsMenuController::Close() {
    if (closing_)
        return;
    // Set before the animation starts, so a second tap while the panel leaves does not start
    // another one, and Language cannot open its menu either.
    closing_ = true;
    Start(UIUtility::CoToggleDisplay(node(), false, true));
}

void SettingsMenuController::MoveToLayer(int layer) {
    // Shifts by a difference, so the argument is relative to where the panel is now: from order
    // 201, a request for layer 300 shifts by 100 and the panel ends at 301, one above that layer.
    widgets::ShiftLayers(node(), layer + 1 - node().sortingOrder);
}

void SettingsMenuController::OnSoundSliderScrolled(float amount) {
    VolumeSettings::Store(VolumeKind::Sound, amount);
}

void SettingsMenuController::OnMusicSliderScrolled(float amount) {
    VolumeSettings::Store(VolumeKind::Music, amount);
}

void SettingsMenuController::ToggleEnergySave() {
    PreferenceStore& store = Preferences::Get();
    // A preference that was never stored counts as off, so the first tap switches energy saving
    // on.
    const bool on = !store.GetBool(prefs::energySave, false);
    store.SetBool(prefs::energySave, on);
    SaveStore();
    ShowEnergyText();
    // Applies the rate to the running game. The start-up code picks its rate from the same
    // preference with its own constants, so 30 and 60 must be kept equal to those.
    Engine::Get().SetTargetFrameRate(on ? 30 : 60);
    Log::Write(std::string("Energy saving ") + (on ? "on: 30" : "off: 60") + " frames a second");
}

void SettingsMenuController::ToggleFullScreen() {
    if (!FullScreenSetting::Toggle())
        Log::Error("The window could not change to or from full screen");
    // Runs after a failed switch too; the label then shows the state the window really has.
    ShowFullScreenText();
}

void SettingsMenuController::Tutorial() {
    // The flag is cleared and saved before the scene is loaded, so the change is in the data by
    // the time the game scene starts. Without player data the scene is loaded all the same.
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        data->generalSaveData.hasShownTutorialIntroduction = false;
        data->Save();
    } else {
        Log::Error("The player's data is not loaded; the tutorial cannot be marked to run again");
    }
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kGameScene, LoadManager::kLayer);
    else // a run without the load overlay (headless scenes)
        Engine::Get().scenes().LoadScene(kGameScene);
}

void SettingsMenuController::Language() {
    if (closing_)
        return;
    // Shared with Close, so a panel that is already leaving cannot open the language menu as well.
    closing_ = true;
    // The language menu opens in this panel's place; the controls behind stay off under it.
    Node* parent = node().Parent();
    Start(UIUtility::CoToggleDisplay(node(), false, false));
    if (parent)
        LanguageMenuController::Build(*parent).Display();
}

void SettingsMenuController::SaveCloud() {
    if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance(); games && games->IsSignedIn()) {
        if (CloudSaveManager* cloud = CloudSaveManager::Instance())
            cloud->SaveCurrentStateToCloud(true);
        // Returns even without a cloud save manager, so a signed-in player is not sent to the
        // sign-in dialog.
        return;
    }
    // The callback of this sign-in does not come back to SaveCloud; on success it hands over to
    // PlayerSignedIn.
    GooglePlayLogin();
}

void SettingsMenuController::GooglePlayLogin() {
    HighscoreAchievementManager* games = HighscoreAchievementManager::Instance();
    if (!games)
        return;
    // The answer can arrive after the panel was destroyed, so the callback holds a Handle and
    // tests it before use; a captured `this` could dangle.
    games->SignInInteractively([self = Handle<SettingsMenuController>(this)](ServiceResult<AccountData> result) {
        Log::Write("Sign In StatusCode: " + (result ? std::string("0") : result.error().code));
        if (!result) {
            // Closing the dialog is the player's own choice, not a failure to report.
            if (result.error().code != "cancelled")
                AlertDialogController::Show(
                    Localization::Get("account.headline"),
                    Localization::Get("error.authFailed") + " -> " + result.error().FullMessage(),
                    {{Localization::Get("button.ok"), {}}});
            return;
        }
        Log::Write("SignIn Succeeded");
        // Done before the panel is tested, so a successful sign-in is remembered even when the
        // panel has gone meanwhile.
        HighscoreAchievementManager::RememberSignIn(true);
        if (self)
            self->ShowAccount();
        // Fetched again instead of captured, because the manager may have changed by the time the
        // answer comes.
        if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance())
            games->PlayerSignedIn();
    });
}

void SettingsMenuController::ToggleGooglePlay() {
    GamesService* service = GamesService::Current();
    if (!service || !service->SignedInAccount()) {
        GooglePlayLogin();
        return;
    }
    service->SignOut([self = Handle<SettingsMenuController>(this)](ServiceResult<Unit> result) {
        if (!result)
            Log::Write("Sign-out: " + result.error().FullMessage());
        Log::Write("Signed out");
        // Both preferences are written whatever the service answered and whether or not the panel
        // still exists; only the label update needs the panel.
        PreferenceStore& store = Preferences::Get();
        store.SetBool(prefs::authBefore, false);
        store.SetBool(prefs::autoConnectDisabled, true);
        SaveStore();
        if (self)
            self->ShowAccount();
    });
}

void SettingsMenuController::ShowAccount() {
    // Build makes this label and accountText under the same condition, so this test covers panels
    // without a games service.
    if (!googlePlayButtonText)
        return;
    const GamesService* service = GamesService::Current();
    const std::optional<AccountData> account = service ? service->SignedInAccount() : std::nullopt;
    LocalizedText::Show(*googlePlayButtonText, account ? "button.googleplay.logout" : "button.googleplay.login");
    if (!accountText)
        return;
    if (account) {
        // The name is copied into the function below, because `account` ends with this call while
        // the text may be composed later.
        const std::string name = account->name;
        LocalizedText::Show(*accountText, [name] { return Localization::Get("account.signedInAs") + " " + name; });
    } else {
        // Replaces the composing function too, so the name of the player who signed out cannot
        // come back.
        LocalizedText::Show(*accountText, [] { return std::string(); });
    }
}

void SettingsMenuController::ShowEnergyText() {
    const bool on = Preferences::Get().GetBool(prefs::energySave, false);
    LocalizedText::Show(*energySaveButtonText, on ? "button.energysaveon" : "button.energysaveoff");
}

void SettingsMenuController::ShowFullScreenText() {
    if (!fullScreenButtonText)
        return;
    // Asks the window, not a stored setting, so the label is also right after a switch that failed
    // or was made elsewhere.
    LocalizedText::Show(*fullScreenButtonText,
                        WindowMode::IsFullScreen() ? "settings.fullscreen.on" : "settings.fullscreen.off");
}

} // namespace tessmoor
