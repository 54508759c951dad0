// The games service's client against a real tessmoor-server on loopback, on both stores: the
// queue filled while the service cannot be reached and replayed at the next start's sign-in,
// the cloud save of one data folder offered to and loaded into a second, fresh one (a new
// device), writes from two clients at once, and the sign-in dialog's refusals.
#include "FakeGamesService.h"
#include "ServerFixture.h"
#include "cloud/AccountService.h"
#include "cloud/CloudSaveManager.h"
#include "cloud/HighscoreAchievementManager.h"
#include "cloud/SignInMenuController.h"
#include "shell/ShellFixture.h"
#include "support/TempFolder.h"
#include "ui/AlertDialogController.h"
#include "ui/LocalizedText.h"
#include "ui/TextInputField.h"
#include "weekly/InternetUtility.h"
#include "weekly/PlayerIdentity.h"
#include "weekly/WeeklyChallengeManager.h"

#include <nlohmann/json.hpp>

namespace tessmoor::test {
namespace {

using server::test::StoreKind;
using T = LeaderBoardType;

constexpr const char* kName = "Morwen";
constexpr const char* kPassword = "tessellate-8";

// Each test runs once per store kind, with a server and a store object of its own.
class GamesServiceServerTest : public ShellFixture, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        storage = std::make_unique<server::test::TestStore>(GetParam());
        // The skip returns from SetUp with no server started. GoogleTest still calls TearDown,
        // which therefore must not use the service.
        if (!storage->store)
            GTEST_SKIP() << "PostgreSQL tests skipped: " << storage->skipReason;
        server::ServiceOptions options;
        options.rateLimitPerMinute = 0;
        options.accountStore = storage->accounts.get();
        options.accounts.passwordCost = server::PasswordCost::Test;
        options.accounts.accountsPerMinute = 0;
        options.accounts.scoresPerMinute = 0;
        options.log = [](const std::string&) {};
        server::HttpOptions http;
        service = std::make_unique<server::test::RunningServer>(*storage->store, options, http);
        // The address can be set only now, since it comes from the running server.
        InternetUtility::SetBaseAddress(service->Url(""));
    }
    // The installed service and the base address are shared by the whole process, so both are put
    // back for the next test.
    void TearDown() override {
        ShellFixture::TearDown();
        GamesService::Install(nullptr);
        InternetUtility::SetBaseAddress("http://127.0.0.1:8080");
    }

    // Starts the app on the data folder `folder` (as the window app does: the web service's
    // client, the cloud save and the leaderboards), after `prepare` has set the store.
    void StartOn(const TempFolder& folder, const std::function<void(PreferenceStore&)>& prepare = {}) {
        // Acts as a restart of the app. The old engine goes first, then the service, and the store
        // is opened again from the folder, so the new run sees only what was saved to disk. A
        // failed assertion in here ends this function but not the test that called it.
        engine_.reset();
        GamesService::Install(nullptr);
        auto store = FilePreferenceStore::Open(folder.Path());
        ASSERT_TRUE(store.ok()) << store.error();
        Preferences::Use(std::move(store).value());
        ASSERT_TRUE(StoreTutorialAsShown(Store()).ok());
        // Runs after the tutorial mark is set and before the save and the boot, so a caller can
        // override the mark and the app starts with the changed store.
        if (prepare)
            prepare(Store());
        ASSERT_TRUE(Store().Save().ok());
        Boot();
        // As in the window app, the weekly manager has a utility of its own, which outlives
        // the main scene's reloads.
        if (WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance())
            weekly->internetUtility =
                &engine().scenes().PersistentRoot().CreateChild("InternetUtility").AddComponent<InternetUtility>();
        GamesService::Install(std::make_unique<AccountService>());
        Node& root = engine().scenes().PersistentRoot();
        cloud = &root.CreateChild("CloudSaveManager").AddComponent<CloudSaveManager>();
        games = &root.CreateChild("HighscoreAchievementManager").AddComponent<HighscoreAchievementManager>();
        // The start-up never shows the dialog in these tests: a sign-in it would ask for fails.
        games->interactiveSignIn = [](ServiceCallback<AccountData> done) {
            done(ServiceError{0, "cancelled", "no dialog here", 0});
        };
        // The first frame comes last, so the service, both managers and the replaced sign-in are
        // in place when it runs.
        engine().RunFrame();
    }
    // Answers cross a real socket, so the tests wait for a condition rather than a fixed number of
    // frames. The result is false when the limit is reached first.
    bool RunUntil(const std::function<bool()>& done) { return engine().RunUntil(done, 20000000); }

    // Signs in (making the account first when asked) as the dialog does, then tells the managers.
    void SignIn(bool create) {
        std::optional<ServiceResult<AccountData>> result;
        // The callback writes to a local variable, which is why the wait below belongs in this
        // function.
        auto answer = [&result](ServiceResult<AccountData> r) { result = std::move(r); };
        if (create)
            GamesService::Current()->CreateAccount(kName, kPassword, answer);
        else
            GamesService::Current()->SignIn(kName, kPassword, answer);
        ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
        ASSERT_TRUE(result->ok()) << result->error().FullMessage();
        HighscoreAchievementManager::RememberSignIn(true);
        // The service's answer went only to the local callback, so the managers are told of the
        // sign-in here.
        games->PlayerSignedIn();
    }
    // A failed request is recorded as a test failure and gives an empty page, so callers should
    // check the number of entries before they index.
    LeaderboardPageData Board(T type) {
        std::optional<ServiceResult<LeaderboardPageData>> page;
        GamesService::Current()->LoadTopScores(std::string(ToString(type)), 30,
                                               [&page](ServiceResult<LeaderboardPageData> p) { page = std::move(p); });
        EXPECT_TRUE(RunUntil([&] { return page.has_value(); }));
        EXPECT_TRUE(page && page->ok());
        return page && page->ok() ? page->value() : LeaderboardPageData{};
    }
    std::vector<HighscoreSynchData>& Queue() { return Data().generalSaveData.highscoreSynchData; }
    // Every call sends a new request and runs the engine until it is answered. An empty result
    // means that the listing failed or that there is no saved game. The first game is enough, as
    // these tests store games under one name only.
    std::optional<SavedGameMetadata> CloudMetadata() {
        std::optional<ServiceResult<std::vector<SavedGameMetadata>>> list;
        GamesService::Current()->ListSavedGames([&list](auto l) { list = std::move(l); });
        EXPECT_TRUE(RunUntil([&] { return list.has_value(); }));
        if (!list || !list->ok() || list->value().empty())
            return std::nullopt;
        return list->value().front();
    }
    bool LogHas(const std::string& line) { return Log::Contains(line); }

    // Declared before the server, so it is destroyed after it: the server works on this store
    // until it stops.
    std::unique_ptr<server::test::TestStore> storage;
    std::unique_ptr<server::test::RunningServer> service;
    CloudSaveManager* cloud = nullptr;
    HighscoreAchievementManager* games = nullptr;
};

TEST_P(GamesServiceServerTest, ScoresQueuedWhileTheServiceIsAwayAreReplayedAtTheNextStart) {
    TempFolder device;
    StartOn(device);
    SignIn(true);
    // The first cloud save must be finished before the address changes, or the outage would hit it
    // as well as the scores.
    ASSERT_TRUE(RunUntil([&] { return LogHas("TessmoorCloudSave completed cloud save"); }));

    // The service goes out of reach: every submission waits, the better of two per board.
    const std::string url = InternetUtility::BaseAddress();
    // Nothing is expected to listen on this port, so connections fail at once and the client
    // reports no_connection.
    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    games->SubmitScore(410, T::highscoreBestGameScore, false);
    games->SubmitScore(350, T::highscoreBestGameScore, false);
    games->SubmitScore(27, T::highscoreBestCreatureScore, false);
    // Three submissions make two entries, because the queue keeps one per board: 410 replaces or
    // outlasts 350, and 27 stands alone.
    ASSERT_TRUE(RunUntil([&] { return Queue().size() == 2; }));
    // The queue is already full before the sends have failed. These frames give the failures time
    // to arrive, and the check after them shows that a failed send does not drop its entry.
    for (int frame = 0; frame < 20; ++frame)
        engine().RunFrame();
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_TRUE(LogHas("Score Report failed! Code: no_connection Message: Couldn't connect to server"));

    // The next start on the same data folder signs in with the kept session and replays.
    InternetUtility::SetBaseAddress(url);
    StartOn(device);
    // Read from disk by the new run, before the replay has had time to empty it.
    ASSERT_EQ(Queue().size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return Queue().empty(); })) << LogTail();
    EXPECT_TRUE(LogHas("SilentSignIn Succeeded"));
    const LeaderboardPageData game = Board(T::highscoreBestGameScore);
    ASSERT_EQ(game.entries.size(), 1u);
    EXPECT_EQ(game.entries[0].name, kName);
    EXPECT_EQ(game.entries[0].score, 410);
    EXPECT_EQ(game.entries[0].rank, 1);
    ASSERT_EQ(Board(T::highscoreBestCreatureScore).entries.size(), 1u);
    EXPECT_EQ(Board(T::highscoreBestCreatureScore).entries[0].score, 27);
    // The queue's emptiness was stored, not only held in memory.
    Data().Load();
    EXPECT_TRUE(Queue().empty());
}

TEST_P(GamesServiceServerTest, ANewDeviceIsOfferedTheCloudSaveAndLoadsItAfterYes) {
    TempFolder first, second;
    StartOn(first);
    // The count is stored before the sign-in because it becomes the progress of the first cloud
    // save, checked as 25 below.
    Data().generalSaveData.totalGamesPlayed = 25;
    Data().highscores.bestGameHighscore = 777;
    Data().Save();
    SignIn(true);
    ASSERT_TRUE(RunUntil([&] { return LogHas("TessmoorCloudSave completed cloud save"); })) << LogTail();
    ASSERT_TRUE(CloudMetadata().has_value());
    EXPECT_EQ(CloudMetadata()->progress, 25);

    // A fresh data folder with 10 games of its own: the cloud is ahead, so it is offered.
    StartOn(second);
    Data().generalSaveData.totalGamesPlayed = 10;
    Data().Save();
    // The second folder holds no session, so it signs in to the account that the first one made.
    SignIn(false);
    ASSERT_TRUE(RunUntil([&] { return Find(AlertDialogController::kPanelName) != nullptr; })) << LogTail();
    EXPECT_TRUE(LogHas("cloud: 25"));
    EXPECT_TRUE(LogHas("local: 10"));
    EXPECT_EQ(CloudMetadata()->progress, 25) << "the copy ahead is not overwritten";
    // Button 0 is yes. Loading the copy reloads the main scene, so the data is compared only after
    // that scene is back.
    Find(AlertDialogController::kPanelName)->GetComponent<AlertDialogController>()->Press(0);
    ASSERT_TRUE(RunUntilScene(kMainScene));
    EXPECT_EQ(Data().generalSaveData.totalGamesPlayed, 25);
    EXPECT_EQ(Data().highscores.bestGameHighscore, 777);

    // It is the second folder's data now, on disk; its next game writes the cloud again.
    Data().generalSaveData.totalGamesPlayed = 26;
    cloud->SaveCurrentSaveWithProgressCheck();
    // The condition asks the server again each time it is tested, since CloudMetadata runs a wait
    // of its own inside this one.
    ASSERT_TRUE(RunUntil([&] { return CloudMetadata() && CloudMetadata()->progress == 26; })) << LogTail();
    // The first device's save made version 1 and the offer wrote nothing, so this write makes
    // version 2.
    EXPECT_EQ(CloudMetadata()->version, 2);
    // A second store opened on the folder shows what is on disk, not what the running app holds in
    // memory.
    auto reopened = FilePreferenceStore::Open(second.Path());
    ASSERT_TRUE(reopened.ok());
    EXPECT_NE(reopened.value()->GetString("persistenData").find("777"), std::string::npos);
}

TEST_P(GamesServiceServerTest, OfTwoWritesFromTheSameVersionOneIsKeptWholeAndTheOtherRefused) {
    TempFolder device;
    StartOn(device);
    SignIn(true);
    ASSERT_TRUE(RunUntil([&] { return LogHas("TessmoorCloudSave completed cloud save"); }));
    GamesService& client = *GamesService::Current();
    std::optional<ServiceResult<SavedGameData>> a, b;
    // Both opens finish before either commit, so both writers hold the same version. Neither may
    // create the game, which is why the test first waits for the initial cloud save.
    client.OpenSavedGame(CloudSaveManager::kSaveName, false, [&a](auto r) { a = std::move(r); });
    client.OpenSavedGame(CloudSaveManager::kSaveName, false, [&b](auto r) { b = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return a && b; }));
    ASSERT_TRUE(a->ok() && b->ok());
    // Each body is one letter repeated 200000 times, so a mixture of the two writes or a shortened
    // one would fail the comparison below.
    const std::string first(200000, 'a'), second(200000, 'b');
    std::optional<ServiceResult<SavedGameMetadata>> wroteA, wroteB;
    client.CommitAndClose(a->value(), first, {"first", 5, 5, {}}, [&wroteA](auto r) { wroteA = std::move(r); });
    client.CommitAndClose(b->value(), second, {"second", 6, 6, {}}, [&wroteB](auto r) { wroteB = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return wroteA && wroteB; }));
    // The two flags must differ, which rules out both writes succeeding as well as both failing.
    // Either may win, so the checks below choose their expected values by the outcome.
    ASSERT_NE(wroteA->ok(), wroteB->ok()) << "exactly one of the two writes is kept";
    const ServiceError& refused = wroteA->ok() ? wroteB->error() : wroteA->error();
    EXPECT_EQ(refused.code, "conflict");
    std::optional<ServiceResult<SavedGameData>> now;
    client.OpenSavedGame(CloudSaveManager::kSaveName, false, [&now](auto r) { now = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return now.has_value(); }));
    ASSERT_TRUE(now->ok());
    // Data and description are both compared with the winner's, so a record pieced together from
    // the two writes would be caught.
    EXPECT_EQ(now->value().data, wroteA->ok() ? first : second);
    EXPECT_EQ(now->value().metadata.description, wroteA->ok() ? "first" : "second");
}

TEST_P(GamesServiceServerTest, TheSignInDialogSaysWhatTheServiceRefused) {
    TempFolder device;
    StartOn(device);
    // Makes the account that the later attempts run into; signing out then has to remove the
    // stored token.
    SignIn(true);
    std::optional<ServiceResult<Unit>> out;
    GamesService::Current()->SignOut([&out](ServiceResult<Unit> r) { out = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return out.has_value(); }));
    ASSERT_TRUE(out->ok());
    EXPECT_FALSE(Store().HasKey(AccountService::kTokenKey));

    std::optional<ServiceResult<AccountData>> outcome;
    SignInMenuController& dialog = SignInMenuController::Open([&outcome](auto r) { outcome = std::move(r); });
    struct Attempt {
        const char* name;
        const char* password;
        bool create;
        // The message term expected after the attempt.
        const char* term;
    };
    const Attempt attempts[] = {
        {kName, "not-the-password", false, "account.error.wrongCredentials"},
        {"morwen", "another-password", true, "account.error.nameTaken"}, // names differ only by case
        {"", kPassword, false, "account.error.name"},                    // refused before sending
        {"Newcomer", "short", true, "account.error.password"},
    };
    for (const Attempt& a : attempts) {
        dialog.nameInput->text = a.name;
        dialog.passwordInput->text = a.password;
        a.create ? dialog.CreateAccount() : dialog.SignIn();
        // Each row expects a different term from the row before, so a message left over from the
        // previous attempt cannot end this wait early.
        ASSERT_TRUE(RunUntil([&] {
            const auto* text = dialog.messageText->GetComponent<LocalizedText>();
            return text && text->Term() == a.term;
        })) << a.name
            << ": " << LogTail();
        // A refusal is shown in the dialog only; the callback given to Open stays uncalled, so the
        // player can try again.
        EXPECT_FALSE(outcome.has_value());
    }
    // The same dialog, after four refusals, must still accept the right name and password.
    dialog.nameInput->text = kName;
    dialog.passwordInput->text = kPassword;
    dialog.SignIn();
    ASSERT_TRUE(RunUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->ok());
    EXPECT_EQ(outcome->value().name, kName);
    // The token's value is made by the server, so only its length can be checked.
    EXPECT_EQ(Store().GetString(AccountService::kTokenKey).size(), 64u);
}

TEST_P(GamesServiceServerTest, SigningInLinksTheWeeklyPlayerToTheAccount) {
    TempFolder device;
    StartOn(device);
    const server::test::PlayerKey weekly = server::test::NewPlayer(*service);
    PlayerIdentity::Install(nullptr);
    // The weekly identity must be in place before the sign-in, because the link is made as a
    // result of it.
    PlayerIdentity::Current().SetUserID(weekly.userid);
    PlayerIdentity::Current().SetUserSecret(weekly.secret);
    SignIn(true);
    ASSERT_TRUE(RunUntil([&] { return LogHas("Weekly player " + weekly.userid + " linked to the account"); }))
        << LogTail();
    // The test makes this request itself, with the session token the app stored, and moves it
    // along in the wait below. It reads the link from the server rather than trusting the log
    // line.
    const auto account = Http::Get(InternetUtility::BaseAddress() + "/api/account",
                                   {"Authorization: Bearer " + Store().GetString(AccountService::kTokenKey)});
    ASSERT_TRUE(RunUntil([&] {
        Http::AdvanceFrame();
        return account->done;
    }));
    EXPECT_EQ(nlohmann::json::parse(account->response, nullptr, false).value("weeklyPlayerId", ""), weekly.userid);
    // The weekly id stays the player's own.
    EXPECT_EQ(PlayerIdentity::Current().userID(), weekly.userid);
    // The identity is shared by the process, so it is removed before the next test.
    PlayerIdentity::Install(nullptr);
}

// The last argument names the runs, so a test appears with the ending Sqlite or Postgres instead
// of an index. These names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, GamesServiceServerTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const auto& info) { return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
} // namespace tessmoor::test
