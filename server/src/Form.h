#pragma once
// URL-encoded form bodies and the checks every field passes before anything is stored.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessmoor::server {

struct FormParse {
    std::map<std::string, std::string> fields;
    // Empty when the body was read; otherwise what is wrong with it.
    std::string error;
};

// Decodes "a=1&b=x%20y" ('+' is a space). A broken escape, a field given twice or a name or
// value that is not valid UTF-8 is an error.
FormParse ParseForm(std::string_view body);
bool IsValidUtf8(std::string_view text);

inline constexpr int64_t maxScore = 1'000'000;
// Room for the game's default name, "Player_" and a player id.
inline constexpr std::size_t maxUserNameLength = 48;
inline constexpr std::size_t maxUserIdLength = 64;

// Each returns an empty text when the value is acceptable, else the reason, naming the field.
std::string CheckUserName(std::string_view value);
std::string CheckUserId(std::string_view value);
// A decimal score from 0 to maxScore without sign or other characters.
std::optional<int64_t> ParseScore(std::string_view value);
// Scores joined by ",", each as ParseScore accepts: one per weekday, Monday first, or more
// where a player played a day more than once, up to a bound.
inline constexpr int weeklyScoresMinParts = 6;
inline constexpr int weeklyScoresMaxParts = 64;
bool IsWeeklyScoresText(std::string_view value);

} // namespace tessmoor::server
