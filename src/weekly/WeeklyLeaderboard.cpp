#include "weekly/WeeklyLeaderboard.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace tessmoor {

namespace {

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

} // namespace

std::optional<WeeklyChallengeHighscore> ParseWeeklyChallengeHighscore(std::string_view text) {
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    WeeklyChallengeHighscore highscore;
    const auto list = document.find("weeklyChallengeHighscoreData");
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
        highscore.weeklyChallengeHighscoreData.push_back(
            {MemberText(item, "userid"), MemberText(item, "username"), MemberText(item, "score"),
             MemberText(item, "date"), MemberText(item, "weekdayIndex"), MemberText(item, "weeklyScores")});
    }
    return highscore;
}

int64_t ScoreOf(const WeeklyChallengeHighscoreData& entry) {
    int64_t score = 0;
    const std::string& text = entry.score;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), score);
    return ec == std::errc() && end == text.data() + text.size() ? score : 0;
}

RankedList RankEntries(const std::vector<WeeklyChallengeHighscoreData>& entries, const std::string& userID,
                       std::size_t maxLines) {
    std::vector<const WeeklyChallengeHighscoreData*> order;
    for (const auto& entry : entries) {
        order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return ScoreOf(*a) > ScoreOf(*b); });
    RankedList list;
    int rank = 1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && ScoreOf(*order[i]) != ScoreOf(*order[i - 1])) {
            ++rank;
        }
        const RankedLine line{rank, order[i]};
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
    const std::string day = std::to_string(weekday);
    std::copy_if(document.weeklyChallengeHighscoreData.begin(), document.weeklyChallengeHighscoreData.end(),
                 std::back_inserter(entries), [&](const auto& entry) { return entry.weekdayIndex == day; });
    return entries;
}

WeeklyEntry MakeWeeklyEntry(const WeeklyChallengeHighscore& dailyDocument, const std::string& userID) {
    std::vector<const WeeklyChallengeHighscoreData*> own;
    for (const auto& entry : dailyDocument.weeklyChallengeHighscoreData) {
        if (entry.userid == userID) {
            own.push_back(&entry);
        }
    }
    WeeklyEntry weekly;
    int64_t sum = 0;
    for (const auto* entry : own) {
        sum += ScoreOf(*entry);
    }
    weekly.average = sum / 6;
    for (int day = 1; day <= 6; ++day) {
        bool any = false;
        for (const auto* entry : own) {
            if (entry->weekdayIndex == std::to_string(day)) {
                weekly.weeklyScores += entry->score + ",";
                any = true;
            }
        }
        if (!any) {
            weekly.weeklyScores += "0,";
        }
    }
    weekly.weeklyScores.pop_back();
    return weekly;
}

std::string RankText(int rank) {
    return std::to_string(rank) + ".";
}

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
