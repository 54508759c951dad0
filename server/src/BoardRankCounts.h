#pragma once
// How a board counts the scores above a score without reading them: besides each score, the
// board keeps how many hold each score (level 0) and each range of 64, 64^2, 64^3 and 64^4
// scores (levels 1 to 4; a range at level L is `score >> 6L`). The scores above `s` are then
// the sum of at most 63 counts on each level: the ranges beside s's own range, above it, within
// the range one level up. Scores reach 1,000,000,000 < 2^30, so level 4 spans the whole board.
// A better score moves one holder from the old score's ranges to the new one's.
#include "protocol/AccountLimits.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace tessmoor::server {

inline constexpr int rankLevels = 5;
inline constexpr int rankShift = 6;
static_assert((protocol::maxBoardScore >> (rankShift * (rankLevels - 1))) < (1 << rankShift),
              "the top level spans every score");

// The range of `score` at each level.
inline std::array<int64_t, rankLevels> RankBuckets(int64_t score) {
    std::array<int64_t, rankLevels> buckets{};
    for (int level = 0; level < rankLevels; ++level) {
        buckets[static_cast<std::size_t>(level)] = score >> (rankShift * level);
    }
    return buckets;
}

// The ranges to sum at each level for the scores above `score`: first and last, both included.
inline std::array<std::pair<int64_t, int64_t>, rankLevels> RangesAbove(int64_t score) {
    std::array<std::pair<int64_t, int64_t>, rankLevels> ranges{};
    for (int level = 0; level < rankLevels; ++level) {
        const int64_t bucket = score >> (rankShift * level);
        ranges[static_cast<std::size_t>(level)] = {bucket + 1, bucket | ((int64_t{1} << rankShift) - 1)};
    }
    return ranges;
}

// The changes of the counts when a holder's best goes from `old` (none when absent) to `now`,
// keyed and so ordered by (level, range): writers that change counts in this order never wait
// for each other in a circle.
inline std::map<std::pair<int, int64_t>, int64_t> RankCountChanges(const int64_t* old, int64_t now) {
    std::map<std::pair<int, int64_t>, int64_t> changes;
    const auto after = RankBuckets(now);
    for (int level = 0; level < rankLevels; ++level) {
        changes[{level, after[static_cast<std::size_t>(level)]}] += 1;
    }
    if (old != nullptr) {
        const auto before = RankBuckets(*old);
        for (int level = 0; level < rankLevels; ++level) {
            changes[{level, before[static_cast<std::size_t>(level)]}] -= 1;
        }
    }
    std::erase_if(changes, [](const auto& item) { return item.second == 0; });
    return changes;
}

// Fills the counts from the scores when a board has scores but no counts (a database from
// before the counts); the same text for both stores.
inline constexpr const char* rebuildRankCounts =
    "INSERT INTO board_rank_counts (board, level, bucket, holders) SELECT board, level, bucket, holders FROM ("
    "SELECT board, 0 AS level, score AS bucket, count(*) AS holders FROM board_scores GROUP BY board, score "
    "UNION ALL SELECT board, 1, score >> 6, count(*) FROM board_scores GROUP BY board, score >> 6 "
    "UNION ALL SELECT board, 2, score >> 12, count(*) FROM board_scores GROUP BY board, score >> 12 "
    "UNION ALL SELECT board, 3, score >> 18, count(*) FROM board_scores GROUP BY board, score >> 18 "
    "UNION ALL SELECT board, 4, score >> 24, count(*) FROM board_scores GROUP BY board, score >> 24) AS made "
    "WHERE NOT EXISTS (SELECT 1 FROM board_rank_counts)";

} // namespace tessmoor::server
