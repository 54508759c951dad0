#include "shell/Scenes.h"

#include "abilities/CardAbilityController.h"
#include "audio/AudioManager.h"
#include "cloud/AccountService.h"
#include "cloud/CloudSaveManager.h"
#include "cloud/HighscoreAchievementManager.h"
#include "core/BoardController.h"
#include "core/BoardLayout.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/Feedback.h"
#include "core/GameController.h"
#include "core/GameDataManager.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/InteractionController.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/Shuffle.h"
#include "core/view/Effects.h"
#include "core/view/UIController.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "persist/SaveDataPlayerIdentity.h"
#include "persist/TaskManager.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/SceneManager.h"
#include "platform/Localization.h"
#include "platform/PreferenceStore.h"
#include "shell/BackButtonController.h"
#include "shell/LoadManager.h"
#include "shell/MainController.h"
#include "shell/PauseMenuController.h"
#include "shell/ResultMenuController.h"
#include "shell/StartUp.h"
#include "tutorial/TutorialController.h"
#include "tutorial/TutorialTemplates.h"
#include "ui/Button.h"
#include "shell/MenuWidgets.h"
#include "ui/LayerManager.h"
#include "ui/UIUtility.h"
#include "weekly/WeeklyChallengeManager.h"
#include "weekly/InternetUtility.h"
#include "weekly/WeeklyChallengeResultMenuController.h"

#include <array>
#include <chrono>

namespace tessmoor {
namespace {
NextGameSettings& Settings() {
    static NextGameSettings settings;
    return settings;
}

std::optional<std::string>& Failure() {
    static std::optional<std::string> failure;
    return failure;
}

void Fail(const std::string& message) {
    Log::Error(message);
    Failure() = message;
}

// How long the start waits for the web service's answer to the week check.
constexpr double kWeekCheckWaitSeconds = 5.0;

// This week's Monday by the local clock.
std::array<int, 3> ThisMonday() {
    using namespace std::chrono;
    const Device::Date today = Device::LocalToday();
    const sys_days day{year{today.year} / month{static_cast<unsigned>(today.month)} /
                       std::chrono::day{static_cast<unsigned>(today.day)}};
    const sys_days monday = day - days{(weekday{day}.c_encoding() + 6) % 7};
    const year_month_day ymd{monday};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Starts the app: the stored settings, the app-wide managers, the catalogue and the week,
// then the main menu (or, headless, the game).
class SplashController : public Component {
public:
    void OnStart() override {
        PreferenceStore& store = Preferences::Get();
        Engine::Get().SetTargetFrameRate(startup::FrameRate(store));
        const std::string language = startup::SettleLanguage(store, Settings().systemLocale);
        Localization::SetCurrentLanguage(Settings().languageOverride.empty() ? language
                                                                             : Settings().languageOverride);
        startup::SettleVolumes(store);
        Start(CoStartUp());
    }

private:
    Co CoStartUp() {
        GameDataManager* data = GameDataManager::Instance();
        co_await WaitUntil([data] { return data->dataIsLoaded || !data->loadError.empty(); });
        if (!data->dataIsLoaded) {
            Fail(data->loadError);
            co_return;
        }
        // The player's data (and with it the saved game) is loaded before any game starts.
        PersistentDataManager* persistent = PersistentDataManager::Instance();
        co_await WaitUntil([persistent] { return persistent->isInit; });
        const NextGameSettings& next = Settings();
        WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
        if (next.useWebService) {
            PlayerIdentity::Install(std::make_unique<SaveDataPlayerIdentity>());
            // The manager checks the week against the service's time when it starts; that
            // check generates the week when it is a new one. A service that never answers
            // only delays the start a little: the check goes on (until its requests time
            // out), normal play starts, and the weekly challenge stays closed until the
            // service's time has confirmed the stored week.
            const double giveUpAt = Engine::Get().time().time + kWeekCheckWaitSeconds;
            co_await WaitUntil(
                [weekly, giveUpAt] { return weekly->firstCheckDone || Engine::Get().time().time >= giveUpAt; });
        } else {
            // A headless run decides its week itself: the one asked for, else the stored one,
            // else this week by the local clock.
            if (next.monday || !weekly->weeklyChallengeData().wasGenerated) {
                const std::array<int, 3> monday = next.monday.value_or(ThisMonday());
                co_await weekly->CoGenerateWeeklyChallenge(AtMidnight({monday[0], monday[1], monday[2]}));
            }
            weekly->ChooseDay(next.weekdayIndex);
            if (next.dayTicket)
                weekly->dayTicket = DayTicketData{next.dayTicket->first, next.dayTicket->second,
                                                  weekly->CurrentMonday().ToWeekDateText(), weekly->WeekdayIndex()};
        }
        if (next.openMainMenu)
            LoadManager::Instance()->LoadScene(kMainScene, LoadManager::kLayer);
        else
            Engine::Get().scenes().LoadScene(kGameScene);
    }
};

// The splash's own picture under the load overlay: the title on the menus' background.
void BuildSplashPicture(Node& root) {
    const float height = UIUtility::GetScreenHeight() + UIUtility::GetScreenOffset();
    menu::MakeSprite(root, "splashBackground", "gradient#33406E#141829", {0, 0}, {UIUtility::kBackdropWidth, height}, 0);
    menu::MakeText(root, "splashTitle", {0, 200, 0}, 190, "Tessmoor", 10, {1400, 240}).color = menu::kTextGold;
}

void BuildSplashScene(Node& root) {
    Node& app = root.CreateChild("App");
    if (!GameDataManager::Instance())
        root.CreateChild("GameDataManager").AddComponent<GameDataManager>();
    if (!WeeklyChallengeManager::Instance()) {
        Node& node = root.CreateChild("WeeklyChallengeManager");
        WeeklyChallengeManager& weekly = node.AddComponent<WeeklyChallengeManager>();
        // Given before the manager starts, so that its first week check runs.
        if (Settings().useWebService) {
            weekly.internetUtility = &node.CreateChild("InternetUtility").AddComponent<InternetUtility>();
            weekly.submitWeeklyScore = [](int64_t average) {
                if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance())
                    games->SubmitScore(average, LeaderBoardType::highscoreBestScore, false);
            };
        }
    }
    if (!PersistentDataManager::Instance())
        root.CreateChild("PersistentDataManager").AddComponent<PersistentDataManager>();
    if (!GameSaveManager::Instance())
        root.CreateChild("GameSaveManager").AddComponent<GameSaveManager>();
    if (!TaskManager::Instance())
        root.CreateChild("TaskManager").AddComponent<TaskManager>();
    if (!AudioManager::Instance())
        root.CreateChild("AudioManager").AddComponent<AudioManager>();
    if (!LoadManager::Instance())
        root.CreateChild("LoadManager").AddComponent<LoadManager>();
    if (Settings().useWebService) {
        // Sign-in, the global leaderboards and the cloud save, on the game's own service.
        if (!GamesService::Current())
            GamesService::Install(std::make_unique<AccountService>());
        if (!CloudSaveManager::Instance())
            root.CreateChild("CloudSaveManager").AddComponent<CloudSaveManager>();
        if (!HighscoreAchievementManager::Instance())
            root.CreateChild("HighscoreAchievementManager").AddComponent<HighscoreAchievementManager>();
    }
    if (!BackButtonController::Instance())
        root.CreateChild("BackButtonController").AddComponent<BackButtonController>();
    if (Settings().openMainMenu)
        BuildSplashPicture(root);
    app.AddComponent<SplashController>();
}

void BuildGameScene(Node& root) {
    const GameDataManager* data = GameDataManager::Instance();
    if (!data || !data->dataIsLoaded || !WeeklyChallengeManager::Instance()) {
        Fail("the game scene needs the card catalogue and the week: the app starts in the splash scene");
        return;
    }
    Result<BoardLayoutData> layout = LoadBoardLayout();
    if (!layout) {
        Fail(layout.error());
        return;
    }
    ObjectPool& pool = GamePool();
    RegisterCardTemplates(pool);
    RegisterHexTileTemplates(pool);
    RegisterManaGemTemplates(pool);
    RegisterFeedbackTemplates(pool);
    RegisterEffectTemplates(pool);

    Node& controllerNode = root.CreateChild("GameController");
    Node& gameAnchor = root.CreateChild("GameAnchor");
    BoardController& board = BuildBoard(gameAnchor, layout.value());
    // Below the board: the draft's three cards, then the mana bar with the buttons at its ends.
    DraftLayout draftLayout;
    draftLayout.draftPosition = {0, -545};
    DraftController& draft = BuildDraft(root, draftLayout);
    ManaGemController& mana = BuildManaBar(root, GameSceneManaBarLayout());

    GameController& gc = controllerNode.AddComponent<GameController>();
    gc.gameMode = Settings().mode;
    gc.gameAnchor = &gameAnchor;
    // The tutorial's bubbles stand here: over the board's middle row, clear of the crystals
    // at its sides and of the bottom row's tile that the tutorial points at.
    Node& boardAnchor = board.node().CreateChild("boardAnchor");
    boardAnchor.localPosition = {0, 370, 0};
    gc.boardAnchor = &boardAnchor;
    gc.HexTileAnchor = &root.CreateChild("HexTileAnchor");
    gc.boardController = &board;
    gc.draftController = &draft;
    gc.manaGemController = &mana;
    UIController& ui = UIController::Build(root, gc);
    ui.manaBar = &mana.node();
    ui.GameBoard = &gameAnchor;
    ui.GodsAnchor = gc.HexTileAnchor;
    ui.DraftArea = &draft.node();

    LayerManager& layers = controllerNode.AddComponent<LayerManager>();
    layers.GC = &gc;
    gc.layerManager = &layers;
    InteractionController& interaction =
        root.CreateChild("Interaction").AddComponent<InteractionController>();
    interaction.GC = &gc;
    gc.interactionController = &interaction;

    CardAbilityController& abilities = controllerNode.AddComponent<CardAbilityController>();
    abilities.GC = &gc;
    gc.cardAbilityController = &abilities;
    abilities.ConnectReactions();

    TutorialController& tutorial = root.CreateChild("Tutorial").AddComponent<TutorialController>();
    tutorial.GC = &gc;
    gc.tutorialController = &tutorial;
    RegisterTutorialTemplates(pool);

    ui.lockButton->AddComponent<Button>().onClick = [&gc] { gc.Lock(); };
    ui.refreshButton->AddComponent<Button>().onClick = [&gc] { gc.Refresh(); };
    ui.pauseButton->AddComponent<Button>().onClick = [&ui] { ui.Pause(); };
    ui.openPauseMenu = [&root, &gc] { PauseMenuController::Open(root, gc); };
    gc.showResultScreen = [](GameController& game) {
        if (game.gameMode == GameMode::weekly) {
            WeeklyChallengeResultMenuController::Build(Engine::Get().scenes().SceneRoot()).Setup(game.score, true);
            return;
        }
        ResultMenuController::Open(game);
    };
}
} // namespace

void SetNextGame(const NextGameSettings& settings) {
    Settings() = settings;
}
const NextGameSettings& NextGame() {
    return Settings();
}
const std::optional<std::string>& StartupError() {
    return Failure();
}

ManaBarLayout GameSceneManaBarLayout() {
    ManaBarLayout layout;
    layout.barPosition = {0, -975};
    layout.placePositions = {Vec3{-270, 0}, Vec3{-110, 0}, Vec3{50, 0}};
    layout.castleSlot = {300, 10};
    layout.pileTextPosition = {-430, -78};
    layout.bagGemPositions = {Vec3{-475, 10}, Vec3{-445, 10}, Vec3{-415, 10}, Vec3{-385, 10}};
    return layout;
}

void RegisterGameScenes(SceneManager& scenes) {
    // Seeded shuffles are counted only while the game scene is active.
    SeededDrawCounter::SetInGameScene(IsGameSceneActive);
    Failure().reset();
    Application::Reset();
    scenes.RegisterScene(kSplashScene, BuildSplashScene);
    scenes.RegisterScene(kMainScene, [](Node& root) { MainController::Build(root); });
    scenes.RegisterScene(kGameScene, BuildGameScene);
}

} // namespace tessmoor
