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
#include "platform/sdl/CanvasFit.h"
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

#include <algorithm>

namespace tessmoor {
namespace {
// The frame lies at this order and the buttons at + 2. MakeButton puts a label 2 above its button,
// so the labels come out at 24, level with the title's lines.
constexpr int kOrder = 20;

void ShowPanel(Node& panel) {
    panel.localPosition.z = 0;
}

// The saved running game, read; none when there is none or it cannot be read (then it is
// logged and cleared).
std::optional<GameState> ReadSavedGame() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    // A missing value and an empty text both count as no saved game, which is why the clearing
    // below stores an empty text.
    if (!data || data->generalSaveData.gameState.value_or("").empty())
        return std::nullopt;
    Result<GameState> saved = ReadGameState(*data->generalSaveData.gameState);
    if (!saved) {
        Log::Error("Game State corrupt.");
        // Saved at once, so that the next press of play doesn't meet the same unreadable text
        // again.
        data->generalSaveData.gameState = std::string();
        data->Save();
        return std::nullopt;
    }
    return std::move(saved.value());
}
} // namespace

// The mode is set before the scene is asked for, so that it is in place when the new scene starts.
// A failed save is logged and the scene is loaded all the same.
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
    // A saved game of another mode isn't offered here: play then starts a new normal game, as it
    // does when nothing is saved.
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
    const PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data || !data->generalSaveData.hasShownTutorialIntroduction) {
        for (Node* hidden : {weeklyUI, highscoreButton, libraryButton, weeklyButton, taskUI})
            hidden->SetActive(false);
        playButton->localPosition.x = 0;
    }
    FlowButtons();
    // The arrangement of the canvas' own shape, which the tall and broad windows adjust.
    base_ = Current();
    for (Node* small : {smallFrame, smallFrameBg, smallFrameTask, smallFrameBgTask})
        if (small)
            baseWidths_.push_back({small, small->drawable.size.x});
    if (frame)
        baseWidths_.push_back({frame, frame->drawable.size.x});
    FitToShape();
}

void MainController::AdjustPortrait(ScreenShape shape, float offset) {
    portrait_ = base_;
    if (shape == ScreenShape::TallPhone) {
        // Tall screens: the title rises with its line, the buttons sink, and the task panel
        // goes towards the bottom edge; the frame keeps fitting the buttons it holds.
        portrait_.title.position.y += 80;
        portrait_.subtitle.position.y += 80;
        portrait_.buttons.position.y -= 120;
        portrait_.tasks.position.y -= offset * 0.3f;
    }
    // Other screens keep the title where it is: the weekly panel needs the room below it.
    // Broad screens widen the frames (the small buttons keep their places in the flow).
    for (const auto& [node, width] : baseWidths_)
        node->drawable.size.x = width + (shape != ScreenShape::Tablet ? 0 : node == frame ? 150 : 300);
}

void MainController::Update(float) { FitToShape(); }

MainController::Arrangement MainController::Current() const {
    const auto at = [](const Node* node) { return Placement{node->localPosition, node->localScale}; };
    return {at(titleUI), at(LogoType), at(weeklyUI), at(mainUI), at(taskUI)};
}

void MainController::Place(const Arrangement& arrangement) {
    const auto put = [](Node* node, const Placement& placement) {
        node->localPosition = placement.position;
        node->localScale = placement.scale;
    };
    put(titleUI, arrangement.title);
    put(LogoType, arrangement.subtitle);
    put(weeklyUI, arrangement.weekly);
    put(mainUI, arrangement.buttons);
    put(taskUI, arrangement.tasks);
}

MainController::Arrangement MainController::LandscapeArrangement(float width) const {
    // A landscape window shows the canvas' whole height in few pixels but has width to spare.
    // The portrait column would draw the weekly panel's and the small buttons' texts too small
    // to read there, so the parts are spread over the width and drawn larger.
    constexpr float kMargin = 50;
    constexpr float kTop = kCanvasHeight / 2;
    // The largest scales the parts are drawn at; the room may call for less.
    constexpr float kLargestWeekly = 1.9f;
    constexpr float kLargestColumn = 1.3f;
    const auto uniform = [](float s) { return Vec3{s, s, 1}; };
    Arrangement a;
    // The title and its line at the top, as large as in portrait.
    a.title = {{0, kTop - kMargin - 126, 0}, uniform(1)};
    a.subtitle = {{0, kTop - kMargin - 286, 0}, uniform(1)};
    float roomTop = kTop - kMargin - 346;
    // The weekly panel across the width below them, its frame's top edge at `roomTop`.
    using Weekly = WeeklyChallengeController;
    const float weeklyScale = std::min(kLargestWeekly, (width - 2 * kMargin) / Weekly::kFrameWidth);
    a.weekly = {{0, roomTop - (Weekly::kFrameHalfHeight - Weekly::kFrameDrop) * weeklyScale, 0}, uniform(weeklyScale)};
    if (weeklyUI->ActiveSelf())
        roomTop -= 2 * Weekly::kFrameHalfHeight * weeklyScale + kMargin;
    const float roomBottom = -kTop + kMargin;
    const float roomMiddle = (roomTop + roomBottom) / 2;

    // Below: the buttons' frame on the left and the task panel on the right, in equal gaps.
    const bool tasks = taskUI->ActiveSelf();
    const float taskWidth = tasks ? smallFrameTask->drawable.size.x : 0;
    const float frameWidth = frame->drawable.size.x;
    const float gaps = tasks ? 3 * kMargin : 2 * kMargin;
    // The task panel's smallest text is smaller than the buttons' labels: it may take a
    // little more than half of the width.
    const float taskScale =
        tasks ? std::min({kLargestColumn, (width - gaps) * 0.55f / taskWidth, (roomTop - roomBottom) / kTaskHeight})
              : 1;
    const float buttonScale = std::min({kLargestColumn, (width - gaps - taskWidth * taskScale) / frameWidth,
                                        (roomTop - roomBottom) / frame->drawable.size.y});
    const float gap = (width - frameWidth * buttonScale - taskWidth * taskScale) / (tasks ? 3 : 2);
    const float buttonsX = tasks ? -width / 2 + gap + frameWidth * buttonScale / 2 : 0;
    a.buttons = {{buttonsX, roomMiddle - frame->localPosition.y * buttonScale, 0}, uniform(buttonScale)};
    a.tasks = {{width / 2 - gap - taskWidth * taskScale / 2, roomMiddle, 0}, uniform(taskScale)};
    return a;
}

void MainController::FitToShape() {
    const Device::Screen screen = Device::CurrentScreen();
    const ScreenShape shape = ClassifyScreen(screen.width, screen.height);
    const float offset = UIUtility::GetScreenOffset();
    if (shape != ScreenShape::Landscape) {
        // A window turned or stretched takes its shape's adjustments, as if the menu had been
        // built in it.
        if (!fitted_ || landscape_ || shape != fittedShape_ || offset != fittedOffset_) {
            AdjustPortrait(shape, offset);
            Place(portrait_);
        }
        landscape_ = false;
    } else {
        // The world width the window shows, fitted as the camera fits it.
        const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
        const float width = std::min(FitCanvas(w, h).orthographicHeight * w / h, kMaxViewWidth);
        if (!fitted_ || !landscape_ || width != arrangedWidth_) {
            // The landscape arrangement starts from the frames' own widths.
            AdjustPortrait(shape, offset);
            Place(LandscapeArrangement(width));
        }
        landscape_ = true;
        arrangedWidth_ = width;
    }
    fitted_ = true;
    fittedShape_ = shape;
    fittedOffset_ = offset;
}

// Works in mainUI's own coordinates, downwards from the weekly button's place. With every button
// showing, y goes from -100 to -285 for the first pair, -425 for the second, and ends at -565.
// Bottom is then -565 + 140 - 110 = -535 and top 270 + 130 = 400, so the frame is 935 high with
// its middle at -67.5. With the weekly button hidden the first pair moves up to -100.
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
    // A full last row has already moved y one row too far, so 140 is given back; a row with a
    // single button hasn't moved it yet. The 110 covers half a small button (65) and a margin of
    // 45.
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
