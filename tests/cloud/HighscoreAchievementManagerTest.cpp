// The games-service manager against a fake service: the queue and its rule of the higher
// score, its replay after a sign-in, the start-up sign-in and the preferences that stop it.
#include "GamesServiceFixture.h"

#include "cloud/SignInMenuController.h"
#include "persist/PreferenceKeys.h"
#include "shell/SettingsMenuController.h"
#include "ui/TextInputField.h"

namespace tessmoor::test {
namespace {

using T = LeaderBoardType;

class HighscoreAchievementManagerTest : public GamesServiceFixture {};

TEST_F(HighscoreAchievementManagerTest, TheQueueKeepsOneScorePerBoardAndTheHigherOfTwo) {
    BootWithService();
    struct Step {
        int64_t score;
        T type;
        const char* waitingAfter; // the board's waiting score after the step
    };
    const Step steps[] = {
        {120, T::highscoreBestGameScore, "120"},
        {80, T::highscoreBestGameScore, "120"},  // a lower score never replaces a better one
        {120, T::highscoreBestGameScore, "120"}, // an equal one changes nothing
        {300, T::highscoreBestGameScore, "300"}, // a higher one does
        {7, T::highscoreBestCreatureScore, "7"}, // another board has its own entry
    };
    for (const Step& step : steps) {
        games->SaveSyncData(step.score, step.type);
        EXPECT_EQ(Queued(step.type), step.waitingAfter) << step.score;
    }
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Queued(T::highscoreBestGameScore), "300");
    // The queue is part of the stored player data.
    Data().Load();
    EXPECT_EQ(Queued(T::highscoreBestGameScore), "300");
    EXPECT_EQ(Queued(T::highscoreBestCreatureScore), "7");
}

TEST_F(HighscoreAchievementManagerTest, APlayerWhoNeverSignedInOrSwitchedTheServiceOffIsQueuedWithoutAsking) {
    for (const bool switchedOff : {false, true}) {
        BootWithService([switchedOff](FakeGamesService& fake) {
            fake.keepsSession = true;
            Preferences::Get().SetBool(prefs::authBefore, switchedOff);
            Preferences::Get().SetBool(prefs::autoConnectDisabled, switchedOff);
        });
        int asked = 0;
        games->interactiveSignIn = [&asked](ServiceCallback<AccountData> done) {
            ++asked;
            done(ServiceError{0, "cancelled", "", 0});
        };
        // Start-up signed nobody in.
        EXPECT_FALSE(service->account.has_value());
        games->SubmitScore(50, T::highscoreBestGameScore, false);
        games->SubmitScore(9, T::highscoreBestCreatureScore, false);
        Settle();
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(service->submissions, 0);
        EXPECT_EQ(Queued(T::highscoreBestGameScore), "50");
        EXPECT_EQ(Queued(T::highscoreBestCreatureScore), "9");
    }
}

TEST_F(HighscoreAchievementManagerTest, StartUpSignsInSilentlyReplaysTheQueueAndTellsTheCloudSave) {
    BootWithService([this](FakeGamesService& fake) {
        fake.keepsSession = true;
        Preferences::Get().SetBool(prefs::authBefore, true);
        Data().generalSaveData.highscoreSynchData = {
            {"highscoreBestGameScore", "410"}, {"highscoreBestCreatureScore", "33"}, {"highscoreBestScore", "57"}};
        Data().Save();
    });
    EXPECT_TRUE(service->account.has_value());
    EXPECT_TRUE(Log::Contains("SilentSignIn Succeeded"));
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(service->best["highscoreBestGameScore"], 410);
    EXPECT_EQ(service->best["highscoreBestCreatureScore"], 33);
    EXPECT_EQ(service->best["highscoreBestScore"], 57);
    EXPECT_TRUE(cloud->isInit);
    // The cloud had nothing: the first sign-in created the saved game.
    EXPECT_EQ(CloudProgress(), 0);
}

TEST_F(HighscoreAchievementManagerTest, AFailedReplayLeavesItsEntryAndAHigherScoreQueuedMeanwhileStays) {
    BootWithService([](FakeGamesService& fake) { fake.refusedBoards = {"highscoreBestCreatureScore"}; });
    games->SaveSyncData(200, T::highscoreBestGameScore);
    games->SaveSyncData(40, T::highscoreBestCreatureScore);
    service->account = AccountData{1, "ada"};
    games->SynchHighscores();
    // While the replay's 200 is on its way, a better game waits (its own submission fails).
    service->refusedBoards.insert("highscoreBestGameScore");
    games->SaveSyncData(250, T::highscoreBestGameScore);
    service->refusedBoards.erase("highscoreBestGameScore");
    Settle();
    EXPECT_EQ(Queued(T::highscoreBestGameScore), "250");
    EXPECT_EQ(Queued(T::highscoreBestCreatureScore), "40");
    EXPECT_TRUE(Log::Contains("Score Report failed! Code: busy Message: busy"));
    // The next replay sends what is left.
    service->refusedBoards.clear();
    games->SynchHighscores();
    Settle();
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(service->best["highscoreBestGameScore"], 250);
}

TEST_F(HighscoreAchievementManagerTest, SubmissionsWhileSignedOutShareOneSignInAndAreSentAfterIt) {
    BootWithService([](FakeGamesService& fake) {
        fake.passwords["ada"] = "correct horse";
        Preferences::Get().SetBool(prefs::authBefore, true);
    });
    // The silent sign-in found no session and opened the dialog; the player closes it.
    ASSERT_NE(Find(SignInMenuController::kPanelName), nullptr);
    Back();
    Settle();
    ASSERT_EQ(Find(SignInMenuController::kPanelName), nullptr);

    std::vector<ServiceCallback<AccountData>> asked;
    games->interactiveSignIn = [&asked](ServiceCallback<AccountData> done) { asked.push_back(std::move(done)); };
    games->SubmitScore(90, T::highscoreBestGameScore, false);
    games->SubmitScore(15, T::highscoreBestCreatureScore, false);
    games->SubmitScore(60, T::highscoreBestScore, false);
    Settle();
    ASSERT_EQ(asked.size(), 1u);
    service->SignIn("ada", "correct horse", [&asked](ServiceResult<AccountData> result) { asked[0](result); });
    Settle();
    EXPECT_EQ(service->submitted.size(), 3u);
    EXPECT_EQ(service->best["highscoreBestGameScore"], 90);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(HighscoreAchievementManagerTest, AFailedSubmissionWhileSignedInIsQueued) {
    BootWithService([](FakeGamesService& fake) { fake.reachable = false; });
    service->account = AccountData{1, "ada"};
    games->SubmitScore(77, T::highscoreBestGameScore, false);
    Settle();
    EXPECT_EQ(Queued(T::highscoreBestGameScore), "77");
}

// A player who closes the dialog while the service is still answering stays signed out, and
// the settings say so; the next sign-in is not hindered by the one given up.
TEST_F(HighscoreAchievementManagerTest, ClosingTheDialogWhileASignInIsOnItsWayLeavesThePlayerSignedOut) {
    BootWithService([](FakeGamesService& fake) { fake.passwords["ada"] = "correct horse"; });
    Tap("settingsButton");
    auto* settings = Find(SettingsMenuController::kPanelName)->GetComponent<SettingsMenuController>();
    ASSERT_NE(settings, nullptr);
    auto signInWithDialog = [&](bool closeAtOnce) {
        Tap("googlePlayButton");
        Node* panel = Find(SignInMenuController::kPanelName);
        ASSERT_NE(panel, nullptr);
        auto* dialog = panel->GetComponent<SignInMenuController>();
        dialog->nameInput->text = "ada";
        dialog->passwordInput->text = "correct horse";
        dialog->SignIn();
        // The service answers on a later frame: the dialog is closed before it does.
        if (closeAtOnce)
            dialog->Close();
        Settle();
        EXPECT_EQ(Find(SignInMenuController::kPanelName), nullptr);
    };

    signInWithDialog(true);
    EXPECT_FALSE(service->account.has_value());
    EXPECT_EQ(settings->googlePlayButtonText->drawable.text, Localization::Get("button.googleplay.login"));
    EXPECT_EQ(settings->accountText->drawable.text, "");
    EXPECT_EQ(Alerts(), 0);
    EXPECT_FALSE(Preferences::Get().GetBool(prefs::authBefore, false));

    signInWithDialog(false);
    ASSERT_TRUE(service->account.has_value());
    EXPECT_EQ(settings->googlePlayButtonText->drawable.text, Localization::Get("button.googleplay.logout"));
    EXPECT_EQ(settings->accountText->drawable.text, Localization::Get("account.signedInAs") + " ada");
}

TEST(SignInWaitText, CountsSecondsUnderTwoMinutesAndWholeMinutesRoundedUpFromThere) {
    const std::pair<int, const char*> cases[] = {{1, "1 s"},     {29, "29 s"},   {119, "119 s"},
                                                 {120, "2 min"}, {121, "3 min"}, {900, "15 min"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SignInMenuController::WaitText(seconds), text) << seconds;
}

// A locked account's refusal says how long the lock lasts, counts down while the dialog is
// open, and says when the player may try again, in the player's language.
TEST_F(HighscoreAchievementManagerTest, TheLockoutSaysHowLongItLastsAndCountsDown) {
    BootWithService([](FakeGamesService& fake) {
        fake.signInRefusal = ServiceError{429, "locked", "this account is locked for a while", 30};
    });
    SignInMenuController& dialog = SignInMenuController::Open([](ServiceResult<AccountData>) {});
    dialog.nameInput->text = "ada";
    dialog.passwordInput->text = "wrong horse";
    dialog.SignIn();
    ASSERT_TRUE(engine().RunUntil(
        [&] { return dialog.messageText->drawable.text != Localization::Get("account.signingIn"); }, 1000));
    const double refusedAt = engine().time().time;
    EXPECT_EQ(dialog.messageText->drawable.text, "Too many tries. Try again in 30 s.");
    engine().RunFor(10.5);
    EXPECT_EQ(dialog.messageText->drawable.text, "Too many tries. Try again in 20 s.");
    Localization::SetCurrentLanguage("German");
    engine().RunFrame();
    EXPECT_EQ(dialog.messageText->drawable.text, "Zu viele Versuche. Versuche es in 20 s wieder.");
    Localization::SetCurrentLanguage("English");
    engine().RunUntil([&] { return engine().time().time >= refusedAt + 30.1; }, 100000);
    EXPECT_EQ(dialog.messageText->drawable.text, "You can try again now.");

    // The address's limit counts in minutes.
    service->signInRefusal = ServiceError{429, "too_many_requests", "too many failures", 900};
    dialog.passwordInput->text = "wrong horse";
    dialog.SignIn();
    Settle(0);
    EXPECT_EQ(dialog.messageText->drawable.text, "Too many tries. Try again in 15 min.");
}

} // namespace
} // namespace tessmoor::test
