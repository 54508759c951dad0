#pragma once
// URL-encoded form bodies and the checks every field passes before anything is stored.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/WeeklyLimits.h"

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

// The limits the game keeps to as well.
using protocol::maxScore;
using protocol::maxUserIdLength;
using protocol::maxUserNameLength;

// Each returns an empty text when the value is acceptable, else the reason, naming the field.
std::string CheckUserName(std::string_view value);
std::string CheckUserId(std::string_view value);
// A decimal score from 0 to maxScore without sign or other characters.
std::optional<int64_t> ParseScore(std::string_view value);
// Scores joined by ",", each as ParseScore accepts: one per weekday, Monday first, or more
// where a player played a day more than once, up to a bound.
using protocol::weeklyScoresMaxParts;
using protocol::weeklyScoresMinParts;
bool IsWeeklyScoresText(std::string_view value);

} // namespace tessmoor::server
