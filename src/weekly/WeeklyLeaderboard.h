#pragma once
// The weekly leaderboard documents the web service sends, how a set of entries is ranked
// for the lists, and the player's weekly entry made from the own daily entries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

// One entry; every field is text as the service sends it.
struct WeeklyChallengeHighscoreData {
    std::string userid;
    std::string username;
    std::string score;
    std::string date;
    std::string weekdayIndex;
    std::string weeklyScores;
    // The entry's rank on its board as the service counts it over the whole board, so that an
    // own line beyond the entries sent still reads its true rank; empty from a service that
    // does not send it.
    std::string rank = {};
    // "1" when the service played the game again and reached the score, "0" when it took the
    // score unchecked; empty from a service that does not tell.
    std::string checked = {};
};

struct WeeklyChallengeHighscore {
    std::vector<WeeklyChallengeHighscoreData> weeklyChallengeHighscoreData;
};

// Nothing when the text is not a JSON object whose "weeklyChallengeHighscoreData", if
// present, is a list of objects. Members may be strings or numbers; missing ones are empty.
std::optional<WeeklyChallengeHighscore> ParseWeeklyChallengeHighscore(std::string_view text);
// A score text read as an integer; text that is no integer counts 0.
int64_t ScoreOf(const WeeklyChallengeHighscoreData& entry);

struct RankedLine {
    int rank = 0;
    const WeeklyChallengeHighscoreData* entry = nullptr;
};

struct RankedList {
    // The first `maxLines` of the ordered entries.
    std::vector<RankedLine> lines;
    // The last of the player's own entries in the ordered list, wherever it stands.
    std::optional<RankedLine> ownLine;
};

inline constexpr std::size_t rankedListLines = 100;

// Highest score first, equal scores in document order. A line's rank is the service's rank
// of the entry when the document gives one; otherwise equal scores share a rank and the next
// lower score takes the next number (90, 90, 85 give 1, 1, 2). The lines point into `entries`.
RankedList RankEntries(const std::vector<WeeklyChallengeHighscoreData>& entries, const std::string& userID,
                       std::size_t maxLines = rankedListLines);
// The daily entries of weekday d ("1" to "6").
std::vector<WeeklyChallengeHighscoreData> EntriesOfWeekday(const WeeklyChallengeHighscore& document,
                                                           int weekday);

// The player's weekly entry from a daily document: the sum of the own scores divided by six
// (remainder dropped, however many days were played) and, Monday first, each day's own
// scores followed by "," or "0," for a day without one, the last "," removed. Scores are
// kept within 0 to the service's greatest score, and a player with more own entries than
// the service takes in one text sends each day's first ones (see protocol/WeeklyLimits.h).
struct WeeklyEntry {
    int64_t average = 0;
    std::string weeklyScores;
};
WeeklyEntry MakeWeeklyEntry(const WeeklyChallengeHighscore& dailyDocument, const std::string& userID);

// The row text of a line: the rank followed by ".".
std::string RankText(int rank);
// The six day fields of an end-of-week line, split from weeklyScores at ",".
std::vector<std::string> SplitWeeklyScores(std::string_view weeklyScores);

} // namespace tessmoor
