// tessmoor-sim: the game headless. "play" lets a bot play whole games through the same
// input path as a player and checks the game's invariants after every turn; "weekly"
// prints the start of a weekly day's game; "resume" continues a saved game record with the
// player's actions and prints the record and the score it comes to.
#include "core/GameController.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentRecords.h"
#include "persist/PreferenceKeys.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "sim/Options.h"
#include "sim/SimGame.h"
#include "state/GameState.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tessmoor;
using namespace tessmoor::sim;

namespace {
constexpr int kMaxActions = 400;

// The record of one save of a game, as the file "game-SEED-save-NNN.json" in folder.
Result<void> WriteSave(const std::string& folder, int seed, int number, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    char name[64];
    std::snprintf(name, sizeof name, "game-%d-save-%03d.json", seed, number);
    const std::string path = (std::filesystem::path(folder) / name).string();
    std::ofstream out(path, std::ios::binary);
    out << text << '\n';
    if (!out)
        return Error{"cannot write " + path};
    return {};
}

int Resume(const Options& given) {
    std::ifstream in(given.stateFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessmoor-sim: cannot open %s\n", given.stateFile.c_str());
        return 1;
    }
    std::string text(kMaxGameStateBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const Result<GameState> record = ReadGameState(text);
    if (!record) {
        std::fprintf(stderr, "tessmoor-sim: %s: %s\n", given.stateFile.c_str(), record.error().c_str());
        return 1;
    }
    Options options = given;
    options.mode = record.value().gameMode;
    if (options.mode == GameMode::weekly) {
        if (record.value().weekDayIndex < 1 || record.value().weekDayIndex > 6) {
            std::fprintf(stderr, "tessmoor-sim: %s: a weekly game of day %d cannot be played\n",
                         given.stateFile.c_str(), record.value().weekDayIndex);
            return 1;
        }
        options.day = record.value().weekDayIndex;
    }
    // The store holds the record as the player's saved game, the way a closed app leaves it.
    GeneralSaveData general;
    general.hasResetHighscore = true;
    general.gameState = text;
    Preferences::Get().SetString(prefs::persistenData,
                                 WritePersistentData({"", WriteGeneralSaveData(general), ""}));

    SimGame game(options, options.seed);
    if (auto booted = game.Boot(); !booted) {
        std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
        return 1;
    }
    if (Log::Contains("Game State corrupt.")) {
        std::fprintf(stderr, "tessmoor-sim: %s: the record does not fit the game's board\n",
                     given.stateFile.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < options.actions.size(); ++i)
        if (auto done = game.Perform(options.actions[i]); !done) {
            std::fprintf(stderr, "tessmoor-sim: action %zu: %s\n", i + 1, done.error().c_str());
            return 3;
        }
    GameController& gc = game.Controller();
    std::printf("%s\n", WriteGameState(GameSaveManager::CaptureGameState(gc)).c_str());
    std::printf("{\"score\":%d,\"turn\":%d,\"gameEnd\":%s}\n", gc.score, gc.turn,
                gc.gameEnd ? "true" : "false");
    return 0;
}

int Play(const Options& options) {
    double sum = 0, sumSquares = 0, turns = 0;
    for (int g = 0; g < options.games; ++g) {
        const int seed = options.seed + g;
        // Without a data folder every game starts from a first start of the app, so that a
        // game is the same alone and inside a longer run.
        if (options.dataDir.empty())
            Preferences::Use(nullptr);
        SimGame game(options, seed);
        if (auto booted = game.Boot(); !booted) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
            return 1;
        }
        GameReport report;
        std::string lastSave;
        int saveNumber = 0;
        for (int action = 0; action < kMaxActions; ++action) {
            if (!options.saveDir.empty()) {
                const std::string text = GameSaveManager::StoredText();
                if (!text.empty() && text != lastSave) {
                    lastSave = text;
                    if (auto written = WriteSave(options.saveDir, seed, ++saveNumber, text); !written) {
                        std::fprintf(stderr, "tessmoor-sim: %s\n", written.error().c_str());
                        return 1;
                    }
                }
            }
            if (!game.Step(report))
                break;
        }
        game.Finish(report);
        if (report.failure) {
            std::fprintf(stderr, "tessmoor-sim: invariant broken in the game of seed %d at turn %d: %s\n",
                         seed, report.failedTurn, report.failure->c_str());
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
                     "usage: tessmoor-sim play --mode normal|weekly --games N --seed S [--bot random|greedy]"
                     " [--monday YYYY-MM-DD --day D] [--data-dir DIR] [--save-dir DIR]\n"
                     "       tessmoor-sim resume --state FILE [--do \"place SLOT X Y; refresh; lock SLOT; "
                     "unlock\" ...]"
                     " [--seed S] [--monday YYYY-MM-DD]\n"
                     "       tessmoor-sim weekly --monday YYYY-MM-DD --day D [--seed S]\n",
                     options.error().c_str());
        return 2;
    }
    // Assets come from the build's asset folder unless TESSMOOR_ASSETS names another, as in the window.
    const char* assets = std::getenv("TESSMOOR_ASSETS");
    Assets::SetRoot(assets && *assets ? assets : TESSMOOR_ASSET_DIR);
    if (!options.value().dataDir.empty())
        if (const Result<void> opened = UsePreferenceFolder(options.value().dataDir); !opened) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", opened.error().c_str());
            return 1;
        }
    const std::string& command = options.value().command;
    return command == "play"     ? Play(options.value())
           : command == "resume" ? Resume(options.value())
                                 : Weekly(options.value());
}
