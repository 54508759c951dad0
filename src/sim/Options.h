#pragma once
// Command-line options of the headless program.
#include "core/GameTypes.h"
#include "persist/PersistentRecords.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessmoor::sim {

struct Date {
    int year = 0, month = 0, day = 0;
};

// One action of "resume": place SLOT X Y, refresh, lock SLOT, unlock; and of a replay, abandon.
struct Action {
    std::string kind;
    int slot = 0;
    int x = 0;
    int y = 0;
};

struct Options {
    std::string command;
    GameMode mode = GameMode::normal;
    int games = 1;
    int seed = 1;
    std::string bot = "random";
    // The bots never make a move that brings the game back to a state it was in; the cycle
    // search lets them, to find such moves.
    bool avoidRepeats = true;
    // cycles: the number of weeks whose six days the weekly games go through.
    int weeks = 4;
    std::optional<Date> monday;
    int day = 1;
    // A weekly game played on a day ticket: its ticket and seed.
    std::optional<std::pair<std::string, int32_t>> dayTicket;
    // Echo the engine's log to the error stream.
    bool log = false;
    // The folder of the preference store; empty keeps everything in memory.
    std::string dataDir;
    // A weekly game's week and day come from this web service, which also gets its score.
    std::optional<std::string> server;
    // play --server: write each daily upload's form body into this file, one a line, instead of
    // sending it (for load tests of the service).
    std::string uploadFile;
    // play: the folder that receives the record of every save.
    std::string saveDir;
    // play --mode chaos: the file holding the chaos deck to play.
    std::string chaosDeckFile;
    // Its records, once read.
    std::vector<ChaosDeckInfo> chaosDeck;
    // resume: the record to continue, and the actions to perform on it.
    std::string stateFile;
    std::vector<Action> actions;
    // tutorial: the screen the game is laid out for, in pixels (0: the reference canvas).
    int screenWidth = 0;
    int screenHeight = 0;
    float screenDpi = 0;
    // tutorial: the language of its texts.
    std::string language = "English";
};

// Reads "place 0 2 3; refresh; lock 1; unlock" into its actions.
Result<std::vector<Action>> ParseActions(const std::string& text);

// Reads "play ..." and "weekly ..."; a bad option is an error naming it.
Result<Options> ParseOptions(const std::vector<std::string>& args);
// True when the date is a real Monday of the Gregorian calendar.
bool IsMonday(const Date& date);

} // namespace tessmoor::sim
