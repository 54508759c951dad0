// One save of the running game (the record built from the live game, its text, the player's
// data envelope around it, and the store written atomically and durably) against writing the
// same bytes atomically with no serialisation, and the serialisation alone.
#include "core/GameController.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "sim/SimGame.h"
#include "state/GameState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdlib.h>

namespace tessmoor {
namespace {

// A game ten actions in, with its store in a fresh folder, or in memory as the headless game
// keeps it.
class MidGame {
public:
    explicit MidGame(bool inMemory = false) {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        if (inMemory) {
            Preferences::Use(std::make_unique<MemoryPreferenceStore>());
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "tessmoor-bench-XXXXXX").string();
            folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
            auto store = FilePreferenceStore::Open(folder_);
            store_ = store.value().get();
            Preferences::Use(std::move(store).value());
        }
        sim::Options options;
        options.command = "play";
        options.bot = "greedy";
        game_ = std::make_unique<sim::SimGame>(options, 7);
        if (!game_->Boot())
            return;
        sim::GameReport report;
        for (int i = 0; i < 10 && game_->Step(report); ++i) {
        }
        Log::SetEnabled(false);
        Log::Clear();
    }
    ~MidGame() {
        game_.reset();
        Preferences::Use(nullptr);
        std::error_code ec;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ec);
    }
    FilePreferenceStore& Store() { return *store_; }

private:
    std::string folder_;
    FilePreferenceStore* store_ = nullptr;
    std::unique_ptr<sim::SimGame> game_;
};

// Every save here has something new to write, as most saves of a game have: a save that
// changes nothing leaves the store's envelope as it is.
void BM_SaveGame(benchmark::State& state) {
    MidGame game;
    GameSaveManager& saves = *GameSaveManager::Instance();
    PersistentDataManager& data = *PersistentDataManager::Instance();
    for (auto _ : state) {
        data.generalSaveData.totalTimePlayedInSeconds += 1;
        saves.SaveGameState();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * game.Store().Serialise().size()));
}

// A save after a move in the headless game, whose store keeps the records and writes no text.
void BM_SaveGameInMemory(benchmark::State& state) {
    MidGame game(true);
    GameSaveManager& saves = *GameSaveManager::Instance();
    GameController& running = *GameController::Instance();
    for (auto _ : state) {
        running.score += 1;
        saves.SaveGameState();
    }
}

void BM_WriteSameBytesAtomically(benchmark::State& state) {
    MidGame game;
    GameSaveManager::Instance()->SaveGameState();
    const std::string bytes = game.Store().Serialise();
    for (auto _ : state)
        if (!WriteFileAtomically(game.Store().Path(), bytes))
            state.SkipWithError("the write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// A save and an atomic write of the bytes it wrote, one after the other in each iteration, so
// that both meet the same state of the disk: the counters give their mean times and how many
// times the write the save costs. With the argument 1 the game itself differs at each save (its
// score), as after a move, so that its record's text is new each time too.
void BM_SaveAgainstWrite(benchmark::State& state) {
    MidGame game;
    GameSaveManager& saves = *GameSaveManager::Instance();
    PersistentDataManager& data = *PersistentDataManager::Instance();
    GameController& running = *GameController::Instance();
    const bool newRecord = state.range(0) == 1;
    using Clock = std::chrono::steady_clock;
    Clock::duration saving{}, writing{};
    for (auto _ : state) {
        data.generalSaveData.totalTimePlayedInSeconds += 1;
        if (newRecord)
            running.score += 1;
        const Clock::time_point start = Clock::now();
        saves.SaveGameState();
        const Clock::time_point saved = Clock::now();
        const std::string bytes = game.Store().Serialise();
        const Clock::time_point written = Clock::now();
        if (!WriteFileAtomically(game.Store().Path(), bytes))
            state.SkipWithError("the write failed");
        writing += Clock::now() - written;
        saving += saved - start;
    }
    const double n = static_cast<double>(state.iterations());
    const auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    state.counters["save_us"] = us(saving) / n;
    state.counters["write_us"] = us(writing) / n;
    state.counters["save/write"] = us(saving) / us(writing);
}

// Everything a save does but the write: the record, its text, the envelope, the store's text.
void BM_SerialiseOnly(benchmark::State& state) {
    MidGame game;
    PersistentDataManager& data = *PersistentDataManager::Instance();
    for (auto _ : state) {
        data.generalSaveData.totalTimePlayedInSeconds += 1;
        data.generalSaveData.gameState =
            WriteGameState(GameSaveManager::CaptureGameState(*GameController::Instance()));
        data.WriteToStore();
        benchmark::DoNotOptimize(game.Store().Serialise());
    }
}

// The parts of the serialisation: the record built from the live game, and its text.
void BM_CaptureRecord(benchmark::State& state) {
    MidGame game;
    for (auto _ : state)
        benchmark::DoNotOptimize(GameSaveManager::CaptureGameState(*GameController::Instance()));
}

void BM_WriteRecordText(benchmark::State& state) {
    MidGame game;
    const GameState record = GameSaveManager::CaptureGameState(*GameController::Instance());
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteGameState(record));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * WriteGameState(record).size()));
}

BENCHMARK(BM_CaptureRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRecordText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveGameInMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSameBytesAtomically)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialiseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAgainstWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessmoor
