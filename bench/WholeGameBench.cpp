// Whole headless games: a random bot plays a normal game from the boot of the app to game
// over through synthetic touches (the boot, with its catalogue load and scene build, included), on the virtual clock. The counters give games per second,
// the cost of one turn and the frames a game runs.
#include <benchmark/benchmark.h>

#include "core/GameController.h"
#include "platform/Log.h"
#include "sim/SimGame.h"

namespace tessmoor::sim {
namespace {

void BM_WholeGameRandomBot(benchmark::State& state) {
    Options options;
    options.command = "play";
    int seed = 1;
    std::int64_t turns = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        SimGame game(options, seed++);
        if (!game.Boot().ok()) {
            state.SkipWithError("the game did not boot");
            return;
        }
        const GameReport report = game.Play();
        if (report.failure) {
            state.SkipWithError(report.failure->c_str());
            return;
        }
        turns += report.turns;
        frames += game.engine().time().frameCount;
        benchmark::DoNotOptimize(report.score);
    }
    Log::SetEnabled(false);
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["turn"] = benchmark::Counter(static_cast<double>(turns),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames/game"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_WholeGameRandomBot)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
} // namespace tessmoor::sim
