// The settings and language menus driven as a player drives them (mouse presses and drags
// at the controls' places), and the stored settings they read and write, bad ones included.
#include "shell/SettingsMenuController.h"

#include "audio/AudioManager.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Assets.h"
#include "platform/EngineFixture.h"
#include "platform/Localization.h"
#include "platform/PreferenceStore.h"
#include "platform/WindowMode.h"
#include "shell/FullScreenSetting.h"
#include "shell/LanguageMenuController.h"
#include "shell/VolumeSettings.h"
#include "ui/Button.h"
#include "ui/LocalizedText.h"
#include "ui/Slider.h"
#include "ui/UIUtility.h"

#include <cmath>
#include <limits>

namespace tessmoor {
namespace {

// Every test starts from the same small scene: a main menu node with one button and its text, over
// which the settings or language panel is built. Stored preferences, the language and the window
// hooks are reached through static calls and so outlive a single test, which is why both the
// constructor and the destructor reset them.
class SettingsMenuTest : public EngineFixture {
protected:
    // The language is set before the button's text is shown, so the text starts in English
    // whatever the test before left behind. A failed load is reported with EXPECT because the
    // ASSERT macros return from the function, which a constructor does not allow.
    SettingsMenuTest() {
        Preferences::Use(nullptr);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        const Result<bool> loaded = Localization::Load();
        EXPECT_TRUE(loaded.ok()) << (loaded ? "" : loaded.error());
        Localization::SetCurrentLanguage("English");
        Log::SetEnabled(true);
        mainMenu = &Spawn("MainMenu");
        // A control of the screen behind the panels, and a text on it.
        behind = &mainMenu->CreateChild("playButton");
        behind->SetTag(UIUtility::kButtonTag);
        behind->collider = Collider2D{};
        behind->localPosition = {0, -1000};
        playText = &behind->CreateChild("Text");
        LocalizedText::Show(*playText, "button.play");
        engine.RunFrame();
    }
    ~SettingsMenuTest() override {
        Localization::SetCurrentLanguage("English");
        Preferences::Use(nullptr);
        WindowMode::Install({});
        WindowMode::SetListener(nullptr);
    }

    // The 0.6 seconds let the panel finish sliding in. Clicks aim at where a control stands at
    // that moment, so pressing earlier would aim at a moving target. The returned reference is
    // good only while the panel is in the scene; closing it and running on removes the node.
    SettingsMenuController& OpenSettings() {
        SettingsMenuController& menu = SettingsMenuController::Build(*mainMenu);
        menu.Display();
        engine.RunFor(0.6);
        return menu;
    }
    Vec2 Screen(const Node& n) { return engine.camera().WorldToScreen(n.WorldPosition()); }
    // The place is worked out once, before the press, so press and release land on the same point
    // even if the node starts to move. Each gets its own frame, so the input sees a press and then
    // a release instead of only the last state.
    void Click(const Node& n) {
        const Vec2 at = Screen(n);
        engine.input().FeedMouse(at, true);
        engine.RunFrame();
        engine.input().FeedMouse(at, false);
        engine.RunFrame();
    }
    // Presses the slider at the share `t` of its track and lets go there.
    void SlideTo(Slider& slider, float t) {
        Vec3 at = slider.node().WorldPosition();
        // The node's position is taken as the middle of the track, so the share is measured from
        // there: 0.5 adds nothing, 0.25 moves a quarter of the length to the left and 1.0 half the
        // length to the right, which is the end.
        at.x += (t - 0.5f) * slider.Length();
        const Vec2 screen = engine.camera().WorldToScreen(at);
        engine.input().FeedMouse(screen, true);
        engine.RunFrame();
        engine.input().FeedMouse(screen, false);
        engine.RunFrame();
    }
    // Returns null once a panel has left the scene, which is how the tests tell a closed panel
    // from an open one.
    Node* Find(const char* name) { return engine.scenes().SceneRoot().FindChild(name); }
    static PreferenceStore& Store() { return Preferences::Get(); }

    Node* mainMenu = nullptr;
    Node* behind = nullptr;
    Node* playText = nullptr;
};

// The first three amounts are exact in binary, so they are true ties: 12.5 hundredths goes to the
// even 12, 37.5 to 38 and 62.5 to 62. Rounding halves up would give 0.13 and 0.63 instead. The
// other amounts are no ties and go to the nearest hundredth, 0.006 to 0.01.
TEST(VolumeSettings, SliderAmountsKeepTwoDecimalsWithHalvesToEven) {
    const struct {
        float amount, volume;
    } cases[] = {{0.125f, 0.12f}, {0.375f, 0.38f}, {0.625f, 0.62f}, {0.333f, 0.33f},
                 {0.0f, 0.0f},    {1.0f, 1.0f},    {0.5f, 0.5f},    {0.006f, 0.01f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(VolumeSettings::Round(c.amount), c.volume) << c.amount;
}

// Reading is also what repairs: a value that is no number becomes 0.5, one out of range goes to
// the nearer end, and the result is written back so that the next read finds a good value.
TEST_F(SettingsMenuTest, BadStoredVolumesAreRepairedLoggedAndStored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float stored, read;
        bool repaired;
    } cases[] = {{nan, 0.5f, true}, {1.7f, 1.0f, true}, {-0.2f, 0.0f, true}, {0.3f, 0.3f, false}};
    for (const auto& c : cases) {
        // Without clearing, the message of an earlier case would still be in the log and the last
        // case, which must log nothing, would fail.
        Log::Clear();
        Store().SetFloat(prefs::soundVolume, c.stored);
        EXPECT_FLOAT_EQ(VolumeSettings::Read(VolumeKind::Sound), c.read) << c.stored;
        EXPECT_FLOAT_EQ(Store().GetFloat(prefs::soundVolume), c.read) << c.stored;
        EXPECT_EQ(Log::Contains("is not a volume from 0 to 1"), c.repaired) << c.stored;
    }
    // Nothing stored reads as silence and is not a fault.
    Log::Clear();
    // Only the sound key has been written so far, so the music volume is still absent here.
    EXPECT_FLOAT_EQ(VolumeSettings::Read(VolumeKind::Music), 0.0f);
    EXPECT_FALSE(Log::Contains("not a volume"));

    // The menu shows the repaired value on its slider.
    Store().SetFloat(prefs::musicVolume, nan);
    SettingsMenuController& menu = OpenSettings();
    EXPECT_FLOAT_EQ(menu.musicSlider->Value(), 0.5f);
    // The first number is the sound volume left by the last case above, the second the repaired
    // music volume.
    EXPECT_TRUE(Log::Contains("0.30 / 0.50"));
}

TEST_F(SettingsMenuTest, SlidersStoreTheVolumeTheFingerChose) {
    Store().SetFloat(prefs::soundVolume, 0.5f);
    Store().SetFloat(prefs::musicVolume, 0.5f);
    SettingsMenuController& menu = OpenSettings();
    EXPECT_EQ(menu.node().Name(), "SettingsMenu");
    EXPECT_FLOAT_EQ(menu.soundSlider->Value(), 0.5f);
    // The control behind the panel is off while the panel shows; the panel's own are on.
    EXPECT_FALSE(behind->collider->enabled);

    SlideTo(*menu.soundSlider, 0.25f);
    SlideTo(*menu.musicSlider, 0.9f);
    // The tolerance covers the step from float to double: 0.9f is about 0.00000002 below 0.9.
    EXPECT_NEAR(Store().GetFloat(prefs::soundVolume), 0.25f, 1e-6);
    EXPECT_NEAR(Store().GetFloat(prefs::musicVolume), 0.9f, 1e-6);
    EXPECT_TRUE(Log::Contains("soundVolume: 0.25"));
    // ... and the buses play at it.
    EXPECT_NEAR(AudioManager::GetVolume(AudioManager::VolumeType::Sound), 0.25f, 1e-6);
    EXPECT_NEAR(AudioManager::GetVolume(AudioManager::VolumeType::Music), 0.9f, 1e-6);

    // The panel closes and gives the controls behind back.
    Click(*menu.node().FindChild("closeButton"));
    engine.RunFor(1.0);
    // The node is gone from the scene, not just hidden, so menu must not be used from here on.
    EXPECT_EQ(Find("SettingsMenu"), nullptr);
    EXPECT_TRUE(behind->collider->enabled);
}

TEST_F(SettingsMenuTest, EnergySavingTogglesTheFrameRateAndItsText) {
    SettingsMenuController& menu = OpenSettings();
    EXPECT_EQ(menu.energySaveButtonText->drawable.text, "Energy saving: off");
    // The menu exposes the text, which is a child of its button; the parent is what has to be
    // clicked. Frame rate, stored flag and text must all have changed by the end of the click, as
    // no further frames run before the checks.
    Click(*menu.energySaveButtonText->Parent());
    EXPECT_EQ(engine.TargetFrameRate(), 30);
    EXPECT_TRUE(Store().GetBool(prefs::energySave));
    EXPECT_EQ(menu.energySaveButtonText->drawable.text, "Energy saving: on");
    Click(*menu.energySaveButtonText->Parent());
    EXPECT_EQ(engine.TargetFrameRate(), 60);
    EXPECT_FALSE(Store().GetBool(prefs::energySave));
    EXPECT_EQ(menu.energySaveButtonText->drawable.text, "Energy saving: off");
}

// Follows one language change from the settings through the language menu and back. Choosing on
// the slider only previews the name; OK stores the language and switches the texts.
TEST_F(SettingsMenuTest, ChoosingGermanChangesEveryShownTextAtOnce) {
    Store().SetString(prefs::language, "English");
    SettingsMenuController& settings = OpenSettings();
    Click(*settings.languageButtonText->Parent());
    // The language menu is in place while the settings still slide away above it: they
    // take no touches on their way out.
    engine.RunFor(0.6);
    EXPECT_NE(Find("SettingsMenu"), nullptr);
    Node* panel = Find("LanguageMenu");
    ASSERT_NE(panel, nullptr);
    auto& menu = *panel->GetComponent<LanguageMenuController>();
    // The controls behind stay off from the settings to the language menu.
    EXPECT_FALSE(behind->collider->enabled);
    EXPECT_EQ(menu.selectedLanguage, Languages::English);
    EXPECT_EQ(menu.descText->drawable.text, "English");

    SlideTo(*menu.languageSlider, 0.8f);
    EXPECT_EQ(menu.selectedLanguage, Languages::German);
    EXPECT_EQ(menu.descText->drawable.text, "Deutsch");
    EXPECT_EQ(Localization::CurrentLanguage(), "English") << "only OK switches";

    // Together with the 0.6 seconds above this is long enough for the settings to slide out and be
    // removed.
    engine.RunFor(0.4);
    EXPECT_EQ(Find("SettingsMenu"), nullptr);
    Click(*menu.okButtonText->Parent());
    EXPECT_EQ(Store().GetString(prefs::language), "German");
    EXPECT_EQ(Localization::CurrentLanguage(), "German");
    // By the next frame every shown text is German, the screen's behind the menu too.
    engine.RunFrame(engine.FixedStep());
    EXPECT_EQ(playText->drawable.text, "Spielen");
    // The language menu is still on its way out here, so its texts can be read; after the next
    // second its node is gone.
    EXPECT_EQ(menu.headlineText->drawable.text, "Sprache");
    engine.RunFor(1.0);
    EXPECT_EQ(Find("LanguageMenu"), nullptr);
    EXPECT_TRUE(behind->collider->enabled);

    // The settings open again in German.
    SettingsMenuController& again = OpenSettings();
    EXPECT_EQ(again.energySaveButtonText->drawable.text, "Energiesparen: aus");
}

// A bad language is handled differently from a bad volume: the menu logs it and shows English, but
// the stored "Spanish" stays until OK is pressed. Closing therefore drops the slider's choice
// without writing anything.
TEST_F(SettingsMenuTest, ClosingTheLanguageMenuKeepsTheLanguageAndAnUnknownOneReadsAsEnglish) {
    Store().SetString(prefs::language, "Spanish");
    LanguageMenuController& menu = LanguageMenuController::Build(*mainMenu);
    menu.Display();
    engine.RunFor(0.6);
    EXPECT_EQ(menu.selectedLanguage, Languages::English);
    EXPECT_FLOAT_EQ(menu.languageSlider->Value(), 0.0f);
    EXPECT_TRUE(Log::Contains("The stored language \"Spanish\" is not English or German"));
    SlideTo(*menu.languageSlider, 1.0f);
    menu.Close();
    engine.RunFor(1.0);
    EXPECT_EQ(Localization::CurrentLanguage(), "English");
    EXPECT_EQ(Store().GetString(prefs::language), "Spanish");
    EXPECT_EQ(playText->drawable.text, "Play");
}

TEST_F(SettingsMenuTest, TheTutorialButtonMarksTheTutorialUnseenAndOpensTheGame) {
    auto& data = engine.scenes().PersistentRoot().CreateChild("Data").AddComponent<PersistentDataManager>();
    data.Load();
    // The flag is saved as true first, so that a false at the end can only come from the button.
    data.generalSaveData.hasShownTutorialIntroduction = true;
    ASSERT_TRUE(data.Save());
    SettingsMenuController& menu = OpenSettings();
    // The scene builds nothing, as only the name of the active scene is checked.
    engine.scenes().RegisterScene(kGameScene, [](Node&) {});
    Click(*menu.tutorialButtonText->Parent());
    engine.RunFrame();
    EXPECT_EQ(engine.scenes().ActiveSceneName(), kGameScene);
    // Loading again replaces what is in memory, so the false below proves the button saved the
    // flag and did not merely change it.
    data.Load();
    EXPECT_FALSE(data.generalSaveData.hasShownTutorialIntroduction);
}

TEST_F(SettingsMenuTest, FullScreenIsStoredFromTheMenuAndFromTheWindowAndAppliedAtStart) {
    bool full = false;
    int switches = 0;
    // The two functions stand in for a real window: one switches, the other tells the present
    // state. They hold references to this test's local variables, so they must not be called after
    // the test body ends.
    WindowMode::Install({[&](bool f) {
                             full = f;
                             ++switches;
                             return true;
                         },
                         [&] { return full; }});
    Store().SetBool(prefs::fullScreen, true);
    FullScreenSetting::Start();
    EXPECT_TRUE(full);

    SettingsMenuController& menu = OpenSettings();
    ASSERT_NE(menu.fullScreenButtonText, nullptr);
    EXPECT_EQ(menu.fullScreenButtonText->drawable.text, "Full screen: on");
    Click(*menu.fullScreenButtonText->Parent());
    EXPECT_FALSE(full);
    EXPECT_FALSE(Store().GetBool(prefs::fullScreen));
    EXPECT_EQ(menu.fullScreenButtonText->drawable.text, "Full screen: off");
    // F11 in the window goes through the same switch.
    WindowMode::SetFullScreen(true);
    EXPECT_TRUE(Store().GetBool(prefs::fullScreen));
    // One switch each for the start, the button and the direct call; a setting that echoed its own
    // change back to the window would raise the count.
    EXPECT_EQ(switches, 3);

    // Without a window there is no such button.
    WindowMode::Install({});
    menu.Close();
    engine.RunFor(1.0);
    // The button is decided when a menu is built, so the old panel has to close and a new one be
    // built to see the difference.
    EXPECT_EQ(OpenSettings().fullScreenButtonText, nullptr);
}

} // namespace
} // namespace tessmoor
