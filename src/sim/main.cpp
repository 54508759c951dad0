// tessmoor-sim: the game headless. "play" lets a bot play whole games through the same
// input path as a player and checks the game's invariants after every turn; "weekly"
// prints the start of a weekly day's game.
#include "platform/PreferenceStore.h"
#include "sim/Options.h"
#include "sim/ServiceWeek.h"
#include "sim/SimGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace tessmoor;
using namespace tessmoor::sim;

namespace {
int Play(Options options) {
    std::optional<ServiceDay> serviceDay;
    if (options.server) {
        Result<ServiceDay> day = FetchServiceDay(*options.server);
        if (!day) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", day.error().c_str());
            return 4;
        }
        serviceDay = day.value();
        options.monday = serviceDay->monday;
        options.day = serviceDay->weekday;
    }
    double sum = 0, sumSquares = 0, turns = 0;
    for (int g = 0; g < options.games; ++g) {
        const int seed = options.seed + g;
        GameReport report;
        {
            SimGame game(options, seed);
            if (auto booted = game.Boot(); !booted) {
                std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
                return 1;
            }
            report = game.Play();
        }
        if (report.failure) {
            std::fprintf(stderr, "tessmoor-sim: invariant broken in the game of seed %d at turn %d: %s\n",
                         seed, report.failedTurn, report.failure->c_str());
            return 3;
        }
        std::printf("%s\n", ToJsonLine(report, seed).c_str());
        if (serviceDay) {
            // The game's engine is gone by now; the upload runs on one of its own.
            if (auto uploaded = UploadScore(*options.server, *serviceDay, report.score); !uploaded) {
                std::fprintf(stderr, "tessmoor-sim: %s\n", uploaded.error().c_str());
                return 4;
            }
            std::printf(
                "{\"uploaded\":{\"seed\":%d,\"score\":%d,\"monday\":\"%d-%d-%d\",\"weekdayIndex\":%d}}\n",
                seed, report.score, serviceDay->monday.year, serviceDay->monday.month, serviceDay->monday.day,
                serviceDay->weekday);
        }
        sum += report.score;
        sumSquares += static_cast<double>(report.score) * report.score;
        turns += report.turns;
    }
    const double n = options.games;
    const double mean = sum / n;
    const double spread = std::sqrt(std::max(0.0, sumSquares / n - mean * mean));
    std::printf("{\"summary\":{\"games\":%d,\"meanScore\":%.3f,\"scoreSpread\":%.3f,\"meanTurns\":%.3f}}\n",
                options.games, mean, spread, turns / n);
    return 0;
}

int Weekly(const Options& options) {
    SimGame game(options, options.seed);
    if (auto booted = game.Boot(); !booted) {
        std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
        return 1;
    }
    std::printf("%s\n", game.DescribeStart().c_str());
    return 0;
}
} // namespace

const char* const kPlayHelp =
    "usage: tessmoor-sim play --mode normal|weekly --games N --seed S [--bot random|greedy] [--log]\n"
    "                         [--monday YYYY-MM-DD --day D | --server URL] [--data-dir DIR]\n"
    "  Bots play N whole games through touches, seeds S, S+1, ...; one JSON line per game and a summary.\n"
    "  Exits 1 with the seed and turn of the first game that breaks an invariant or does not end.\n"
    "  --mode    normal (default) or weekly\n"
    "  --bot     random (default) or greedy\n"
    "  --monday  the week of a weekly game (default: this week), --day its day 1 to 6 (default 1)\n"
    "  --server  a weekly game takes its week and day from this web service and uploads its score\n"
    "  --log     echo the game's log to stderr\n"
    "  --data-dir DIR  keep the preference store in DIR (default: in memory)\n";
const char* const kWeeklyHelp =
    "usage: tessmoor-sim weekly --monday YYYY-MM-DD --day D [--seed S]\n"
    "  Prints, as one JSON object, that day's game right after the first deal: crystals, tiles,\n"
    "  mana gems, deck, the dealt cards and the week's six card pools.\n";

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool help = std::find(args.begin(), args.end(), "--help") != args.end();
    if (help) {
        const std::string command = args.empty() ? "" : args[0];
        if (command == "play")
            std::fputs(kPlayHelp, stdout);
        else if (command == "weekly")
            std::fputs(kWeeklyHelp, stdout);
        else
            std::printf("tessmoor-sim: the game headless\n%s%s", kPlayHelp, kWeeklyHelp);
        return 0;
    }
    Result<Options> options = ParseOptions(args);
    if (!options) {
        std::fprintf(stderr, "tessmoor-sim: %s\n%s%s", options.error().c_str(), kPlayHelp, kWeeklyHelp);
        return 2;
    }
    if (!options.value().dataDir.empty())
        if (const Result<void> opened = UsePreferenceFolder(options.value().dataDir); !opened) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", opened.error().c_str());
            return 1;
        }
    return options.value().command == "play" ? Play(options.value()) : Weekly(options.value());
}
