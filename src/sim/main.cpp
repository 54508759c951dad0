// tessmoor-sim: the game headless. "play" lets a bot play whole games through the same
// input path as a player and checks the game's invariants after every turn; "weekly"
// prints the start of a weekly day's game.
#include "sim/Options.h"
#include "sim/ServiceWeek.h"
#include "sim/SimGame.h"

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

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Result<Options> options = ParseOptions(args);
    if (!options) {
        std::fprintf(stderr,
                     "tessmoor-sim: %s\n"
                     "usage: tessmoor-sim play --mode normal|weekly --games N --seed S [--bot random|greedy]"
                     " [--monday YYYY-MM-DD --day D | --server URL]\n"
                     "       tessmoor-sim weekly --monday YYYY-MM-DD --day D [--seed S]\n",
                     options.error().c_str());
        return 2;
    }
    return options.value().command == "play" ? Play(options.value()) : Weekly(options.value());
}
