#pragma once
// What the game and its web service agree on for the weekly leaderboards: the limits of the
// uploaded fields and the names of the player's secret. Both sides include this header, so a
// value the game sends is one the service takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessmoor::protocol {

// A user name has 1 to this many characters: the letters a-z, A-Z, the digits 0-9, and "_" in
// the default name. The name dialog caps what the player types at this length.
inline constexpr std::size_t maxUserNameLength = 48;
// The name of a player who gives none: this prefix and the player id.
inline constexpr std::string_view defaultUserNamePrefix = "Player_";
// A player id has 1 to this many letters and digits (the service issues 32), so that the
// default name always fits.
inline constexpr std::size_t maxUserIdLength = maxUserNameLength - defaultUserNamePrefix.size();
static_assert(defaultUserNamePrefix.size() + maxUserIdLength <= maxUserNameLength);

// A score is a whole number from 0 to this.
inline constexpr int64_t maxScore = 1'000'000;

// A weekly entry's "weeklyScores" holds this many scores joined by ",": one per weekday, Monday
// first, and more where the player played a day more than once. A player with more own daily
// entries than fit sends each weekday's first entries, shared out so that every day keeps at
// least one (see MakeWeeklyEntry).
inline constexpr int weeklyScoresMinParts = 6;
inline constexpr int weeklyScoresMaxParts = 64;

// The answer header of "/id/getID.php" that carries the player's secret, and the form field in
// which every upload sends it back. Header names are matched without regard to case.
inline constexpr const char* playerSecretHeader = "X-Player-Secret";
inline constexpr const char* userSecretField = "usersecret";

} // namespace tessmoor::protocol
