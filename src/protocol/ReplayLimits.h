#pragma once
// How much work one game may take when it is played again from its actions: by the simulator's
// bots, which stop a game that has not ended after this many actions, and by a replay of a
// submitted game. Honest games of the bots take at most a few dozen actions (placements,
// refreshes, locks), since every placement fills a tile or spends the draft and the gems; the
// bound stands far above the longest such game and far below anything that would cost a
// replay real time.
namespace tessmoor::protocol {

inline constexpr int maxReplayActions = 400;

} // namespace tessmoor::protocol
