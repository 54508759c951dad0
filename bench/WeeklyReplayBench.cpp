// The web service's replay of a submitted weekly game: honest games of the bots played again
// from their moves on their day tickets (one thread, so the rate is per core), and the most
// costly hostile upload within the cap on moves, a lock and an unlock over and over, which
// every game allows and which never ends the game.
#include <benchmark/benchmark.h>

#include "protocol/ReplayLimits.h"
#include "sim/WeeklyReplay.h"

#include <string>
#include <vector>

namespace tessmoor::sim {
namespace {

WeeklyReplayRequest Wednesday(int32_t seed) {
    WeeklyReplayRequest request;
    request.year = 2024;
    request.month = 1;
    request.day = 8;
    request.weekdayIndex = 3;
    request.ticket = "0123456789abcdef0123456789abcdef";
    request.ticketSeed = seed;
    return request;
}

void BM_ReplayHonestWeeklyGame(benchmark::State& state) {
    std::vector<WeeklyReplayRequest> games;
    std::vector<int> scores;
    std::int64_t moves = 0;
    std::int64_t frames = 0;
    for (int g = 0; g < 8; ++g) {
        WeeklyReplayRequest request = Wednesday(1000 + g);
        Result<PlayedWeeklyGame> played = PlayWeeklyOnTicket(request, g + 1);
        if (!played) {
            state.SkipWithError(played.error().c_str());
            return;
        }
        request.moves = played.value().moves;
        games.push_back(request);
        scores.push_back(played.value().score);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const std::size_t g = next++ % games.size();
        const WeeklyReplayOutcome outcome = ReplayWeeklyGame(games[g]);
        const auto* result = std::get_if<WeeklyReplayResult>(&outcome);
        if (!result || result->score != scores[g]) {
            state.SkipWithError("a replay did not come to the game's score");
            return;
        }
        moves += result->moves;
        frames += static_cast<std::int64_t>(result->frames);
    }
    state.counters["replays/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["moves/game"] =
        benchmark::Counter(static_cast<double>(moves) / static_cast<double>(state.iterations()));
    state.counters["frames/game"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}

void BM_ReplayHostileLockUnlockToTheCap(benchmark::State& state) {
    WeeklyReplayRequest request = Wednesday(7);
    while (request.moves.size() / 3 * 2 + 2 <= static_cast<std::size_t>(protocol::maxReplayActions))
        request.moves += "l0u";
    for (auto _ : state) {
        const WeeklyReplayOutcome outcome = ReplayWeeklyGame(request);
        const auto* refusal = std::get_if<ReplayRefusal>(&outcome);
        if (!refusal || refusal->fault != ReplayFault::notEnded) {
            state.SkipWithError(refusal ? refusal->message.c_str() : "the endless locks were taken");
            return;
        }
    }
    state.counters["moves"] = benchmark::Counter(static_cast<double>(request.moves.size() * 2 / 3));
}

BENCHMARK(BM_ReplayHonestWeeklyGame)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReplayHostileLockUnlockToTheCap)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
} // namespace tessmoor::sim
