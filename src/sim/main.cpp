// tessmoor-sim: the game headless. "play" lets a bot play whole games through the same
// input path as a player and checks the game's invariants after every turn; "weekly"
// prints the start of a weekly day's game.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/Options.h"
#include "sim/SimGame.h"

using namespace tessmoor;
using namespace tessmoor::sim;

namespace {
int Play(const Options& options) {
    double sum = 0, sumSquares = 0, turns = 0;
    for (int g = 0; g < options.games; ++g) {
        const int seed = options.seed + g;
        SimGame game(options, seed);
        if (auto booted = game.Boot(); !booted) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
            return 1;
        }
        const GameReport report = game.Play();
        if (report.failure) {
            std::fprintf(stderr, "tessmoor-sim: invariant broken in the game of seed %d at turn %d: %s\n", seed,
                         report.failedTurn, report.failure->c_str());
            return 3;
        }
        std::printf("%s\n", ToJsonLine(report, seed).c_str());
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
                     "usage: tessmoor-sim play --mode normal|weekly --games N --seed S [--bot random|greedy] [--log]"
                     " [--monday YYYY-MM-DD --day D]\n"
                     "       tessmoor-sim weekly --monday YYYY-MM-DD --day D [--seed S]\n",
                     options.error().c_str());
        return 2;
    }
    return options.value().command == "play" ? Play(options.value()) : Weekly(options.value());
}
