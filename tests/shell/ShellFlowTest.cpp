// The start-up, the menus, the back key, the saved-game dialog, the pause menu and the result
// screen with its six-score set, headless and through the app's own input path.
#include "shell/ShellFixture.h"

#include "cloud/HighscoreAchievementManager.h"
#include "core/BoardController.h"
#include "persist/TaskManager.h"
#include "platform/Device.h"
#include "shell/ResultMenuController.h"
#include "shell/ScoreSet.h"
#include "shell/StartUp.h"
#include "state/GameState.h"
#include "weekly/WeeklyChallengeController.h"
#include "weekly/WeeklyChallengeLeaderboardMenuController.h"
#include "weekly/WeeklyChallengeManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <numeric>
#include <vector>

namespace tessmoor {
namespace {

// A games-service manager with nobody signed in: every submission waits in the queue, which
// shows what was submitted.
void AddGamesServiceManager() {
    // Boot replaces the engine and everything under it, so this has to be called after Boot.
    Engine::Get().scenes().PersistentRoot().CreateChild("HighscoreAchievementManager").AddComponent<HighscoreAchievementManager>();
}

// Gives the first queued score for the board, as text. "none" keeps a board nothing was submitted
// to apart from one with a score of 0. The data manager must already exist.
std::string Queued(const char* board) {
    for (const HighscoreSynchData& entry : PersistentDataManager::Instance()->generalSaveData.highscoreSynchData)
        if (entry.leaderBoardType == board)
            return entry.score;
    return "none";
}

std::vector<int32_t> Scores(GameMode mode) {
    return ScoreSet::ScoresOf(mode);
}

// Stores scores (newest first) of a mode in the player's data.
void SeedScores(PersistentDataManager& data, GameMode mode, const std::vector<int32_t>& scores) {
    // Scores are appended in the given order, so the first stays the newest of them. Any score of
    // the same mode already in the list counts as newer than all of these.
    for (int32_t s : scores)
        data.highscores.highscoreList.push_back({mode, s});
    data.Save();
}

// Writes a state with nothing set but its mode, which is enough for the menu to decide whether to
// offer the saved game.
std::string SavedGameText(GameMode mode) {
    GameState state;
    state.gameMode = mode;
    return WriteGameState(state);
}

// --- start-up --------------------------------------------------------------------------------

TEST(StartUpSettings, TheLanguageComesFromTheSystemAtTheFirstStartAndAnUnknownOneBecomesEnglish) {
    struct Case {
        const char* stored;
        const char* locale;
        const char* expected;
    };
    // A stored language wins over the system's, as German does on a French system. An unknown
    // stored one does not fall back to the system either: "Spanish" on a German system gives
    // English. The country and encoding parts of the locale do not matter, so de_AT is German too.
    for (const Case& c : {Case{"", "fr_FR.UTF-8", "English"}, Case{"", "de_DE.UTF-8", "German"},
                          Case{"", "de_AT", "German"}, Case{"", "", "English"}, Case{"Spanish", "de_DE.UTF-8", "English"},
                          Case{"German", "fr_FR.UTF-8", "German"}, Case{"English", "de_DE.UTF-8", "English"}}) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.locale);
        Preferences::Use(nullptr);
        if (*c.stored)
            Preferences::Get().SetString(prefs::language, c.stored);
        // The settled language is both returned and stored, so the system is asked only once and
        // later starts read the stored value.
        EXPECT_EQ(startup::SettleLanguage(Preferences::Get(), c.locale), c.expected);
        EXPECT_EQ(Preferences::Get().GetString(prefs::language), c.expected);
    }
    Preferences::Use(nullptr);
}

// The setup flag separates the two halves of this test. Without it both volumes are set to 0.5;
// once it is stored, later calls keep the player's volumes and only bring those out of range to
// the nearer end.
TEST(StartUpSettings, TheFirstStartSetsBothVolumesToAHalfAndBadVolumesAreRepaired) {
    Preferences::Use(nullptr);
    PreferenceStore& store = Preferences::Get();
    startup::SettleVolumes(store);
    // The default of -1 makes a missing key show up as a failure, since no settled volume can be
    // negative.
    EXPECT_EQ(store.GetFloat(prefs::soundVolume, -1), 0.5f);
    EXPECT_EQ(store.GetFloat(prefs::musicVolume, -1), 0.5f);
    EXPECT_TRUE(store.GetBool(prefs::setup));

    // Set up before: chosen volumes stay, those outside 0..1 are clamped.
    store.SetFloat(prefs::soundVolume, 3.0f);
    store.SetFloat(prefs::musicVolume, 0.2f);
    startup::SettleVolumes(store);
    EXPECT_EQ(store.GetFloat(prefs::soundVolume, -1), 1.0f);
    EXPECT_EQ(store.GetFloat(prefs::musicVolume, -1), 0.2f);
    store.SetFloat(prefs::musicVolume, -2.0f);
    startup::SettleVolumes(store);
    EXPECT_EQ(store.GetFloat(prefs::musicVolume, -1), 0.0f);

    // Nothing has stored the energy saving flag yet, so this is the rate for a missing one.
    EXPECT_EQ(startup::FrameRate(store), 60);
    store.SetBool(prefs::energySave, true);
    EXPECT_EQ(startup::FrameRate(store), 30);
    Preferences::Use(nullptr);
}

// Time left is shown as hours, minutes and seconds: 3725 = 3600 + 2 * 60 + 5 gives 01:02:05. Past
// the end the form changes: under an hour it is plain seconds, as in -125, and from an hour on
// minutes and seconds without hours, so -3725 = -(62 * 60 + 5) gives -62:05.
TEST(TaskCountdown, ShowsTheTimeLeftAndHowLongAgoARunOutTaskEnded) {
    using std::chrono::seconds;
    struct Case {
        long long left;
        const char* text;
    };
    for (const Case& c : {Case{6 * 3600, "06:00:00"}, Case{3725, "01:02:05"}, Case{1, "00:00:01"},
                          Case{0, "00:00:00"}, Case{-59, "-59"}, Case{-125, "-125"}, Case{-3599, "-3599"},
                          Case{-3600, "-60:00"}, Case{-3725, "-62:05"}}) {
        EXPECT_EQ(TaskCountdownText(seconds(c.left)), c.text) << c.left;
    }
}

// --- the app ------------------------------------------------------------------------------------

class ShellFlowTest : public ShellFixture {};

// The store is empty, so German can only come from the system locale given to Boot. The settings
// must be settled on the way through the splash, before the main menu shows its texts.
TEST_F(ShellFlowTest, AFirstStartGoesFromTheSplashToTheMainMenuWithATaskAndStoredSettings) {
    FreshStore();
    Boot("de_DE.UTF-8");
    EXPECT_TRUE(Log::Contains("Load scene: MainScene"));
    EXPECT_EQ(engine().scenes().ActiveSceneName(), kMainScene);
    EXPECT_EQ(Store().GetString(prefs::language), "German");
    EXPECT_EQ(Localization::CurrentLanguage(), "German");
    EXPECT_TRUE(Store().GetBool(prefs::setup));
    // The task is already made at the first start, although its panel stays hidden until the
    // tutorial has been seen.
    EXPECT_TRUE(Data().generalSaveData.currentActiveTask.has_value());
    // The overlay has faded out and takes no more touches.
    EXPECT_FALSE(LoadManager::Instance()->loadOverlay->ActiveInHierarchy());
    // Before the tutorial only play, modes and settings show.
    EXPECT_TRUE(Find("playButton")->ActiveInHierarchy());
    EXPECT_TRUE(Find("modesButton")->ActiveInHierarchy());
    // Hidden controls stay in the tree, so Find returns them and the check is whether they are
    // active.
    EXPECT_FALSE(Find("weeklyButton")->ActiveInHierarchy());
    EXPECT_FALSE(Find("taskUI")->ActiveInHierarchy());
}

TEST_F(ShellFlowTest, PlayOffersOnlyASavedNormalGameAndStartsANormalGameOtherwise) {
    struct Case {
        const char* what;
        std::string saved;
        bool dialog;
    };
    const std::vector<Case> cases{{"no saved game", "", false},
                                  {"a saved chaos game", SavedGameText(GameMode::chaos), false},
                                  {"a saved weekly game", SavedGameText(GameMode::weekly), false},
                                  {"a saved normal game", SavedGameText(GameMode::normal), true},
                                  {"a corrupt saved game", "{not a game", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshStore();
        // Starting from chaos shows that play itself sets the mode; otherwise a "normal" found
        // later could have been there before.
        Store().SetString(prefs::gameMode, "chaos");
        Boot();
        // The saved game is put into the running app's data after the start, since Boot builds a
        // new data manager for each case.
        Data().generalSaveData.gameState = c.saved;
        Data().Save();
        Tap("playButton");
        if (c.dialog) {
            EXPECT_NE(Find("SaveLoadMenu"), nullptr);
            EXPECT_EQ(engine().scenes().ActiveSceneName(), kMainScene);
            // The dialog may stay open here: the next case boots a new engine.
            continue;
        }
        EXPECT_EQ(Find("SaveLoadMenu"), nullptr);
        EXPECT_TRUE(RunUntilScene(kGameScene)) << LogTail();
        EXPECT_EQ(Store().GetString(prefs::gameMode), "normal");
        // A text that cannot be read as a game is logged and then treated like no saved game, so
        // play is not blocked by it.
        if (c.saved == "{not a game") {
            EXPECT_TRUE(Log::Contains("Game State corrupt."));
        }
    }
}

// One key has two meanings, settled by what is open: a panel takes it first, and only with no
// panel left does it ask the app to end.
TEST_F(ShellFlowTest, TheBackKeyClosesTheOpenPanelAndOnTheBareMenuEndsTheApp) {
    FreshStore();
    Boot();
    Tap("modesButton");
    ASSERT_NE(Find("PlayMenu"), nullptr);
    Back();
    EXPECT_EQ(Find("PlayMenu"), nullptr);
    // Shows that one press is used up by the panel and does not reach the menu behind it as well.
    EXPECT_FALSE(Application::QuitRequested());
    // The controls behind the closed panel take touches again.
    EXPECT_TRUE(Find("playButton")->collider->enabled);
    Back();
    EXPECT_TRUE(Application::QuitRequested());
}

// The weekly panel asks through the app's utility, which lives as long as the weekly
// manager; a reloaded menu finds the same one, and an app without the service has none to
// lend. A day board opened after the reload then reaches a live utility or none at all.
TEST_F(ShellFlowTest, TheWeeklyPanelBorrowsTheAppsInternetUtilityAcrossMainMenuReloads) {
    for (const std::string service : {"", "http://127.0.0.1:1"}) {
        SCOPED_TRACE(service.empty() ? "headless, no service" : "on a service that does not answer");
        StoreWithTutorialSeen();
        Boot("en_US.UTF-8", service);
        WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
        ASSERT_NE(weekly, nullptr);
        InternetUtility* appUtility = weekly->internetUtility;
        EXPECT_EQ(appUtility != nullptr, !service.empty());
        for (int reload = 0; reload < 2; ++reload) {
            auto* panel = Find("WeeklyChallenge")->GetComponent<WeeklyChallengeController>();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->internetUtility, appUtility);
            EXPECT_EQ(weekly->internetUtility, appUtility);
            ASSERT_TRUE(engine().RunUntil(
                [&] { return panel->statusText->drawable.text == Localization::Get("challenge.noservice"); }, 200000));
            // The board asks through the manager's utility, and has asked once it is set up.
            panel->DisplayDailyHighscoreForDay(1);
            ASSERT_NE(panel->leaderboardMenu.Get(), nullptr);
            if (service.empty()) {
                engine().RunFor(2.0);
                EXPECT_FALSE(panel->leaderboardMenu->IsSetUp());
            } else {
                ASSERT_TRUE(engine().RunUntil([&] { return panel->leaderboardMenu->IsSetUp(); }, 200000));
            }
            LoadManager::Instance()->LoadScene(kMainScene, LoadManager::kLayer);
            ASSERT_TRUE(RunUntilScene(kMainScene));
        }
        TearDown();
    }
}

// The weekly panel's texts are drawn at least 16 px high in a 1600 x 900 window: landscape
// windows draw the panel larger. Its lower edge stays on the buttons' frame (at 335) in every
// shape, portrait windows keep it as it was, and a window turned from one shape to the other
// while the menu shows takes the other layout at once.
TEST_F(ShellFlowTest, TheWeeklyPanelIsDrawnLargerInLandscapeWindowsAndKeptInPortraitOnes) {
    struct Case {
        int width, height;
        float scale;
        float titleY;
    };
    // Pixels per world unit: the camera shows at least the 1536 x 2272 canvas.
    auto pixelsPerUnit = [](int w, int h) {
        return static_cast<float>(h) / std::max(2272.0f, 1536.0f * static_cast<float>(h) / static_cast<float>(w));
    };
    auto smallestText = [&](Node& panel, float ppu) {
        float smallest = 1e9f;
        std::vector<Node*> open{&panel};
        while (!open.empty()) {
            Node* n = open.back();
            open.pop_back();
            for (const auto& child : n->Children())
                open.push_back(child.get());
            const std::string& text = n->drawable.text;
            const bool readable = std::any_of(text.begin(), text.end(),
                                              [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
            if (n->drawable.kind == DrawKind::Text && readable && n->ActiveInHierarchy())
                smallest = std::min(smallest, n->drawable.fontSize * n->WorldMatrix().d * ppu);
        }
        return smallest;
    };
    auto frameBottom = [](Node& panel) {
        Node* frame = panel.FindChild("Frame");
        return frame->WorldPosition().y - frame->drawable.size.y / 2 * frame->WorldMatrix().d;
    };
    for (const Case& c : {Case{1600, 900, 1.4f, 940}, Case{1280, 720, 1.4f, 940}, Case{1080, 1920, 1.0f, 860}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Device::SetScreen({c.width, c.height, 96});
        StoreWithTutorialSeen();
        Boot();
        Node* panel = Find("WeeklyChallenge");
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(Find("weeklyUI")->localScale.x, c.scale);
        EXPECT_FLOAT_EQ(Find("titleUI")->localPosition.y, c.titleY);
        EXPECT_NEAR(frameBottom(*panel), 335.0f, 0.01f);
        // 30-unit texts at 1.4 x 900/2272 pixels a unit: 16.6 px.
        if (c.width == 1600) {
            EXPECT_GE(smallestText(*panel, pixelsPerUnit(c.width, c.height)), 16.0f);
        }
    }
    // Turned to portrait and back while the menu shows.
    Device::SetScreen({1080, 1920, 96});
    engine().RunFrame();
    EXPECT_FLOAT_EQ(Find("weeklyUI")->localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(Find("titleUI")->localPosition.y, 860);
    EXPECT_NEAR(frameBottom(*Find("WeeklyChallenge")), 335.0f, 0.01f);
    Device::SetScreen({1600, 900, 96});
    engine().RunFrame();
    EXPECT_FLOAT_EQ(Find("weeklyUI")->localScale.x, 1.4f);
    EXPECT_FLOAT_EQ(Find("titleUI")->localPosition.y, 940);
    Device::SetScreen({});
}

TEST_F(ShellFlowTest, AbandoningASavedGameCountsAZeroAndAClosedSetIsAveragedAndCleared) {
    FreshStore();
    Boot();
    // Five scores leave the set one short of six, so the 0 for the abandoned game completes it.
    // The single chaos score is there to show that the other mode is left alone.
    SeedScores(Data(), GameMode::normal, {40, 41, 38, 36, 39});
    SeedScores(Data(), GameMode::chaos, {10});
    // A best below the coming average of 32 makes that average a new record.
    Data().highscores.bestGameHighscore = 20;
    Data().generalSaveData.gameState = SavedGameText(GameMode::normal);
    Data().Save();
    // The type is copied now because closing the set replaces the task, and the comparison below
    // needs the old one.
    const TaskType before = Data().generalSaveData.currentActiveTask->taskType;
    AddGamesServiceManager();
    Tap("playButton");
    Tap("abandonButton");
    // (0 + 40 + 41 + 38 + 36 + 39) / 6 = 194 / 6 = 32 in integer division.
    EXPECT_EQ(Data().highscores.bestGameHighscore, 32);
    EXPECT_EQ(Queued("highscoreBestScore"), "32");
    EXPECT_TRUE(Scores(GameMode::normal).empty());
    EXPECT_EQ(Scores(GameMode::chaos), std::vector<int32_t>{10});
    EXPECT_NE(Data().generalSaveData.currentActiveTask->taskType, before);
    // The saved game may be absent or an empty text after it is abandoned; both count as none.
    EXPECT_TRUE(Data().generalSaveData.gameState.value_or("").empty());
    EXPECT_EQ(Find("SaveLoadMenu"), nullptr);

    // A set that abandoning does not complete just gains the 0.
    Data().generalSaveData.gameState = SavedGameText(GameMode::normal);
    // The normal set was cleared above, so 12 is its only score and the abandoned game's 0 goes in
    // front of it as the newest.
    SeedScores(Data(), GameMode::normal, {12});
    Tap("playButton");
    Tap("abandonButton");
    EXPECT_EQ(Scores(GameMode::normal), (std::vector<int32_t>{0, 12}));
}

// With the tutorial marked as seen, play leads to an ordinary board instead of the tutorial.
// Pausing clears the controller's canTap, and closing the menu with the back key has to set it
// again, or the board would stay dead.
TEST_F(ShellFlowTest, ThePauseMenuTakesTheBoardsInputAndTheBackKeyGivesItBack) {
    StoreWithTutorialSeen();
    Boot();
    Tap("playButton");
    ASSERT_TRUE(RunUntilBoardReady()) << LogTail();
    // The turn counts against the board's 19 tiles, the count at which a game ends at the latest.
    EXPECT_EQ(GameController::Instance()->uIController->turnText->drawable.text, "1/19");
    Tap("pauseButton");
    ASSERT_NE(Find("PauseMenu"), nullptr);
    EXPECT_FALSE(GameController::Instance()->canTap);
    Back();
    EXPECT_EQ(Find("PauseMenu"), nullptr);
    EXPECT_TRUE(GameController::Instance()->canTap);
    EXPECT_TRUE(Find("pauseButton")->collider->enabled);
}

class ResultScreenTest : public ShellFixture {
protected:
    // Plays into a game and ends it through the pause menu; returns the game's score once the
    // result screen has counted everything.
    int32_t FinishAGame() {
        // The wait below looks for a line in the log. In a test that plays two games, the line of
        // the first would still be there and end the second wait at once, before its result screen
        // is done.
        Log::Clear();
        Tap("playButton");
        EXPECT_TRUE(RunUntilBoardReady()) << LogTail();
        Tap("pauseButton");
        Tap("abandonButton");
        engine().RunUntil([] { return Log::Contains("Result screen: tally done"); }, 200000);
        engine().RunFor(1.0);
        // The controller still holds the ended game's score while the result screen shows, so the
        // tests can compare against it without knowing how the game went.
        return GameController::Instance()->score;
    }
    // Looks the screen up anew on each call. A reference kept from one game is of no use after its
    // scene has been left, so tests with two games call this again.
    ResultMenuController& Result() { return *Find("ResultMenu")->GetComponent<ResultMenuController>(); }
    // A text is shown or hidden through its parent, so the parent's state is what counts,
    // including that of the nodes above it.
    static bool Shown(const Node* text) { return text->Parent()->ActiveInHierarchy(); }
};

TEST_F(ResultScreenTest, TheFirstGameShowsOneScoreNoTotalAndNoBest) {
    StoreWithTutorialSeen();
    Boot();
    const int32_t score = FinishAGame();
    ResultMenuController& result = Result();
    EXPECT_EQ(Scores(GameMode::normal), std::vector<int32_t>{score});
    EXPECT_TRUE(Shown(result.currentResultText));
    EXPECT_EQ(result.currentResultText->drawable.text, std::to_string(score));
    EXPECT_TRUE(Shown(result.aveScoreTexts[0]));
    EXPECT_FALSE(Shown(result.aveScoreTexts[1]));
    EXPECT_FALSE(Shown(result.totalResultText));
    EXPECT_FALSE(Shown(result.highscoreText));
    EXPECT_TRUE(Data().generalSaveData.gameState.value_or("").empty());
    // The back key on the result screen is its quit.
    Back();
    EXPECT_TRUE(RunUntilScene(kMainScene));
    // Leaving must neither add the score a second time nor drop it from the set.
    EXPECT_EQ(Scores(GameMode::normal), std::vector<int32_t>{score});
}

TEST_F(ResultScreenTest, AFullSetOffersToDropAScoreAndTheNextGameClosesTheSet) {
    StoreWithTutorialSeen();
    Boot();
    SeedScores(Data(), GameMode::normal, {35, 40, 41, 38, 36});
    const int32_t score = FinishAGame();
    ResultMenuController& result = Result();
    // The score depends on the game played, so the expected average is worked out here in the same
    // integer division. The seeded scores add up to 190, so even a score of 0 gives 190 / 6 = 31.
    const int32_t average = (score + 35 + 40 + 41 + 38 + 36) / 6;
    EXPECT_EQ(result.totalResultText->drawable.text, std::to_string(average));
    EXPECT_EQ(Data().highscores.bestGameHighscore, average);
    EXPECT_TRUE(result.canShowNewHighscore);
    for (Node* button : result.scoreRemoveButtons)
        EXPECT_TRUE(button->ActiveInHierarchy());

    // Drop the score of slot 2 (newest first: the seeded 40), then leave: the five others stay
    // for the next game.
    TouchDriver(engine()).Tap(result.scoreRemoveButtons[2]->WorldPosition());
    engine().RunFor(1.0);
    EXPECT_EQ(Scores(GameMode::normal), (std::vector<int32_t>{score, 35, 41, 38, 36}));
    // The flag marks the task's reward as used. It stays set while the set is filled up again and
    // decides what happens at the next full set.
    EXPECT_TRUE(Data().generalSaveData.currentActiveTask->taskCompletedScoreRemoved);
    for (Node* button : result.scoreRemoveButtons)
        EXPECT_FALSE(button->ActiveInHierarchy());
    EXPECT_FALSE(Shown(result.aveScoreTexts[2]));
    Tap("quitButton");
    ASSERT_TRUE(RunUntilScene(kMainScene));
    // With five scores the set is not full, so quitting leaves it open.
    EXPECT_EQ(Scores(GameMode::normal).size(), 5u);

    // The reward is used: the next full set closes at once and a new task comes.
    const TaskType task = Data().generalSaveData.currentActiveTask->taskType;
    FinishAGame();
    EXPECT_TRUE(Scores(GameMode::normal).empty());
    EXPECT_NE(Data().generalSaveData.currentActiveTask->taskType, task);
    // The new task comes with its reward unused, so a score can be dropped again at its full set.
    EXPECT_FALSE(Data().generalSaveData.currentActiveTask->taskCompletedScoreRemoved);
    for (Node* button : Result().scoreRemoveButtons)
        EXPECT_FALSE(button->ActiveInHierarchy());
}

// The full set stays open as long as the player can still drop a score. Restarting without doing
// so gives the reward up: the set is cleared and a new task is made before the next game is dealt.
TEST_F(ResultScreenTest, RestartWithTheRewardOpenClosesTheSetAndDealsANewGame) {
    StoreWithTutorialSeen();
    Boot();
    SeedScores(Data(), GameMode::normal, {35, 40, 41, 38, 36});
    FinishAGame();
    // The task is still the old one at this point, because the set closes only with the restart.
    const TaskType task = Data().generalSaveData.currentActiveTask->taskType;
    Tap("restartButton");
    EXPECT_TRUE(Scores(GameMode::normal).empty());
    EXPECT_NE(Data().generalSaveData.currentActiveTask->taskType, task);
    EXPECT_TRUE(engine().RunUntil([] { return GameController::Instance()->IsReady(); }, 200000));
    EXPECT_EQ(Find("ResultMenu"), nullptr);
}

// Calls the score rules directly, without playing, so the scores and the expected averages can be
// exact.
TEST_F(ShellFlowTest, TheSetRulesAverageTruncatedKeepTheBestOnATieAndCloseOnlyTheirOwnMode) {
    FreshStore();
    Boot();
    SeedScores(Data(), GameMode::normal, {35, 40, 41, 38, 36});
    SeedScores(Data(), GameMode::chaos, {7, 8, 9, 10, 11, 12});
    Data().highscores.bestGameHighscore = 38;
    Data().Save();
    AddGamesServiceManager();
    // 39 + 35 + 40 + 41 + 38 + 36 = 229, 229 / 6 = 38: equal to the best, no new record.
    const RecordedGame game = ScoreSet::RecordFinishedGame(39, GameMode::normal, 12);
    ASSERT_TRUE(game.average.has_value());
    EXPECT_EQ(*game.average, 38);
    EXPECT_FALSE(game.newBest);
    EXPECT_EQ(game.best, 38);
    EXPECT_EQ(game.set, (std::vector<int32_t>{39, 35, 40, 41, 38, 36}));
    // The average of a full set is submitted even when it only equals the best; the game's own
    // score and the creature score go to their own boards.
    EXPECT_EQ(Queued("highscoreBestScore"), "38");
    EXPECT_EQ(Queued("highscoreBestGameScore"), "39");
    EXPECT_EQ(Queued("highscoreBestCreatureScore"), "12");

    // A chaos game on a full chaos set drops the oldest, and the full chaos set closes alone.
    const RecordedGame chaos = ScoreSet::RecordFinishedGame(30, GameMode::chaos, 0);
    EXPECT_EQ(chaos.set, (std::vector<int32_t>{30, 7, 8, 9, 10, 11}));
    // 30 + 7 + 8 + 9 + 10 + 11 = 75, and 75 / 6 = 12 with the half cut off. The 12 that fell out
    // of the set no longer counts.
    EXPECT_EQ(*chaos.average, 75 / 6);
    EXPECT_TRUE(ScoreSet::CloseFullSet(GameMode::chaos));
    EXPECT_TRUE(Scores(GameMode::chaos).empty());
    EXPECT_EQ(Scores(GameMode::normal).size(), 6u);

    // A removal without its score is logged and changes nothing.
    EXPECT_FALSE(ScoreSet::RemoveScore(GameMode::chaos, 0));
    EXPECT_TRUE(Log::Contains("Highscore not deleted"));
}

TEST_F(ShellFlowTest, TheCountdownReplacesATaskThatRunsOutWhileTheMenuShows) {
    FreshStore();
    auto now = std::chrono::system_clock::now();
    // The player's clock is read through this function and stands still until now is changed.
    // Running the engine only gives the menu time to update and does not bring the task nearer to
    // its end. The function refers to a local variable, so it is taken away again on the last
    // line.
    PlayerClock::Override([&] { return now; });
    Boot();
    // A task past the tutorial: the menu shows the task panel.
    Data().generalSaveData.hasShownTutorialIntroduction = true;
    Task task = *Data().generalSaveData.currentActiveTask;
    // A task lasts six hours, so one made six hours ago less three seconds has three seconds left.
    task.taskCreationDate = LocalDateTimeAt(now - std::chrono::hours(6) + std::chrono::seconds(3));
    Data().generalSaveData.currentActiveTask = task;
    Data().Save();
    // The menu decides what to show as it is built, so the scene is loaded again after the
    // tutorial flag has changed.
    engine().scenes().LoadSceneNow(kMainScene);
    engine().RunFor(1.5);
    Node* line = Find("taskText");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Find("taskUI")->ActiveInHierarchy());
    EXPECT_NE(line->drawable.text.find("(00:00:0"), std::string::npos) << line->drawable.text;
    // Past its end the line counts on below zero until the next task is made.
    now += std::chrono::seconds(5);
    engine().RunFor(1.1);
    now += std::chrono::seconds(1);
    engine().RunFor(2.2);
    const Task& next = *Data().generalSaveData.currentActiveTask;
    EXPECT_NE(FormatDateTime(next.taskCreationDate), FormatDateTime(task.taskCreationDate));
    EXPECT_NE(next.taskType, task.taskType);
    // The same line now counts down the next task. Leaving the last digit open accepts 05:59:50 to
    // 05:59:59, so the test does not depend on the exact second in which that task was made.
    EXPECT_NE(line->drawable.text.find("(05:59:5"), std::string::npos) << line->drawable.text;
    PlayerClock::Override(nullptr);
}

} // namespace
} // namespace tessmoor
