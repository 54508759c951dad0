// The week check, the uploads and downloads of the weekly challenge against the web service
// on a loopback port, and their failures with the log lines they leave.
#include "WebServiceFixture.h"

#include <algorithm>

namespace tessmoor {
namespace {

using server::test::CannedAnswer;
using server::test::CannedHttpServer;

// The test expects the same Monday for each case, 8 January, so a day outside 8 to 14 would need
// an expected Monday of its own.
struct WeekdayCase {
    int day; // of January 2024; the 8th is a Monday
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // characters that gtest takes there, such as letters and digits.
    const char* name;
};

// gtest builds the fixture anew for each case, so each weekday gets its own engine, service and
// manager, and the week is generated afresh rather than found from the day before.
class WeekCheckOnEachDay : public WebServiceFixture, public ::testing::WithParamInterface<WeekdayCase> {};

// Monday itself must count back zero days and Sunday six: the 14th still belongs to the 8th, not
// to the 15th.
TEST_P(WeekCheckOnEachDay, FindsTheMondayThatBeganTheWeek) {
    // At 23:00 an error of one hour forward would already move the date to the next day, and on
    // Sunday to the next week.
    SetServiceTime(2024, 1, GetParam().day, 23);
    // MakeManager hands over the utility before the first frame, so this frame starts the check by
    // itself; the single check line below shows that it ran once.
    WeeklyChallengeManager& weekly = MakeManager();
    ASSERT_TRUE(engine.RunUntil([&] { return weekly.firstCheckDone; }, 2000000));
    EXPECT_TRUE(weekly.isInit);
    EXPECT_EQ(weekly.CurrentMonday(), (CalendarDate{2024, 1, 8}));
    EXPECT_EQ(utility->currentDate.day, GetParam().day);
    EXPECT_EQ(utility->currentDate.hour, 23);
    EXPECT_EQ(LogCount("Check weekly Challenge..."), 1);
    EXPECT_EQ(LogCount("Weekly Challenge for 2024-01-08"), 1);
    EXPECT_EQ(weekly.CardPools().size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Weekdays, WeekCheckOnEachDay,
                         ::testing::Values(WeekdayCase{8, "Monday"}, WeekdayCase{9, "Tuesday"},
                                           WeekdayCase{10, "Wednesday"}, WeekdayCase{11, "Thursday"},
                                           WeekdayCase{12, "Friday"}, WeekdayCase{13, "Saturday"},
                                           WeekdayCase{14, "Sunday"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three checks run on one manager: Saturday the 13th generates the week, Sunday the 14th finds the
// same Monday, and the 15th replaces the week and sets the chosen day from 6 back to 0.
TEST_F(WebServiceFixture, ANewWeekIsGeneratedOnlyWhenTheMondayChanges) {
    SetServiceTime(2024, 1, 13);
    WeeklyChallengeManager& weekly = MakeManager();
    ASSERT_TRUE(engine.RunUntil([&] { return weekly.firstCheckDone; }, 2000000));
    weekly.ChooseDay(6);

    // Back from the background on Sunday: the same week, nothing generated.
    SetServiceTime(2024, 1, 14);
    // Leaving the pause is what starts the second check; the test does not call it.
    engine.SetPaused(true);
    engine.SetPaused(false);
    // firstCheckDone is already true from the first check and cannot be waited for again. The
    // second check line shows that the new check has begun, and the sequence count of zero that it
    // has ended.
    ASSERT_TRUE(engine.RunUntil(
        [&] { return LogCount("Check weekly Challenge...") == 2 && !weekly.RunningSequenceCount(); },
        2000000));
    EXPECT_EQ(LogCount("Weekly Challenge for 2024-01-08"), 1);
    EXPECT_EQ(weekly.WeekdayIndex(), 6);

    // Back on Monday: a new week, with no day played yet.
    SetServiceTime(2024, 1, 15);
    // Run waits for the sequence itself, so the results can be read straight after it.
    Run(weekly.CoCheckWeeklyChallengeGeneration(false));
    EXPECT_EQ(weekly.CurrentMonday(), (CalendarDate{2024, 1, 15}));
    EXPECT_EQ(weekly.WeekdayIndex(), 0);
    EXPECT_EQ(LogCount("Weekly Challenge for 2024-01-15"), 1);
}

TEST_F(WebServiceFixture, TheServiceTimeIsUtcAndTheWeekFollowsTheLocalDate) {
    // In a POSIX zone string the sign is reversed: JST-9 lies nine hours east of UTC. The zone
    // must be set before the check converts the time, and this scope ends before the fixture's
    // own, which puts back the zone from before the test.
    const TimeZoneScope tokyo("JST-9");
    // Sunday 7 January 20:00 UTC is Monday 8 January 05:00 in Tokyo.
    SetServiceTime(2024, 1, 7, 20);
    WeeklyChallengeManager& weekly = MakeManager();
    ASSERT_TRUE(engine.RunUntil([&] { return weekly.firstCheckDone; }, 2000000));
    EXPECT_EQ(utility->currentDate.Date(), (CalendarDate{2024, 1, 8}));
    EXPECT_EQ(utility->currentDate.hour, 5);
    EXPECT_EQ(utility->currentDate.weekday, 1);
    EXPECT_EQ(utility->currentDate.utcOffsetSeconds, 9 * 3600);
    // Taken as UTC, the date would be Sunday the 7th and the week that of 1 January.
    EXPECT_EQ(weekly.CurrentMonday(), (CalendarDate{2024, 1, 8}));
}

TEST_F(WebServiceFixture, WithoutTheServiceTheWeekStaysUnknown) {
    // Nothing is expected to listen on port 1, so the connection is refused. The address has to be
    // set before MakeManager, whose first frame starts the check.
    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    WeeklyChallengeManager& weekly = MakeManager();
    // The first check counts as done even when it fails, so code waiting for it does not hang
    // without a service; isInit tells whether there is a week.
    ASSERT_TRUE(engine.RunUntil([&] { return weekly.firstCheckDone; }, 2000000));
    EXPECT_FALSE(weekly.isInit);
    EXPECT_FALSE(weekly.weeklyChallengeData().wasGenerated);
    EXPECT_FALSE(utility->requestingDatehasSucceeded);
    EXPECT_FALSE(utility->hasInternetConnection);
    EXPECT_FALSE(utility->isRequestingDate);
    EXPECT_EQ(LogCount("internet error"), 1);
}

// The service's time is exactly fourteen digits, day, month, year, hour, minute and second:
// 08012024120000 is 8 January 2024, 12:00:00. Anything else leaves the date request failed and no
// week generated.
TEST_F(WebServiceFixture, TimeAnswersThatFailAreReportedWithTheirLines) {
    struct Case {
        CannedAnswer time;
        const char* line;
    };
    // The first body is a well-formed time, so only the status 500 can fail it. The others come
    // with status 200 and fail on their text: empty, a prefix, thirteen digits, fifteen digits, a
    // trailing newline, day 32, month 13 and hour 25.
    const Case cases[] = {
        {{500, "23122026055551", ""}, "server request error"},
        {{200, "", ""}, "server time text error"},
        {{200, "Time: 08012024120000", ""}, "server time text error"},
        {{200, "0801202412000", ""}, "server time text error"},
        {{200, "080120241200000", ""}, "server time text error"},
        {{200, "08012024120000\n", ""}, "server time text error"},
        {{200, "32012024120000", ""}, "server time text error"},
        {{200, "08132024120000", ""}, "server time text error"},
        {{200, "08012024250000", ""}, "server time text error"},
    };
    // The utility is set only after the first frame, so no check starts by itself and the loop
    // runs each one.
    MakeManager(false);
    for (const Case& c : cases) {
        CannedHttpServer canned({{"/health", {200, "OK", ""}}, {"/time.php", c.time}});
        InternetUtility::SetBaseAddress(canned.BaseUrl());
        // Cleared for each case, since several cases share one line and the count below must be
        // this case's alone.
        Log::Clear();
        Run(manager->CoCheckWeeklyChallengeGeneration(true));
        EXPECT_EQ(LogCount(c.line), 1) << c.time.body;
        EXPECT_FALSE(utility->requestingDatehasSucceeded) << c.time.body;
        EXPECT_FALSE(manager->weeklyChallengeData().wasGenerated) << c.time.body;
        EXPECT_TRUE(manager->firstCheckDone);
    }
}

TEST_F(WebServiceFixture, PlayerIdRequestKeepsTheIdWithoutWhiteSpaceAndItsSecret) {
    MakeManager(false);
    utility->RequestUserID();
    ASSERT_TRUE(engine.RunUntil([&] { return !utility->requestingUserID; }, 2000000));
    EXPECT_TRUE(utility->requestingUserIDhasSucceeded);
    PlayerIdentity& player = PlayerIdentity::Current();
    EXPECT_EQ(player.userID().size(), 32u);
    EXPECT_EQ(player.userSecret().size(), 64u);
    // The cast relies on the fixture's Install(nullptr), which leaves an in-memory identity in
    // place. One save for both values means that the id and its secret are stored together.
    EXPECT_EQ(static_cast<InMemoryPlayerIdentity&>(player).saveCount, 1);

    // The id comes in the body and loses the space before it and the line end after it; the secret
    // comes in a header of the same answer.
    CannedHttpServer canned({{"/health", {200, "OK", ""}},
                             {"/id/getID.php", {200, " abc123\r\n", "X-Player-Secret: s3cret\r\n"}}});
    InternetUtility::SetBaseAddress(canned.BaseUrl());
    utility->RequestUserID();
    ASSERT_TRUE(engine.RunUntil([&] { return !utility->requestingUserID; }, 2000000));
    EXPECT_EQ(player.userID(), "abc123");
    EXPECT_EQ(player.userSecret(), "s3cret");
}

// A bad status, a refused connection and an unusable id with status 200 all end the request, clear
// its success flag and leave the id "old" in place.
TEST_F(WebServiceFixture, PlayerIdRequestFailuresKeepTheOldId) {
    MakeManager(false);
    PlayerIdentity::Current().SetUserID("old");
    CannedHttpServer canned({{"/health", {200, "OK", ""}}, {"/id/getID.php", {503, "busy", ""}}});
    InternetUtility::SetBaseAddress(canned.BaseUrl());
    utility->RequestUserID();
    ASSERT_TRUE(engine.RunUntil([&] { return !utility->requestingUserID; }, 2000000));
    EXPECT_FALSE(utility->requestingUserIDhasSucceeded);
    EXPECT_EQ(LogCount("user ID request error"), 1);

    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    utility->RequestUserID();
    ASSERT_TRUE(engine.RunUntil([&] { return !utility->requestingUserID; }, 2000000));
    EXPECT_FALSE(utility->requestingUserIDhasSucceeded);
    EXPECT_EQ(LogCount("internet error"), 1);
    EXPECT_EQ(PlayerIdentity::Current().userID(), "old");

    // An id the service would not take back in an upload, or too long for the default name.
    for (const std::string& id : {std::string(protocol::maxUserIdLength + 1, 'a'), std::string("ab/c"),
                                  std::string("\r\n")}) {
        CannedHttpServer odd({{"/health", {200, "OK", ""}},
                              {"/id/getID.php", {200, id, "X-Player-Secret: s3cret\r\n"}}});
        InternetUtility::SetBaseAddress(odd.BaseUrl());
        utility->RequestUserID();
        ASSERT_TRUE(engine.RunUntil([&] { return !utility->requestingUserID; }, 2000000));
        EXPECT_FALSE(utility->requestingUserIDhasSucceeded) << id;
        EXPECT_EQ(PlayerIdentity::Current().userID(), "old");
    }
}

TEST_F(WebServiceFixture, DailyScoresTieAndRankThroughTheService) {
    MakeManager(false);
    // No week check has run here, so the test sets the Monday and the day that the uploads are
    // filed under; day 3 is Wednesday.
    manager->weeklyChallengeData().currentMonday = AtMidnight({2024, 1, 8});
    manager->weeklyChallengeData().weekdayIndex = 3;
    for (const auto& [name, score] :
         std::vector<std::pair<std::string, int>>{{"Ann", 90}, {"Ben", 85}, {"Cid", 90}}) {
        // Each sign-up replaces the current identity, so the three scores belong to three players
        // and Cid, the last, is the own player below.
        SignUp(name);
        Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(score));
        EXPECT_TRUE(manager->lastUploadDone);
    }
    EXPECT_EQ(LogCount("RESULT: RESULT_OK"), 3);
    EXPECT_EQ(LogCount("upload done"), 3);

    // The month and day carry no leading zeros here, unlike in the log line of a generated week.
    Run(manager->CoGetWeeklyChallengeDailyLeaderboard("2024-1-8"));
    ASSERT_TRUE(manager->weeklyChallengeHighscore);
    const auto day = EntriesOfWeekday(*manager->weeklyChallengeHighscore, 3);
    const RankedList list = RankEntries(day, PlayerIdentity::Current().userID());
    ASSERT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[0].entry->username, "Ann");
    EXPECT_EQ(list.lines[1].entry->username, "Cid");
    EXPECT_EQ(list.lines[2].entry->username, "Ben");
    EXPECT_EQ(list.lines[0].rank, 1);
    EXPECT_EQ(list.lines[1].rank, 1);
    // Equal scores share a rank and the next score takes the following one: 90, 90, 85 rank 1, 1,
    // 2, not 1, 1, 3.
    EXPECT_EQ(list.lines[2].rank, 2);
    ASSERT_TRUE(list.ownLine);
    EXPECT_EQ(list.ownLine->entry->username, "Cid");
    EXPECT_TRUE(EntriesOfWeekday(*manager->weeklyChallengeHighscore, 2).empty());
    // LogCount compares whole lines; this line goes on with the downloaded JSON, so only its
    // beginning is matched.
    EXPECT_TRUE(std::any_of(Log::Lines().begin(), Log::Lines().end(), [](const std::string& line) {
        return line.rfind("Highscore recived: {\"weeklyChallengeHighscoreData\":[", 0) == 0;
    }));
}

TEST_F(WebServiceFixture, TheWeeklyEntryIsTheOwnSumOverSixAndTheDayScores) {
    MakeManager(false);
    manager->weeklyChallengeData().currentMonday = AtMidnight({2024, 1, 8});
    SignUp("Other");
    manager->weeklyChallengeData().weekdayIndex = 1;
    // Another player's score on the same board: if it were counted in, the result below would be
    // 651 / 6 = 108 instead of 25.
    Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(500));
    SignUp("Me");
    // Monday 52, Wednesday 48 twice, Saturday 3: four games on three days.
    for (const auto& [day, score] : std::vector<std::pair<int, int>>{{1, 52}, {3, 48}, {3, 48}, {6, 3}}) {
        manager->weeklyChallengeData().weekdayIndex = day;
        Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(score));
    }
    // No average of these scores is negative, so -1 would show that the callback never ran.
    int64_t submitted = -1;
    manager->submitWeeklyScore = [&](int64_t average) { submitted = average; };
    // Drops the lines of the five daily uploads, so that the one "upload done" below is the weekly
    // upload's.
    Log::Clear();
    Run(manager->CoUpdateWeeklyChallengeLeaderboard());
    EXPECT_TRUE(manager->lastUploadDone);
    // 151 / 6 is 25 in whole numbers. The divisor stays six although there were four games on
    // three days.
    EXPECT_EQ(submitted, (52 + 48 + 48 + 3) / 6);
    EXPECT_EQ(LogCount("upload done"), 1);

    Run(manager->CoGetWeeklyChallengeLeaderboard("2024-1-8"));
    ASSERT_TRUE(manager->weeklyChallengeHighscore);
    const auto& entries = manager->weeklyChallengeHighscore->weeklyChallengeHighscoreData;
    // The other player sent only a daily score, and that alone makes no weekly entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].username, "Me");
    EXPECT_EQ(entries[0].score, "25");
    // Days run from Monday to Saturday: a day without a game gives one 0, and a day with several
    // games lists each, so Wednesday's two make seven values out of six days.
    EXPECT_EQ(entries[0].weeklyScores, "52,0,48,48,0,0,3");
    // Counts only the bare line of the weekly download; the daily download's line carries the JSON
    // after it and does not match.
    EXPECT_EQ(LogCount("Highscore recived"), 1);
}

// All seventy games must reach the sum: 70 * 12 = 840, and 840 / 6 = 140. If only sixty were
// counted, the score would be 120.
TEST_F(WebServiceFixture, APlayerWithManyGamesOfADayStillPostsTheWeeklyEntry) {
    MakeManager(false);
    manager->weeklyChallengeData().currentMonday = AtMidnight({2024, 1, 8});
    SignUp("Busy");
    manager->weeklyChallengeData().weekdayIndex = 2;
    for (int game = 0; game < 70; ++game) {
        Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(12));
    }
    Run(manager->CoUpdateWeeklyChallengeLeaderboard());
    EXPECT_TRUE(manager->lastUploadDone) << Log::Lines().back();
    Run(manager->CoGetWeeklyChallengeLeaderboard("2024-1-8"));
    ASSERT_TRUE(manager->weeklyChallengeHighscore);
    ASSERT_EQ(manager->weeklyChallengeHighscore->weeklyChallengeHighscoreData.size(), 1u);
    EXPECT_EQ(manager->weeklyChallengeHighscore->weeklyChallengeHighscoreData[0].score, "140");
}

TEST_F(WebServiceFixture, DownloadAndUploadFailuresLeaveNothingBehind) {
    MakeManager(false);
    manager->weeklyChallengeData().currentMonday = AtMidnight({2024, 1, 8});
    manager->weeklyChallengeData().weekdayIndex = 2;
    SignUp("Me");

    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    // Filled beforehand, so that the empty value afterwards proves that a failed download clears
    // an older board.
    manager->weeklyChallengeHighscore = WeeklyChallengeHighscore{};
    Run(manager->CoGetWeeklyChallengeDailyLeaderboard("2024-1-8"));
    EXPECT_FALSE(manager->weeklyChallengeHighscore);
    EXPECT_EQ(LogCount("no internet"), 1);
    Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(10));
    EXPECT_FALSE(manager->lastUploadDone);
    // A RESULT line is written only from an answer of the service, and here there was none.
    EXPECT_FALSE(Log::Contains("RESULT: "));

    const std::string daily = "/Tessmoor/WeeklyChallenge/GetWeeklyChallengeDailyLeaderboard.php";
    const std::string upload =
        "/Tessmoor/WeeklyChallenge/UpdateWeeklyChallengeDailyLeaderboardWithCallback.php";
    {
        // The upload is answered with status 200 but the body FAILED, so the body, not the status,
        // must decide whether it is done.
        CannedHttpServer canned(
            {{"/health", {200, "OK", ""}}, {daily, {500, "oops", ""}}, {upload, {200, "FAILED", ""}}});
        InternetUtility::SetBaseAddress(canned.BaseUrl());
        Run(manager->CoGetWeeklyChallengeDailyLeaderboard("2024-1-8"));
        EXPECT_FALSE(manager->weeklyChallengeHighscore);
        EXPECT_EQ(LogCount("upload error"), 1);
        // Without a daily board the weekly upload sends nothing.
        Run(manager->CoUpdateWeeklyChallengeLeaderboard());
        EXPECT_FALSE(manager->lastUploadDone);
        // The weekly upload first downloads the daily board to add up the scores; that download
        // fails and adds the second line.
        EXPECT_EQ(LogCount("upload error"), 2);
        Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(10));
        EXPECT_FALSE(manager->lastUploadDone);
        EXPECT_EQ(LogCount("RESULT: FAILED"), 1);
        EXPECT_EQ(LogCount("upload done"), 0);
    }
    {
        // Status 200 with a body that does not parse must give no board either.
        CannedHttpServer canned({{"/health", {200, "OK", ""}}, {daily, {200, "<html>not json", ""}}});
        InternetUtility::SetBaseAddress(canned.BaseUrl());
        Run(manager->CoGetWeeklyChallengeDailyLeaderboard("2024-1-8"));
        EXPECT_FALSE(manager->weeklyChallengeHighscore);
    }
    // An upload refused by the real service (a wrong secret) is not done either.
    InternetUtility::SetBaseAddress(service->Url(""));
    // Only the secret changes; the id is still one that the service gave out.
    PlayerIdentity::Current().SetUserSecret("not-mine");
    Run(manager->CoUpdateWeeklyChallengeDailyLeaderboard(10));
    EXPECT_FALSE(manager->lastUploadDone);
    // Read from the store itself: the earlier uploads never reached this service, and the refused
    // one wrote no entry.
    EXPECT_EQ(storage.store->Counts().dailyEntries, 0);
}

} // namespace
} // namespace tessmoor
