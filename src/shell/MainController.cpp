#include "shell/MainController.h"

#include "audio/AudioManager.h"
#include "chaos/CardsMenuController.h"
#include "cloud/HighscoreMenuController.h"
#include "core/SceneNames.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "shell/CrossPromoUIController.h"
#include "shell/LoadManager.h"
#include "shell/MenuWidgets.h"
#include "weekly/WeeklyChallengeController.h"
#include "shell/PlayMenuController.h"
#include "shell/SaveLoadMenuController.h"
#include "shell/SettingsMenuController.h"
#include "shell/TaskUIController.h"
#include "state/GameState.h"
#include "ui/ScreenShape.h"
#include "ui/UIUtility.h"

namespace tessmoor {
namespace {
constexpr int kOrder = 20;

void ShowPanel(Node& panel) {
    panel.localPosition.z = 0;
}

// The saved running game, read; none when there is none or it cannot be read (then it is
// logged and cleared).
std::optional<GameState> ReadSavedGame() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || data->generalSaveData.gameState.value_or("").empty())
        return std::nullopt;
    Result<GameState> saved = ReadGameState(*data->generalSaveData.gameState);
    if (!saved) {
        Log::Error("Game State corrupt.");
        data->generalSaveData.gameState = std::string();
        data->Save();
        return std::nullopt;
    }
    return std::move(saved.value());
}
} // namespace

void MainController::StartGame(const char* mode) {
    Preferences::Get().SetString(prefs::gameMode, mode);
    if (const Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error("The next game's mode could not be stored: " + saved.error());
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kGameScene, LoadManager::kLayer);
}

void MainController::StartNormalGame() {
    StartGame("normal");
}

void MainController::Play() {
    Log::Write("Main menu: play");
    const std::optional<GameState> saved = ReadSavedGame();
    if (saved && saved->gameMode == GameMode::normal) {
        LoadSaveGame();
        return;
    }
    StartNormalGame();
}

void MainController::Modes() {
    Log::Write("Main menu: modes");
    PlayMenuController::Open(node());
}

void MainController::LoadSaveGame() {
    SaveLoadMenuController& dialog = SaveLoadMenuController::Open(node());
    ShowPanel(dialog.node());
}

void MainController::Weekly() {
    Log::Write("Main menu: weekly challenge");
    if (weeklyChallenge != nullptr)
        weeklyChallenge->StartChallenge();
}

void MainController::Cards() {
    Log::Write("Main menu: cards");
    CardsMenuController::Build(node()).Display();
}

void MainController::Highscores() {
    Log::Write("Main menu: highscores");
    HighscoreMenuController::Build(node()).Display();
}

void MainController::Settings() {
    Log::Write("Main menu: settings");
    SettingsMenuController::Build(node()).Display();
}

void MainController::CrossPromotion() {
    Log::Write("Main menu: cross promotion");
    CrossPromoUIController::Build(node()).Display();
}

void MainController::OnStart() {
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Menu");
    ApplyLayout();
}

void MainController::ApplyLayout() {
    const float ratio = UIUtility::GetScreenRatio();
    const float offset = UIUtility::GetScreenOffset();
    if (ratio >= 1.9f) {
        // Tall screens: the title rises with its line, the buttons sink, and the task panel
        // goes towards the bottom edge; the frame keeps fitting the buttons it holds.
        titleUI->localPosition.y += 80;
        LogoType->localPosition.y += 80;
        mainUI->localPosition.y -= 120;
        taskUI->localPosition.y -= offset * 0.3f;
    }
    // Other screens keep the title where it is: the weekly panel needs the room below it.
    if (UIUtility::GetDeviceType() == UIUtility::DeviceType::Tablet) {
        frame->drawable.size.x += 150;
        for (Node* small : {smallFrame, smallFrameBg, smallFrameTask, smallFrameBgTask})
            if (small)
                small->drawable.size.x += 300;
        trophyButton->localPosition.x += 125;
    }
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || !data->generalSaveData.hasShownTutorialIntroduction) {
        for (Node* hidden : {weeklyUI, highscoreButton, libraryButton, weeklyButton, taskUI})
            hidden->SetActive(false);
        playButton->localPosition.x = 0;
    }
    FlowButtons();
    FitWeeklyPanel();
}

void MainController::Update(float) { FitWeeklyPanel(); }

void MainController::FitWeeklyPanel() {
    // A landscape window shows the whole canvas height in few pixels but has width to spare:
    // the weekly panel is drawn larger there so that its small texts stay readable, and the
    // title moves up into the room above it. The panel's lower edge stays on the buttons'
    // frame, as in the other layouts.
    const Device::Screen screen = Device::CurrentScreen();
    const bool landscape = ClassifyScreen(screen.width, screen.height) == ScreenShape::Landscape;
    if (landscape == weeklyPanelEnlarged_)
        return;
    weeklyPanelEnlarged_ = landscape;
    const float sign = landscape ? 1.0f : -1.0f;
    const float scale = landscape ? kLandscapeWeeklyScale : 1.0f;
    titleUI->localPosition.y += sign * kLandscapeTitleRise;
    LogoType->localPosition.y += sign * kLandscapeTitleRise;
    // The panel's frame is centred kPanelDrop below the container and kPanelHalfHeight tall
    // each way; its lower edge is kept where it is at scale 1.
    const float bottom = kWeeklyUIY - kPanelDrop - kPanelHalfHeight;
    weeklyUI->localScale = {scale, scale, 1};
    weeklyUI->localPosition.y = bottom + (kPanelDrop + kPanelHalfHeight) * scale;
}

void MainController::FlowButtons() {
    // The buttons that show stand one below the other (the small ones in pairs), and the
    // frame ends below the last of them.
    float y = weeklyButton->localPosition.y;
    if (weeklyButton->ActiveSelf())
        y -= 185;
    int inRow = 0;
    for (Node* small : {libraryButton, settingsButton, highscoreButton, crossPromoButton}) {
        if (!small->ActiveSelf())
            continue;
        small->localPosition = {inRow == 0 ? -190.0f : 190.0f, y, 0};
        if (++inRow == 2) {
            inRow = 0;
            y -= 140;
        }
    }
    const float bottom = (inRow == 0 ? y + 140 : y) - 110;
    const float top = playButton->localPosition.y + 130;
    frame->drawable.size.y = top - bottom;
    frame->localPosition.y = (top + bottom) / 2;
}

MainController& MainController::Build(Node& root) {
    Node& menu = root.CreateChild("MainMenu");
    MainController& main = menu.AddComponent<MainController>();
    const float height = UIUtility::GetScreenHeight() + UIUtility::GetScreenOffset();
    menu::MakeSprite(menu, "background", "gradient#33406E#141829", {0, 0}, {UIUtility::kBackdropWidth, height}, 0);

    main.titleUI = &menu.CreateChild("titleUI");
    main.titleUI->localPosition = {0, 860, 0};
    menu::MakeText(*main.titleUI, "title", {0, 0}, 190, "Tessmoor", kOrder + 4, {1400, 240}).color =
        menu::kTextGold;
    main.LogoType = &menu.CreateChild("LogoType");
    main.LogoType->localPosition = {0, 700, 0};
    menu::MakeTermText(*main.LogoType, "subtitle", {0, 0}, 54, "menu.subtitle", kOrder + 4).color =
        menu::kTextSoft;

    main.weeklyUI = &menu.CreateChild("weeklyUI");
    main.weeklyUI->localPosition = {0, kWeeklyUIY, 0};

    main.mainUI = &menu.CreateChild("mainUI");
    main.mainUI->localPosition = {0, -40, 0};
    main.frame = &menu::MakeSprite(*main.mainUI, "frame", "menuFrame", {0, 0}, {1180, 900}, kOrder);
    menu::ButtonLook big;
    big.size = {760, 170};
    big.fontSize = 66;
    big.tag = menu::kBehindTag;
    main.playButton = &menu::MakeButton(*main.mainUI, "playButton", {0, 270}, "button.play", [&main] { main.Play(); },
                                        kOrder + 2, big);
    main.playButtonText = &menu::ButtonLabel(*main.playButton);
    menu::ButtonLook wide = big;
    wide.size = {760, 150};
    wide.fontSize = 56;
    wide.sprite = "menuButtonBlue";
    main.modesButton = &menu::MakeButton(*main.mainUI, "modesButton", {0, 85}, "button.modes",
                                         [&main] { main.Modes(); }, kOrder + 2, wide);
    main.weeklyButton = &menu::MakeButton(*main.mainUI, "weeklyButton", {0, -100}, "button.play",
                                          [&main] { main.Weekly(); }, kOrder + 2, wide);
    main.dailyButtonText = &menu::ButtonLabel(*main.weeklyButton);
    main.dailyButtonText->drawable.fontSize = 46;
    menu::SetComposed(*main.dailyButtonText, [] {
        return Localization::Get("button.play") + "\n" + Localization::Get("challenge.headline");
    });
    // The weekly panel uses this button as its main weekly button.
    main.weeklyChallenge = &WeeklyChallengeController::Build(*main.weeklyUI, main.dailyButtonText);
    menu::ButtonLook small = wide;
    small.size = {340, 130};
    small.fontSize = 44;
    small.sprite = "menuButtonGrey";
    main.libraryButton = &menu::MakeButton(*main.mainUI, "libraryButton", {-190, -285}, "button.cards",
                                           [&main] { main.Cards(); }, kOrder + 2, small);
    main.settingsButton = &menu::MakeButton(*main.mainUI, "settingsButton", {190, -285}, "button.settings",
                                            [&main] { main.Settings(); }, kOrder + 2, small);
    main.highscoreButton = &menu::MakeButton(*main.mainUI, "highscoreButton", {-190, -420}, "button.highscores",
                                             [&main] { main.Highscores(); }, kOrder + 2, small);
    main.trophyButton = main.highscoreButton;
    main.crossPromoButton = &menu::MakeButton(*main.mainUI, "crossPromoButton", {190, -420}, "crosspromo.button",
                                              [&main] { main.CrossPromotion(); }, kOrder + 2, small);

    main.taskUI = &menu.CreateChild("taskUI");
    main.taskUI->localPosition = {0, -800, 0};
    main.smallFrameTask = &menu::MakeSprite(*main.taskUI, "smallFrameTask", "panelLight", {0, 0}, {1180, 300}, kOrder);
    main.taskUIController = &TaskUIController::Build(*main.taskUI, kOrder + 2);
    main.taskUIController->StartTimer();
    return main;
}

} // namespace tessmoor
