#pragma once
// Command-line options of the headless program.
#include "core/GameTypes.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace tessmoor::sim {

struct Date {
    int year = 0, month = 0, day = 0;
};

struct Options {
    std::string command;
    GameMode mode = GameMode::normal;
    int games = 1;
    int seed = 1;
    std::string bot = "random";
    std::optional<Date> monday;
    int day = 1;
    // Echo the engine's log to the error stream.
    bool log = false;
    // The folder of the preference store; empty keeps everything in memory.
    std::string dataDir;
    // A weekly game's week and day come from this web service, which also gets its score.
    std::optional<std::string> server;
};

// Reads "play ..." and "weekly ..."; a bad option is an error naming it.
Result<Options> ParseOptions(const std::vector<std::string>& args);
// True when the date is a real Monday of the Gregorian calendar.
bool IsMonday(const Date& date);

} // namespace tessmoor::sim
