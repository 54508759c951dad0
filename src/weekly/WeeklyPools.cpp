/*
 * Turns a Monday's date into a seed, lets one generator drive the shuffles of the whole week, and
 * clones the cards of the chosen packs into each pool. The result depends on the catalogue's order
 * and on the sequence of shuffles, so changing either changes the pools that a given week
 * produces.
 */
#include "weekly/WeeklyPools.h"

#include "core/SeededRandom.h"
#include "core/Shuffle.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace tessmoor {

namespace {

// The distinct packs in the order in which they first occur.
std::vector<int32_t> PacksInOrder(const CardList& cards) {
    std::vector<int32_t> packs;
    for (const CardRef& card : cards) {
        if (std::find(packs.begin(), packs.end(), card->cardPack) == packs.end()) {
            packs.push_back(card->cardPack);
        }
    }
    return packs;
}

// Goes through the candidates once for each pack, so the order of `packs` sets the order of the
// pool; a pack without candidates adds nothing.
CardList CardsOfPacks(const CardList& candidates, const std::vector<int32_t>& packs) {
    CardList pool;
    for (const int32_t pack : packs) {
        for (const CardRef& card : candidates) {
            if (card->cardPack == pack) {
                pool.push_back(Clone(*card));
            }
        }
    }
    return pool;
}

} // namespace

std::optional<int32_t> TryPoolSeed(int year, int month, int day) {
    int64_t joined = 0;
    for (const int part : {year, month, day}) {
        if (part < 0) {
            return std::nullopt;
        }
        // Shifts the number so far left by as many decimal digits as the part has.
        int64_t shift = 10;
        // The comparison includes equality because 10 needs a shift of 100. For 30 December 2024
        // the number grows from 2024 to 202412 to 20241230.
        while (shift <= part) {
            shift *= 10;
        }
        joined = joined * shift + part;
        if (joined > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int32_t>(joined);
}

int32_t PoolSeed(int year, int month, int day) {
    const auto seed = TryPoolSeed(year, month, day);
    if (!seed) {
        throw std::out_of_range("no pool seed for " + std::to_string(year) + "-" + std::to_string(month) +
                                "-" + std::to_string(day));
    }
    return *seed;
}

std::vector<CardList> GenerateWeeklyCardPools(const CardList& catalogue, int year, int month, int day) {
    SeededRandom random(PoolSeed(year, month, day));
    // Taken from the full catalogue, before WaterCreature7 is filtered out, so a pack holding only
    // that card would still take part in the shuffles.
    std::vector<int32_t> packs = PacksInOrder(catalogue);
    CardList candidates;
    std::copy_if(catalogue.begin(), catalogue.end(), std::back_inserter(candidates),
                 [](const CardRef& card) { return card->cardName != CardName::WaterCreature7; });

    std::vector<CardList> pools;
    for (int k = 0; k < weeklyPoolCount; ++k) {
        std::vector<int32_t> packsToUse;
        // Monday draws nothing from the generator, so Tuesday's shuffle is the first and starts
        // from catalogue order.
        if (k == 0) {
            for (int32_t pack = 1; pack <= weeklyPacksPerPool; ++pack) {
                packsToUse.push_back(pack);
            }
        } else {
            // The same generator every day, so each day shuffles the order the day before left.
            ShuffleWithSeed(packs, random);
            // A catalogue with fewer than six packs plays all it has, and the copy stays within
            // the list.
            const auto count = std::min<size_t>(packs.size(), weeklyPacksPerPool);
            packsToUse.assign(packs.begin(), packs.begin() + static_cast<std::ptrdiff_t>(count));
        }
        pools.push_back(CardsOfPacks(candidates, packsToUse));
    }
    return pools;
}

} // namespace tessmoor
