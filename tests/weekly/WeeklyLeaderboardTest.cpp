// Ranking a board for the lists, and the weekly entry made from the own daily entries.
#include "Form.h"
#include "weekly/WeeklyLeaderboard.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// Entry i gets userid "id<i>", so tests can point at an entry by its position, and its score is
// stored as text. The members left out of the braces, rank among them, keep their defaults, so
// ranks come from the scores alone unless a test fills rank in.
std::vector<WeeklyChallengeHighscoreData> Board(const std::vector<int>& scores) {
    std::vector<WeeklyChallengeHighscoreData> entries;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        entries.push_back({"id" + std::to_string(i), "name" + std::to_string(i), std::to_string(scores[i]),
                           "2024-1-8", "1", ""});
    }
    return entries;
}

std::vector<int> Ranks(const RankedList& list) {
    std::vector<int> ranks;
    for (const RankedLine& line : list.lines)
        ranks.push_back(line.rank);
    return ranks;
}

// Ranking is dense: after a tie the next rank is one higher, not moved on by the number of tied
// entries. The third case also shows sorting, since 80, 90, 100, 90 becomes 100, 90, 90, 80 and so
// ranks 1, 2, 2, 3.
TEST(RankEntries, EqualScoresShareARankAndTheNextScoreTakesTheNextNumber) {
    struct Case {
        std::vector<int> scores;
        std::vector<int> ranks;
    };
    const Case cases[] = {
        {{90, 90, 85}, {1, 1, 2}},
        {{100, 90, 90, 80}, {1, 2, 2, 3}},
        {{80, 90, 100, 90}, {1, 2, 2, 3}},
        {{5}, {1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The lines point at entries of the board instead of holding copies, so the board must
        // outlive the list made from it.
        const auto board = Board(c.scores);
        EXPECT_EQ(Ranks(RankEntries(board, "")), c.ranks);
    }
}

// Compared as text, "9" would come before "100" in descending order. The two tens stand at
// positions 1 and 3 of the board and must stay in that order, so the sort has to be stable.
TEST(RankEntries, ScoresAreNumbersAndTiesKeepDocumentOrder) {
    auto board = Board({9, 10, 100, 10});
    const RankedList list = RankEntries(board, "");
    EXPECT_EQ(list.lines[0].entry->score, "100");
    EXPECT_EQ(list.lines[1].entry->userid, "id1");
    EXPECT_EQ(list.lines[2].entry->userid, "id3");
    EXPECT_EQ(list.lines[3].entry->score, "9");
}

TEST(RankEntries, TheServicesRankStandsForEntriesBeyondTheDocument) {
    // The service sends the first entries and the player's own far below them: 500 entries of
    // scores 1000 down to 501, then the own one at rank 620 that the document alone cannot tell.
    std::vector<int> scores;
    for (int i = 0; i < 500; ++i)
        scores.push_back(1000 - i);
    // This is entry 500, hence the userid "id500" below.
    scores.push_back(381);
    auto board = Board(scores);
    for (std::size_t i = 0; i < board.size(); ++i)
        board[i].rank = std::to_string(i < 500 ? i + 1 : 620);
    const RankedList list = RankEntries(board, "id500");
    // The own entry lies far past the lines that are listed, so it is reached through ownLine and
    // not through lines.
    ASSERT_TRUE(list.ownLine);
    EXPECT_EQ(list.ownLine->rank, 620);
    EXPECT_EQ(list.lines[99].rank, 100);
    // Without a rank, or with one that is no rank, the document's order counts.
    for (const char* text : {"", "0", "-3", "7x"}) {
        board[500].rank = text;
        EXPECT_EQ(RankEntries(board, "id500").ownLine->rank, 501) << text;
    }
}

TEST(RankEntries, ShowsAHundredLinesAndTheOwnLineWhereverItStands) {
    std::vector<int> scores;
    for (int i = 0; i < 150; ++i)
        scores.push_back(1000 - i);
    auto board = Board(scores);
    // Entry 119 has the score 881 with 119 higher ones before it, which makes rank 120, twenty
    // places beyond the last listed line.
    const RankedList list = RankEntries(board, "id119");
    EXPECT_EQ(list.lines.size(), 100u);
    ASSERT_TRUE(list.ownLine);
    EXPECT_EQ(list.ownLine->rank, 120);
    EXPECT_EQ(RankText(list.ownLine->rank), "120.");

    // The last of several own entries, with its shared rank.
    board[149].userid = "id0";
    board[149].score = "1000";
    const RankedList shared = RankEntries(board, "id0");
    EXPECT_EQ(shared.ownLine->entry, &board[149]);
    EXPECT_EQ(shared.ownLine->rank, 1);
    EXPECT_FALSE(RankEntries(board, "nobody").ownLine);
}

// The sum is divided by six whatever number of days was played, and the fraction is dropped: (52 +
// 48) / 6 gives 16, and with the extra 7 it is 107 / 6, which gives 17. The 99 of the other player
// does not count.
TEST(WeeklyEntry, AverageOverSixDaysAndTheDayScoresMondayFirst) {
    WeeklyChallengeHighscore daily;
    auto add = [&](const char* user, const char* score, const char* day) {
        daily.weeklyChallengeHighscoreData.push_back({user, user, score, "2024-1-8", day, ""});
    };
    add("me", "52", "1");
    add("other", "99", "2");
    add("me", "48", "3");
    WeeklyEntry entry = MakeWeeklyEntry(daily, "me");
    EXPECT_EQ(entry.average, 16);
    EXPECT_EQ(entry.weeklyScores, "52,0,48,0,0,0");
    add("me", "7", "3");
    entry = MakeWeeklyEntry(daily, "me");
    EXPECT_EQ(entry.average, 17);
    // A second game on a day adds a part next to the first, so the text grows to seven parts and a
    // part's position no longer equals its weekday.
    EXPECT_EQ(entry.weeklyScores, "52,0,48,7,0,0,0");
    EXPECT_EQ(MakeWeeklyEntry(daily, "nobody").weeklyScores, "0,0,0,0,0,0");
    EXPECT_EQ(SplitWeeklyScores("52,0,48,0,0,0"), (std::vector<std::string>{"52", "0", "48", "0", "0", "0"}));
}

TEST(WeeklyEntry, ManyGamesOfADayStillMakeATextTheServiceTakes) {
    WeeklyChallengeHighscore daily;
    auto add = [&](const std::string& score, const char* day) {
        daily.weeklyChallengeHighscoreData.push_back({"me", "me", score, "2024-1-8", day, ""});
    };
    // Sixty Monday games of 10 and Wednesday's 1, 2 and 3: 63 scores and four days without
    // one make 67 parts, three more than the service takes. Wednesday keeps all three; Monday
    // gives up its last three.
    for (int i = 0; i < 60; ++i)
        add("10", "1");
    add("1", "3");
    add("2", "3");
    add("3", "3");
    const WeeklyEntry entry = MakeWeeklyEntry(daily, "me");
    // The average is taken over all 63 scores, 606 / 6 = 101, including the three Monday scores
    // that the text leaves out.
    EXPECT_EQ(entry.average, (600 + 6) / 6);
    const std::vector<std::string> parts = SplitWeeklyScores(entry.weeklyScores);
    ASSERT_EQ(parts.size(), 64u);
    EXPECT_EQ(std::count(parts.begin(), parts.end(), "10"), 57);
    // After Monday's 57 tens come the 0 of Tuesday, the three Wednesday scores and a 0 each for
    // Thursday to Saturday: 57 + 7 = 64 parts.
    EXPECT_EQ(std::vector<std::string>(parts.begin() + 57, parts.end()),
              (std::vector<std::string>{"0", "1", "2", "3", "0", "0", "0"}));
    EXPECT_TRUE(server::IsWeeklyScoresText(entry.weeklyScores));

    // Scores a broken board gives are kept within what the service takes.
    WeeklyChallengeHighscore absurd;
    absurd.weeklyChallengeHighscoreData = {{"me", "me", "99999999", "", "1", ""},
                                           {"me", "me", "-5", "", "2", ""},
                                           {"me", "me", "12abc", "", "3", ""}};
    const WeeklyEntry clamped = MakeWeeklyEntry(absurd, "me");
    // The first score is cut to 1000000, while the negative one and the one with trailing letters
    // become 0. The average uses these adjusted values, not the raw texts.
    EXPECT_EQ(clamped.weeklyScores, "1000000,0,0,0,0,0");
    EXPECT_EQ(clamped.average, 1000000 / 6);
    EXPECT_TRUE(server::IsWeeklyScoresText(clamped.weeklyScores));
}

TEST(WeeklyChallengeHighscore, ReadsStringOrNumberMembersAndRefusesOtherShapes) {
    // The two raw literals join into one document. The number 3 is stored as the text "3", the
    // unknown member is skipped, and a missing weeklyScores stays empty.
    const auto document = ParseWeeklyChallengeHighscore(
        R"({"weeklyChallengeHighscoreData":[{"userid":"a","username":"A","score":"12","weekdayIndex":3,"extra":1,)"
        R"("rank":"620","checked":"1"}]})");
    ASSERT_TRUE(document);
    ASSERT_EQ(document->weeklyChallengeHighscoreData.size(), 1u);
    EXPECT_EQ(document->weeklyChallengeHighscoreData[0].weekdayIndex, "3");
    EXPECT_EQ(document->weeklyChallengeHighscoreData[0].rank, "620");
    EXPECT_EQ(document->weeklyChallengeHighscoreData[0].checked, "1");
    EXPECT_EQ(document->weeklyChallengeHighscoreData[0].weeklyScores, "");
    // An object without the list is a valid, empty board, whereas a list of the wrong type or an
    // entry that is no object makes the whole parse fail.
    EXPECT_TRUE(ParseWeeklyChallengeHighscore("{}")->weeklyChallengeHighscoreData.empty());
    for (const char* bad : {"", "[]", "RESULT_OK", R"({"weeklyChallengeHighscoreData":{}})",
                            R"({"weeklyChallengeHighscoreData":[1]})"}) {
        EXPECT_FALSE(ParseWeeklyChallengeHighscore(bad)) << bad;
    }
}

} // namespace
} // namespace tessmoor
