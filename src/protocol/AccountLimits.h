#pragma once
// What the game and its web service agree on for accounts, the global leaderboards and the
// saved games kept on the service: the paths, the board names and the limits of every field.
// Both sides include this header, so a value the game sends is one the service takes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessmoor::protocol {

// A display name has 1 to this many characters (code points) once the spaces around it are
// trimmed, and no control characters. Names are unique without regard to the case of A-Z.
inline constexpr std::size_t maxAccountNameLength = 32;
// A password has this many bytes at least and at most.
inline constexpr std::size_t minPasswordBytes = 8;
inline constexpr std::size_t maxPasswordBytes = 256;
// A session lives this long from the sign-in that made it.
inline constexpr int64_t sessionSeconds = 30 * 24 * 3600;
// An account keeps at most this many sessions: a sign-in beyond them ends the oldest, whose
// device then signs in again. Enough for every device a player uses at once.
inline constexpr int64_t maxSessionsPerAccount = 10;
// A session token is this many random bytes, sent as twice as many hex digits.
inline constexpr std::size_t sessionTokenBytes = 32;

// The global boards, by the game's names for them.
inline constexpr std::array<std::string_view, 4> leaderBoardNames = {
    "highscoreBestScore", "highscoreBestGameScore", "highscoreBestCreatureScore", "highscoreTasksCompleted"};
// A submitted score is a whole number from 0 to this.
inline constexpr int64_t maxBoardScore = 1'000'000'000;
// Lines of one board read: the default and the most; lines on each side of the own line.
inline constexpr int defaultBoardLimit = 30;
inline constexpr int maxBoardLimit = 100;
inline constexpr int defaultAroundSpan = 5;
inline constexpr int maxAroundSpan = 50;

// A saved game's name: 1 to this many of A-Z, a-z, 0-9, "_", "." and "-".
inline constexpr std::size_t maxSavedGameNameLength = 100;
// The name the game keeps its one cloud save under.
inline constexpr std::string_view cloudSaveName = "TessmoorCloudSave";
// The bytes of a saved game and of its cover picture (a PNG), after base64 decoding.
inline constexpr std::size_t maxSavedGameBytes = 3 * 1024 * 1024;
inline constexpr std::size_t maxCoverBytes = 800 * 1024;
inline constexpr std::size_t maxSavedGameDescriptionBytes = 4096;
// The largest request body the service reads for a saved game's write: both parts in base64
// and room for the other fields. Every other request keeps the service's small limit.
inline constexpr std::size_t maxSavedGameRequestBytes = (maxSavedGameBytes + maxCoverBytes + 2) / 3 * 4 + 64 * 1024;

} // namespace tessmoor::protocol
