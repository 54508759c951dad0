#pragma once
// Keys of a game's state, made from its saved record, for finding a game that comes back to
// a state it was in. The record holds everything a game's future depends on (board, draft,
// locks, piles, gems, crystals, counters and the draft's seeded source); the turn counter
// only counts and is left out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessmoor::sim {

// Equal for two records of the same state.
std::string FullStateKey(std::string_view record);
// A hash of a state key, thirty-two bytes a step in four lanes that do not wait for each
// other: keys are whole records, and a game asks for one after every action.
struct StateKeyHash {
    std::size_t operator()(std::string_view key) const noexcept {
        std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ key.size(), 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                 0x27D4EB2F165667C5ull};
        std::size_t at = 0;
        for (; at + 32 <= key.size(); at += 32)
            for (int i = 0; i < 4; ++i) {
                std::uint64_t word;
                std::memcpy(&word, key.data() + at + 8 * i, 8);
                lane[i] = (lane[i] ^ word) * 0xFF51AFD7ED558CCDull;
                lane[i] ^= lane[i] >> 29;
            }
        std::uint64_t h = lane[0];
        for (int i = 1; i < 4; ++i)
            h = (h ^ lane[i]) * 0xFF51AFD7ED558CCDull;
        for (; at < key.size(); ++at)
            h = (h ^ static_cast<unsigned char>(key[at])) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

// Equal for two records that differ at most in values: the gods' values on the board and in
// the draft, the destroyed gods' values, the crystals' values and progress, the completion
// bonus and the score. A game that comes back to the same shape with a higher score can make
// the same moves again.
std::string ShapeStateKey(std::string_view record);

} // namespace tessmoor::sim
