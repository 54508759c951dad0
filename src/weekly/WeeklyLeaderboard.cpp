/*
 * Reads the service's JSON into entries of plain text, then ranks them, picks out one weekday, or
 * condenses a player's days into the weekly entry. Fields stay text until a number is needed, so
 * an unreadable score or rank affects only its own entry and does not fail the document. No state
 * is kept between calls. RankEntries returns pointers into the caller's vector, which therefore
 * has to outlive the result and stay unmodified while it is used.
 */
#include "weekly/WeeklyLeaderboard.h"

#include "protocol/DayTicket.h"
#include "protocol/WeeklyLimits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

namespace tessmoor {

namespace {

// The number 85 and the string "85" give the same text. A null, a boolean, a fraction or a nested
// value counts as missing and gives an empty text.
std::string MemberText(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) {
        return {};
    }
    if (it->is_string()) {
        return it->get<std::string>();
    }
    if (it->is_number_integer()) {
        return std::to_string(it->get<int64_t>());
    }
    return {};
}

// The service's rank of an entry: a whole number from 1 up, else nothing.
std::optional<int> ServiceRankOf(const WeeklyChallengeHighscoreData& entry) {
    int rank = 0;
    const std::string& text = entry.rank;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rank);
    // The whole text has to be the number: from_chars stops at the first character it cannot use,
    // so "12a" parses as 12 but ends early and is refused, as are "0" and "-3".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || rank < 1)
        return std::nullopt;
    return rank;
}

} // namespace

std::optional<WeeklyChallengeHighscore> ParseWeeklyChallengeHighscore(std::string_view text) {
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // tested next.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    WeeklyChallengeHighscore highscore;
    const auto list = document.find("weeklyChallengeHighscoreData");
    // A missing or null list is a valid board without entries, which callers can tell from the
    // empty optional of a malformed document.
    if (list == document.end() || list->is_null()) {
        return highscore;
    }
    if (!list->is_array()) {
        return std::nullopt;
    }
    for (const nlohmann::json& item : *list) {
        if (!item.is_object()) {
            return std::nullopt;
        }
        // The values follow the declaration order of the struct's fields. As all of them are
        // strings, a changed order would still compile and put texts in the wrong fields.
        highscore.weeklyChallengeHighscoreData.push_back(
            {MemberText(item, "userid"), MemberText(item, "username"), MemberText(item, "score"),
             MemberText(item, "date"), MemberText(item, "weekdayIndex"), MemberText(item, "weeklyScores"),
             MemberText(item, "rank"), MemberText(item, protocol::checkedMember)});
    }
    return highscore;
}

int64_t ScoreOf(const WeeklyChallengeHighscoreData& entry) {
    int64_t score = 0;
    const std::string& text = entry.score;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), score);
    // A leading plus sign, a space, trailing characters or a number beyond 64 bits all give 0; a
    // negative number is returned as it is.
    return ec == std::errc() && end == text.data() + text.size() ? score : 0;
}

RankedList RankEntries(const std::vector<WeeklyChallengeHighscoreData>& entries, const std::string& userID,
                       std::size_t maxLines) {
    // Pointers are sorted, not entries, so the caller's vector keeps its order and the lines can
    // refer to it.
    std::vector<const WeeklyChallengeHighscoreData*> order;
    for (const auto& entry : entries) {
        order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return ScoreOf(*a) > ScoreOf(*b); });
    RankedList list;
    int rank = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The local count goes up only when the score differs from the one before, and it keeps
        // running under entries that carry a service rank.
        if (i > 0 && ScoreOf(*order[i]) != ScoreOf(*order[i - 1])) {
            ++rank;
        }
        const RankedLine line{ServiceRankOf(*order[i]).value_or(rank), order[i]};
        // The loop goes on past maxLines, since the player's own entry may stand further down.
        if (i < maxLines) {
            list.lines.push_back(line);
        }
        if (!userID.empty() && order[i]->userid == userID) {
            list.ownLine = line;
        }
    }
    return list;
}

std::vector<WeeklyChallengeHighscoreData> EntriesOfWeekday(const WeeklyChallengeHighscore& document,
                                                           int weekday) {
    std::vector<WeeklyChallengeHighscoreData> entries;
    // Weekdays are compared as text, so an entry with "01" does not belong to weekday 1.
    const std::string day = std::to_string(weekday);
    std::copy_if(document.weeklyChallengeHighscoreData.begin(), document.weeklyChallengeHighscoreData.end(),
                 std::back_inserter(entries), [&](const auto& entry) { return entry.weekdayIndex == day; });
    return entries;
}

// With own scores 100 and 50 on Monday and 30 on Wednesday, the sum 180 gives an average of 30
// and, if the limit allows seven parts, the text "100,50,0,30,0,0,0".
WeeklyEntry MakeWeeklyEntry(const WeeklyChallengeHighscore& dailyDocument, const std::string& userID) {
    // Each own score, kept within what the service takes, by weekday in document order.
    std::array<std::vector<int64_t>, 6> days;
    int64_t sum = 0;
    for (const auto& entry : dailyDocument.weeklyChallengeHighscoreData) {
        if (entry.userid != userID) {
            continue;
        }
        const int64_t score = std::clamp<int64_t>(ScoreOf(entry), 0, protocol::maxScore);
        // The sum takes in own scores that later find no place in the text, so the average can
        // cover more than the text lists.
        sum += score;
        for (int day = 1; day <= 6; ++day) {
            if (entry.weekdayIndex == std::to_string(day)) {
                days[static_cast<std::size_t>(day - 1)].push_back(score);
            }
        }
    }
    // Every day has one place; the places left are shared out one at a time, Monday first,
    // among the days that have more scores, until the text has as many parts as the service
    // takes.
    std::array<std::size_t, 6> places{1, 1, 1, 1, 1, 1};
    int left = protocol::weeklyScoresMaxParts - 6;
    // Ends when the places run out or a whole round gives none. With a limit of 8 parts, 2 places
    // are left: if Monday has three scores and Tuesday two, each gets one more and Monday's third
    // score is dropped.
    for (bool gave = true; gave && left > 0;) {
        gave = false;
        for (std::size_t d = 0; d < 6 && left > 0; ++d) {
            if (days[d].size() > places[d]) {
                ++places[d];
                --left;
                gave = true;
            }
        }
    }
    WeeklyEntry weekly;
    weekly.average = sum / 6;
    for (std::size_t d = 0; d < 6; ++d) {
        if (days[d].empty()) {
            weekly.weeklyScores += "0,";
        }
        for (std::size_t i = 0; i < days[d].size() && i < places[d]; ++i) {
            weekly.weeklyScores += std::to_string(days[d][i]) + ",";
        }
    }
    // Each of the six days has written at least one part, so there is always a final comma to
    // remove.
    weekly.weeklyScores.pop_back();
    return weekly;
}

std::string RankText(int rank) {
    return std::to_string(rank) + ".";
}

// Empty fields are kept: "5,,7" gives three parts, an empty text gives one empty part, and the
// number of parts is not limited to six.
std::vector<std::string> SplitWeeklyScores(std::string_view weeklyScores) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = weeklyScores.find(',', start);
        parts.emplace_back(
            weeklyScores.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts;
}

} // namespace tessmoor
