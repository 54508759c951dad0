#pragma once

// The two list shuffles of the game. Both walk the list from the back: with n its length, while
// n > 1 they draw k = Next(n), lower n by one and swap the elements at k and n, so a list of
// length L takes L - 1 draws and lists of length 0 or 1 take none.
//
// ShuffleWithSeed counts each of its steps through SeededDrawCounter: a weekly game is restored by
// advancing a fresh generator by that count, so every seeded shuffle made in the game scene must
// be counted, whichever generator it was given.

#include "core/SeededRandom.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tessmoor {

// Counts the steps of seeded shuffles into one attached counter while the game scene is active.
// One counter at a time: the draft controller attaches its randomSeedCalls while it lives.
class SeededDrawCounter {
public:
    // Makes counter the one that is counted into (replacing any other); null detaches.
    static void Attach(int32_t* counter);
    // Detaches counter if it is the attached one, so a late detach leaves a newer counter alone.
    static void Detach(int32_t* counter);
    // One step of a seeded shuffle: adds one to the attached counter when the game scene is active.
    static void CountStep();
    // Tells whether the active scene is the game scene; an empty function means "never".
    static void SetInGameScene(std::function<bool()> sceneCheck);
};

// The generator of Shuffle: made unseeded on first use and kept for the whole run.
SeededRandom& AppShuffleRandom();

namespace detail {

template <typename T, typename OnStep>
void ShuffleFromBack(std::vector<T>& items, SeededRandom& random, OnStep onStep) {
    auto n = static_cast<int32_t>(items.size());
    while (n > 1) {
        const int32_t k = random.Next(n);
        n -= 1;
        onStep();
        using std::swap;
        swap(items[static_cast<size_t>(k)], items[static_cast<size_t>(n)]);
    }
}

} // namespace detail

// Shuffles with the given generator and counts every step.
template <typename T> void ShuffleWithSeed(std::vector<T>& items, SeededRandom& random) {
    detail::ShuffleFromBack(items, random, [] { SeededDrawCounter::CountStep(); });
}

// Shuffles with the app-wide generator; these draws are not counted.
template <typename T> void Shuffle(std::vector<T>& items) {
    detail::ShuffleFromBack(items, AppShuffleRandom(), [] {});
}

} // namespace tessmoor
