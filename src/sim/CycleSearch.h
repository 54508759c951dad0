#pragma once
// The search for games that come back to a state they were in: "tessmoor-sim cycles". A bot
// that aims for such games (it plays for free and takes gods off the board) plays normal games
// and the weekly games of every day of several weeks, with repeated states allowed. Each
// game that comes back to a state it was in is printed as a cycle: exactly the same state
// (which gains nothing, the score being part of the state), or the same state but for the
// values of gods and crystals with a higher score, which is then played round after round
// to see whether the gain repeats.
#include "sim/Options.h"

namespace tessmoor::sim {

// Runs the search and prints one JSON line per cycle and a summary; the program's status.
int RunCycleSearch(const Options& options);

} // namespace tessmoor::sim
