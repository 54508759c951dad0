#pragma once
// Keys of a game's state, made from its saved record, for finding a game that comes back to
// a state it was in. The record holds everything a game's future depends on (board, draft,
// locks, piles, gems, crystals, counters and the draft's seeded source); the turn counter
// only counts and is left out.
#include <string>
#include <string_view>

namespace tessmoor::sim {

// Equal for two records of the same state.
std::string FullStateKey(std::string_view record);
// Equal for two records that differ at most in values: the gods' values on the board and in
// the draft, the destroyed gods' values, the crystals' values and progress, the completion
// bonus and the score. A game that comes back to the same shape with a higher score can make
// the same moves again.
std::string ShapeStateKey(std::string_view record);

} // namespace tessmoor::sim
