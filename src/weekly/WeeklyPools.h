#pragma once
// The six card pools of a weekly challenge week, one per weekday from Monday to Saturday.
//
// Everything comes from one seeded generator made from the week's Monday, so every device
// with the same catalogue makes the same pools. Monday always plays packs 1 to 6; each later
// day shuffles the pack list left by the day before and plays its first six packs. The card
// WaterCreature7 is never in a pool.
#include "core/CardData.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessmoor {

inline constexpr int weeklyPoolCount = 6;
inline constexpr int weeklyPacksPerPool = 6;

// Year, month and day of the Monday written in decimal without leading zeros and read as one
// number: Monday 8 January 2024 gives 202418. Nothing when a part is negative or the number
// does not fit in 32 bits.
std::optional<int32_t> TryPoolSeed(int year, int month, int day);
// As TryPoolSeed; throws std::out_of_range where it gives nothing (a calendar date never does).
int32_t PoolSeed(int year, int month, int day);

// Pool k is the pool of weekday k + 1. Each pool holds records of its own, in pack order and,
// within a pack, in catalogue order.
std::vector<CardList> GenerateWeeklyCardPools(const CardList& catalogue, int year, int month, int day);

} // namespace tessmoor
