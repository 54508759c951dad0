// The weekly screens against the web service on a loopback port: the weekly panel through
// the week, the weekly button from the name dialog to today's game and its board, Sunday's
// weekly entry, the result screen's uploads, and boards that are broken or slow.
#include "MisbehavingServer.h"
#include "WebServiceFixture.h"
#include "core/GameController.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Localization.h"
#include "platform/PreferenceStore.h"
#include "platform/TextInput.h"
#include "protocol/WeeklyLimits.h"
#include "ui/TextInputField.h"
#include "weekly/UsernameMenuController.h"
#include "weekly/WeeklyChallengeController.h"
#include "weekly/WeeklyChallengeLeaderboardMenuController.h"
#include "weekly/WeeklyChallengeResultMenuController.h"
#include "weekly/WeeklyRankedListController.h"
#include "weekly/WeeklyScreenLook.h"

#include <chrono>

namespace tessmoor {
namespace {

// Drives the weekly panel, name dialog, leaderboard and result screen frame by frame, and compares
// their node texts and visibility with what the loopback service holds. The fixture's helpers
// build on one another: StartApp creates the manager that Played uploads through, and scores have
// to be uploaded before ShowPanel builds the panel that downloads them. Later steps either wait on
// a condition with RunUntil or read the log, which is cleared first wherever lines are counted.
// Two tests at the end swap the real service for a server with a fixed answer, to control exactly
// what a board receives.
class WeeklyScreensTest : public WebServiceFixture {
protected:
    WeeklyScreensTest() {
        // The base constructor has already started the service and loaded the main scene. The
        // store is set here, before StartApp adds the PersistentDataManager that works on it.
        Preferences::Use(nullptr);
        EXPECT_TRUE(Localization::Load());
        // Many expectations are literal English texts, such as "Wed" and the headline, so the
        // language has to be fixed.
        Localization::SetCurrentLanguage("English");
    }
    ~WeeklyScreensTest() override { Preferences::Use(nullptr); }

    // The app on the service's day of the week of Monday 8 January 2024 (8 is Monday, 14
    // Sunday): the player's data and the weekly manager, its first check done.
    void StartApp(int januaryDay) {
        // The clock comes first, because the manager's first check takes the week from the
        // service's time.
        SetServiceTime(2024, 1, januaryDay);
        Node& app = engine.scenes().PersistentRoot().CreateChild("App");
        persistent = &app.CreateChild("Data").AddComponent<PersistentDataManager>();
        Node& node = app.CreateChild("WeeklyChallengeManager");
        utility = &node.AddComponent<InternetUtility>();
        manager = &node.AddComponent<WeeklyChallengeManager>();
        // Must be set before a frame runs: the manager's first frame starts the week check with
        // this utility.
        manager->internetUtility = utility;
        // A failed ASSERT leaves just this helper; the calling test goes on with its next line.
        ASSERT_TRUE(engine.RunUntil([&] { return manager->isInit; }, 2000000));
    }
    // A daily score of the signed-up player.
    void Played(int weekday, int score) {
        // The upload files the score under the current weekday index, so the index is switched for
        // the upload and then put back. It is written straight into the data, since ChooseDay
        // would also store it as the player's choice.
        const int chosen = manager->WeekdayIndex();
        manager->weeklyChallengeData().weekdayIndex = weekday;
        Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(score));
        ASSERT_TRUE(manager->lastUploadDone);
        manager->weeklyChallengeData().weekdayIndex = chosen;
    }
    // Builds a new panel at every call and moves the pointer to it, so a test that has changed
    // scenes calls this again before using the panel.
    WeeklyChallengeController& ShowPanel() {
        panel = &WeeklyChallengeController::Build(engine.scenes().SceneRoot());
        EXPECT_TRUE(engine.RunUntil([&] { return panel->IsShown(); }, 2000000));
        return *panel;
    }
    void RunUntil(const std::function<bool()>& done) { ASSERT_TRUE(engine.RunUntil(done, 2000000)); }
    static const std::string& TextOf(const Node* node) { return node->drawable.text; }
    // Whether the node and its parents are active.
    static bool Visible(const Node* node) { return node->ActiveInHierarchy(); }
    // Returns the weekly record as the raw text nested inside the stored envelope, so that a test
    // can search it for one member without parsing it.
    std::string StoredWeekly() const {
        std::vector<std::string> faults;
        PersistentData envelope;
        ReadPersistentData(Preferences::Get().GetString(prefs::persistenData), envelope, faults);
        return envelope.weeklyChallengelDataData;
    }

    PersistentDataManager* persistent = nullptr;
    // Not owned: the scene's node tree holds the component. Null until ShowPanel or the test
    // itself builds a panel.
    WeeklyChallengeController* panel = nullptr;
};

// Only ASCII letters and digits survive: "Ünïcode 名前" loses Ü, ï, the space and both last
// characters, which leaves "ncode". The exception is input equal to the current name, which comes
// back untouched. So "Player_1f2e" keeps its underscore when it is the current name and becomes
// "Player1f2e" when the current name is "Anna".
TEST(UserNameFromInput, KeepsLettersAndDigitsUnlessEmptyOrTheCurrentName) {
    const struct {
        const char* entered;
        const char* current;
        const char* name;
    } cases[] = {
        {"Anna Smith, 2nd!", "", "AnnaSmith2nd"},
        {"  tab\there ", "x", "tabhere"},
        {"", "Anna", ""},
        {"Player_1f2e", "Player_1f2e", "Player_1f2e"},
        {"Player_1f2e", "Anna", "Player1f2e"},
        {"Ünïcode 名前", "", "ncode"},
        {"名前", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserNameFromInput(c.entered, c.current), c.name) << c.entered;
}

// Weekdays count from 1 for Monday, while the panel's arrays count from 0. Monday's score is
// therefore given as day 1 and read from scoreTexts[0].
TEST_F(WeeklyScreensTest, OnWednesdayThePanelShowsMondayTheZeroOfTuesdayAndNothingAfter) {
    StartApp(10);
    SignUp("Anna");
    Played(1, 123);
    WeeklyChallengeController& shown = ShowPanel();
    EXPECT_EQ(TextOf(shown.headlineText), "Weekly challenge (1/8/2024)");
    // Wednesday has no score yet, so the button offers the game and not the board.
    EXPECT_EQ(TextOf(shown.dailyButtonText), "Weekly challenge\nPlay");
    EXPECT_FALSE(Visible(shown.statusText));
    EXPECT_EQ(TextOf(shown.scoreTexts[0]), "123");
    EXPECT_EQ(TextOf(shown.scoreTexts[1]), "0");
    // Six game days, Monday to Saturday. On Wednesday, index 2, just indices 0 and 1 lie in the
    // past, so d < 2 marks the days that show a score and a board button.
    for (int d = 0; d < 6; ++d) {
        EXPECT_EQ(Visible(shown.scoreTexts[static_cast<std::size_t>(d)]), d < 2) << d;
        EXPECT_EQ(Visible(shown.dailyHighscoreButtons[static_cast<std::size_t>(d)]), d < 2) << d;
    }
    EXPECT_FALSE(Visible(shown.totalScoreText));
    // The arrow takes its place from the slot of the current day, index 2 for Wednesday, with the
    // same x and a y that is 171 less.
    EXPECT_EQ(shown.dayArrow->localPosition.x, shown.averageSlots[2]->localPosition.x);
    EXPECT_EQ(shown.dayArrow->localPosition.y, shown.averageSlots[2]->localPosition.y - 171);
    EXPECT_EQ(TextOf(shown.dayTexts[2]), "Wed");
    for (Node* day : shown.dayTexts)
        EXPECT_TRUE(Visible(day));

    // Monday's board button opens Monday's board with the own line.
    shown.DisplayDailyHighscoreForDay(1);
    WeeklyChallengeLeaderboardMenuController* board = shown.leaderboardMenu.Get();
    // The board is dereferenced from here on, so a missing one has to end the test.
    ASSERT_NE(board, nullptr);
    RunUntil([&] { return board->IsSetUp(); });
    ASSERT_EQ(board->scrollUI->Lines().size(), 1u);
    EXPECT_EQ(TextOf(board->scrollUI->Lines()[0]->scoreText), "123");
    EXPECT_EQ(TextOf(board->scrollUI->playerResultItem->usernameText), "Anna");
    EXPECT_FALSE(Visible(board->playerLoadText));
}

TEST_F(WeeklyScreensTest, WithoutTheServiceThePanelStaysClosedAndSaysWhy) {
    StartApp(10);
    SignUp("Anna");
    // The service goes away after StartApp, so the week is already open and it is the panel's own
    // download that fails.
    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    panel = &WeeklyChallengeController::Build(engine.scenes().SceneRoot());
    RunUntil([&] { return Log::Contains("internet error"); });
    // One more frame lets the panel react to the failure that has just been logged.
    engine.RunFrame();
    EXPECT_EQ(TextOf(panel->statusText), Localization::Get("challenge.noservice"));
    for (Node* slot : panel->scoreTexts)
        EXPECT_FALSE(Visible(slot));
    EXPECT_FALSE(Visible(panel->dayArrow));
    // The message stands alone under the headline: no day names over it.
    for (Node* day : panel->dayTexts)
        EXPECT_FALSE(Visible(day));
    EXPECT_EQ(TextOf(panel->dailyButtonText), "Weekly challenge\nPlay");

    // Pressing the button without the service has to end by itself: no board, no change of scene,
    // and the button's collider enabled again for another try.
    panel->StartChallenge();
    RunUntil([&] { return !panel->IsStarting(); });
    EXPECT_FALSE(panel->leaderboardMenu);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), kMainScene);
    EXPECT_TRUE(panel->dailyButtonText->Parent()->collider->enabled);
}

// There is no SignUp here, so the first press finds a player without an id and opens the name
// dialog.
TEST_F(WeeklyScreensTest, TheWeeklyButtonGetsANameFirstThenPlaysTodayAndThenShowsItsBoard) {
    StartApp(8);
    ShowPanel();
    panel->StartChallenge();
    UsernameMenuController* dialog = panel->usernameMenu.Get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->node().Name(), "UsernameMenu");
    EXPECT_EQ(TextOf(dialog->descText), Localization::Get("username.setup"));
    // Typed with spaces and punctuation, confirmed with Return.
    engine.RunFrame();
    // Text and submit are fed together and handled in a later frame, in that order. The typed name
    // ends as "AnnaSmith2nd".
    TextInput::Get().FeedText("Anna Smith, 2nd!");
    TextInput::Get().FeedSubmit();
    RunUntil([&] { return dialog->isDone; });
    PlayerIdentity& player = PlayerIdentity::Current();
    EXPECT_EQ(player.userID().size(), 32u);
    EXPECT_EQ(player.userName(), "AnnaSmith2nd");
    EXPECT_FALSE(TextInput::Get().Listening());

    // Monday, not played yet: the day is stored and the game scene loads.
    panel->StartChallenge();
    RunUntil([&] { return engine.scenes().ActiveSceneName() == kGameScene; });
    EXPECT_EQ(manager->WeekdayIndex(), 1);
    EXPECT_NE(StoredWeekly().find("\"weekdayIndex\":1"), std::string::npos) << StoredWeekly();
    EXPECT_EQ(Preferences::Get().GetString(prefs::gameMode), "weekly");
    // The game plays on the player's day ticket of Monday from the service (held for the game,
    // or taken by it once it has begun).
    const GameController* game = GameController::Instance();
    // Looks in the manager first, then in the game if there is one. With neither, the empty text
    // finds no ticket and the ASSERT below ends the test.
    const std::string given = manager->dayTicket ? manager->dayTicket->ticket : game ? game->dayTicket : "";
    const std::optional<server::DayTicket> ticket = storage.store->FindDayTicket(given);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->userid, player.userID());
    EXPECT_EQ(ticket->weekdayIndex, 1);
    // The ticket is still unused, because no score of Monday has been uploaded yet.
    EXPECT_FALSE(ticket->used);

    // Played: the button shows Monday's board.
    engine.scenes().LoadSceneNow(kMainScene);
    Played(1, 77);
    // The earlier panel belonged to the scene that was left, so a new one is built. It downloads
    // the 77 and offers the board instead of the game.
    ShowPanel();
    EXPECT_EQ(TextOf(panel->dailyButtonText), "Weekly challenge\nLeaderboard");
    panel->StartChallenge();
    RunUntil([&] { return panel->leaderboardMenu && panel->leaderboardMenu->IsSetUp(); });
    EXPECT_EQ(panel->leaderboardMenu->weekDayIndex, 1);
    EXPECT_EQ(TextOf(panel->leaderboardMenu->scrollUI->playerResultItem->scoreText), "77");
}

// Three dialogs in turn: one whose request for an id fails, one confirmed without typing, and one
// that changes an existing name.
TEST_F(WeeklyScreensTest, TheNameDialogCapsTheNameAndAFailedIdLeavesThePlayerWithout) {
    StartApp(8);
    UsernameMenuController& dialog = UsernameMenuController::Build(engine.scenes().SceneRoot(), *utility);
    dialog.Display(UserNameMenuType::setup);
    engine.RunFrame();
    // Greek letters count as one character each, however many bytes they take.
    TextInput::Get().FeedText("Ωμέγα " + std::string(50, 'b'));
    // 56 characters were fed, five Greek letters, a space and 50 times b, which is 61 bytes. The
    // count after this frame shows that the cap works on characters.
    engine.RunFrame();
    EXPECT_EQ(CodePointCount(dialog.textInput->text), protocol::maxUserNameLength);
    EXPECT_TRUE(dialog.textInput->wasCapped);
    // The limit text leaves its normal ink colour once input has been cut off.
    EXPECT_NE(dialog.limitText->color, weeklylook::kInk);
    TextInput::Get().FeedBackspace();
    engine.RunFrame();
    EXPECT_EQ(CodePointCount(dialog.textInput->text), protocol::maxUserNameLength - 1);

    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    dialog.Confirm();
    // The dialog finishes on failure too. A player without an id must not be left with a name, so
    // both stay empty.
    RunUntil([&] { return dialog.isDone; });
    EXPECT_EQ(PlayerIdentity::Current().userID(), "");
    EXPECT_EQ(PlayerIdentity::Current().userName(), "");

    // An empty name is the default one once the id has come.
    InternetUtility::SetBaseAddress(service->Url(""));
    UsernameMenuController& again = UsernameMenuController::Build(engine.scenes().SceneRoot(), *utility);
    again.Display(UserNameMenuType::setup);
    again.Confirm();
    RunUntil([&] { return again.isDone; });
    // The default name is the prefix of 7 characters plus the id. With an id of 32 characters that
    // makes 39, which has to fit under the name cap.
    EXPECT_EQ(PlayerIdentity::Current().userName(), "Player_" + PlayerIdentity::Current().userID());
    EXPECT_LE(PlayerIdentity::Current().userName().size(), protocol::maxUserNameLength);

    // A change of name asks for no new id.
    const std::string id = PlayerIdentity::Current().userID();
    UsernameMenuController& change = UsernameMenuController::Build(engine.scenes().SceneRoot(), *utility);
    change.Display(UserNameMenuType::change);
    EXPECT_EQ(TextOf(change.descText), Localization::Get("username.change"));
    engine.RunFrame();
    TextInput::Get().FeedText("Ben 7");
    TextInput::Get().FeedSubmit();
    RunUntil([&] { return change.isDone; });
    EXPECT_EQ(PlayerIdentity::Current().userName(), "Ben7");
    EXPECT_EQ(PlayerIdentity::Current().userID(), id);
}

// The weekly score is the average over all six game days, with missed days as 0 and the fraction
// dropped: 52 + 48 = 100, and 100 / 6 gives 16.
TEST_F(WeeklyScreensTest, OnSundayTheWeeklyEntryIsUploadedOnceAndTheEndOfWeekBoardShown) {
    StartApp(14);
    SignUp("Anna");
    Played(1, 52);
    Played(3, 48);
    ShowPanel();
    EXPECT_EQ(TextOf(panel->dailyButtonText), "Weekly challenge\nLeaderboard");
    // Saturday was missed and is over by Sunday, so it shows 0. The total stays hidden until the
    // weekly entry has been uploaded.
    EXPECT_EQ(TextOf(panel->scoreTexts[5]), "0");
    EXPECT_TRUE(Visible(panel->scoreTexts[5]));
    EXPECT_FALSE(Visible(panel->totalScoreText));
    // Removes the lines of the two daily uploads, so that the count below sees the weekly one
    // alone.
    Log::Clear();
    panel->StartChallenge();
    RunUntil([&] { return panel->leaderboardMenu && panel->leaderboardMenu->IsSetUp(); });
    EXPECT_EQ(LogCount("upload done"), 1);
    EXPECT_EQ(TextOf(panel->totalScoreText), "16");
    EXPECT_TRUE(Visible(panel->totalScoreText));
    WeeklyChallengeLeaderboardItemController* own = panel->leaderboardMenu->scrollUI->playerResultItem;
    EXPECT_EQ(TextOf(own->scoreText), "16");
    EXPECT_TRUE(Visible(own->weeklyResults));
    EXPECT_EQ(TextOf(own->dayTexts[0]), "52");
    EXPECT_EQ(TextOf(own->dayTexts[2]), "48");

    // Already on the weekly board: nothing is uploaded again.
    Log::Clear();
    panel->leaderboardMenu->Quit();
    // Waits until the old board is gone. Otherwise the next wait, for a board that is set up,
    // would be satisfied by the old one at once.
    RunUntil([&] { return !panel->leaderboardMenu; });
    panel->StartChallenge();
    RunUntil([&] { return panel->leaderboardMenu && panel->leaderboardMenu->IsSetUp(); });
    EXPECT_FALSE(Log::Contains("RESULT: RESULT_OK"));
}

TEST_F(WeeklyScreensTest, AfterASaturdayGameTheResultScreenUploadsBothEntriesBeforeItsList) {
    StartApp(13);
    SignUp("Anna");
    Played(2, 30);
    // The result screen files its score under the chosen day, here Saturday, in the week that
    // already holds Tuesday's 30.
    manager->ChooseDay(6);
    auto& result = WeeklyChallengeResultMenuController::Build(engine.scenes().SceneRoot());
    Log::Clear();
    result.Setup(60, true);
    EXPECT_EQ(TextOf(result.scoreText), "60");
    EXPECT_EQ(TextOf(result.loadText), Localization::Get("error.loading"));
    RunUntil([&] { return result.IsSetUp(); });
    const auto& lines = Log::Lines();
    // One upload is Saturday's daily entry, the other the weekly entry.
    EXPECT_EQ(LogCount("RESULT: RESULT_OK"), 2);
    // The list's download is the only one after the second upload.
    const auto lastUpload = std::find(lines.rbegin(), lines.rend(), "RESULT: RESULT_OK");
    ASSERT_NE(lastUpload, lines.rend());
    // Searching from the end, the range from rbegin to lastUpload holds exactly the lines logged
    // after the last upload. One download in it means the list was fetched once both entries were
    // in. The spelling "recived" has to match the logged text.
    EXPECT_EQ(std::count_if(lines.rbegin(), lastUpload,
                            [](const std::string& l) { return l.rfind("Highscore recived: ", 0) == 0; }),
              1);
    EXPECT_FALSE(Visible(result.loadText));
    ASSERT_EQ(result.scrollUI->Lines().size(), 1u);
    EXPECT_EQ(TextOf(result.scrollUI->playerResultItem->scoreText), "60");
    // Comes after the log checks, because this download may add lines of its own. The week is
    // named by its Monday, without leading zeros.
    Run(manager->CoGetWeeklyChallengeLeaderboard("2024-1-8"));
    ASSERT_TRUE(manager->weeklyChallengeHighscore);
    ASSERT_EQ(manager->weeklyChallengeHighscore->weeklyChallengeHighscoreData.size(), 1u);
    // One place for each game day from Monday on: Tuesday's 30 is second, Saturday's 60 is sixth,
    // and days without a game are 0.
    EXPECT_EQ(manager->weeklyChallengeHighscore->weeklyChallengeHighscoreData[0].weeklyScores, "0,30,0,0,0,60");
}

// Builds a valid board of any size, with numbers written as strings as in the other bodies. Scores
// repeat after 996, so entry 997 scores 0 again and large boards contain ties.
std::string BigBoard(int entries) {
    std::string text = R"({"weeklyChallengeHighscoreData":[)";
    for (int i = 0; i < entries; ++i) {
        text += (i ? "," : "") + std::string(R"({"userid":"u)") + std::to_string(i) + R"(","username":"N)" +
                std::to_string(i) + R"(","score":")" + std::to_string(i % 997) + R"(","weekdayIndex":"1"})";
    }
    return text + "]}";
}

TEST_F(WeeklyScreensTest, BrokenOrSlowBoardsLeaveTheirTextsAndNeverHoldTheGame) {
    StartApp(9);
    SignUp("Anna");
    struct Case {
        const char* what;
        std::string body;
        MisbehavingServer::Way way;
        // The texts the panel shows when the download has ended.
        const char* loadTerm; // empty: the load text is hidden
        std::size_t lines;
    };
    // The first score has 20 digits and exceeds 64 bits, the second is negative, and the third is
    // no number and has no user name.
    const std::string absurd =
        R"({"weeklyChallengeHighscoreData":[{"userid":"a","username":"<size=900%>Big","score":"99999999999999999999","weekdayIndex":"1"},)"
        R"({"userid":"b","username":"B","score":"-5","weekdayIndex":"1"},{"userid":"c","score":"abc","weekdayIndex":"1"}]})";
    // An answer that cannot be read shows the loading error, while a readable one without usable
    // entries counts as an empty board. The list stops at 100 lines however many entries arrive.
    // The cut-off answer announces its full length but sends half.
    const Case cases[] = {
        {"not JSON", "<html>busy</html>", MisbehavingServer::Way::Answer, "error.loading", 0},
        {"entries without members", R"({"weeklyChallengeHighscoreData":[{},{"score":"5"}]})",
         MisbehavingServer::Way::Answer, "error.highscoreempty", 0},
        {"absurd scores", absurd, MisbehavingServer::Way::Answer, "", 3},
        {"100,000 entries", BigBoard(100000), MisbehavingServer::Way::Answer, "", 100},
        {"closed in the middle", BigBoard(50), MisbehavingServer::Way::CloseMidAnswer, "error.loading", 0},
        {"slow", BigBoard(3), MisbehavingServer::Way::Slow, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The delay matters in the Slow case alone. The server lives for one case, and its
        // destructor joins the serving thread.
        MisbehavingServer misbehaving(c.body, c.way, std::chrono::milliseconds(400));
        InternetUtility::SetBaseAddress(misbehaving.BaseUrl());
        auto& board = WeeklyChallengeLeaderboardMenuController::Build(engine.scenes().SceneRoot());
        board.Setup(1, false);
        // Frames go on while the answer is awaited.
        const auto began = std::chrono::steady_clock::now();
        int frames = 0;
        // A loop of its own instead of RunUntil, because the number of frames is needed below.
        while (!board.IsSetUp() && frames < 2000000) {
            engine.RunFrame();
            ++frames;
        }
        ASSERT_TRUE(board.IsSetUp());
        // The server sleeps 400 ms before it sends the board, so at least that much time passes.
        // More than 10 frames in the meantime show that the download does not block the loop.
        if (c.way == MisbehavingServer::Way::Slow) {
            EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(400));
            EXPECT_GT(frames, 10);
        }
        if (*c.loadTerm) {
            EXPECT_TRUE(Visible(board.loadText));
            EXPECT_EQ(TextOf(board.loadText), Localization::Get(c.loadTerm));
        } else {
            EXPECT_FALSE(Visible(board.loadText));
        }
        EXPECT_EQ(board.scrollUI->Lines().size(), c.lines);
        // Picks out the absurd scores: the slow case also has three lines, but a different way of
        // answering.
        if (c.lines == 3 && c.way == MisbehavingServer::Way::Answer) {
            // No markup of a name reaches the text renderer; an unreadable score counts 0.
            EXPECT_EQ(TextOf(board.scrollUI->Lines()[0]->usernameText).find("<size"), std::string::npos);
            // The unreadable score, taken as 0, ranks above -5, so the negative entry comes last.
            EXPECT_EQ(TextOf(board.scrollUI->Lines()[2]->scoreText), "-5");
        }
        // The following frame completes the removal, so no board is left over when the next case
        // builds its own.
        board.node().Destroy();
        engine.RunFrame();
    }
}

// An entry the service confirmed by playing its game again carries the mark; an unconfirmed
// one, or one from a service that does not tell, carries none. The line under the list
// explains the mark while one is shown.
TEST_F(WeeklyScreensTest, ConfirmedEntriesAreMarkedAndTheMarkIsExplained) {
    StartApp(9);
    SignUp("Anna");
    // The mark appears for "checked" as the string "1" or the number 1, and not for "0" or a
    // missing member. Scores fall from 90 to 60 in the body, so the sorted lines keep the order of
    // the expected marks.
    const struct {
        const char* body;
        std::vector<bool> marked;
    } cases[] = {
        {R"({"weeklyChallengeHighscoreData":[{"userid":"a","username":"Ada","score":"90","weekdayIndex":"1","checked":"1"},)"
         R"({"userid":"b","username":"Bo","score":"80","weekdayIndex":"1","checked":"0"},)"
         R"({"userid":"c","username":"Cy","score":"70","weekdayIndex":"1"},)"
         R"({"userid":"d","username":"Di","score":"60","weekdayIndex":"1","checked":1}]})",
         {true, false, false, true}},
        {R"({"weeklyChallengeHighscoreData":[{"userid":"b","username":"Bo","score":"80","weekdayIndex":"1","checked":"0"}]})",
         {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        MisbehavingServer server(c.body, MisbehavingServer::Way::Answer, std::chrono::milliseconds(0));
        InternetUtility::SetBaseAddress(server.BaseUrl());
        auto& board = WeeklyChallengeLeaderboardMenuController::Build(engine.scenes().SceneRoot());
        board.Setup(1, false);
        RunUntil([&] { return board.IsSetUp(); });
        engine.RunFrame();
        const auto& lines = board.scrollUI->Lines();
        // Has to hold before the loop, which uses the same index for both lists.
        ASSERT_EQ(lines.size(), c.marked.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(Visible(lines[i]->checkedMark), c.marked[i]) << i;
            // A hidden mark holds its text as well, so visibility alone tells whether an entry is
            // confirmed.
            EXPECT_EQ(TextOf(lines[i]->checkedMark), "\xE2\x9C\x93");
        }
        // One marked entry is enough for the legend: the first board shows it, the second, with
        // its single unconfirmed entry, does not.
        const bool anyMarked = std::find(c.marked.begin(), c.marked.end(), true) != c.marked.end();
        EXPECT_EQ(Visible(board.scrollUI->checkedLegend), anyMarked);
        EXPECT_EQ(TextOf(board.scrollUI->checkedLegend), "\xE2\x9C\x93 replayed and confirmed by the game's server");
        board.node().Destroy();
        engine.RunFrame();
    }
}

} // namespace
} // namespace tessmoor
