// tessmoor-sim: the game headless. "play" lets a bot play whole games through the same
// input path as a player and checks the game's invariants after every turn; "weekly"
// prints the start of a weekly day's game; "resume" continues a saved game record with the
// player's actions and prints the record and the score it comes to; "tutorial" plays the
// tutorial through as a new player would.
#include "core/GameController.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentRecords.h"
#include "persist/PreferenceKeys.h"
#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "protocol/ReplayLimits.h"
#include "sim/ChaosDeckFile.h"
#include "sim/CycleSearch.h"
#include "sim/Options.h"
#include "sim/ServiceWeek.h"
#include "sim/SimGame.h"
#include "sim/SimTutorial.h"
#include "state/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

using namespace tessmoor;
using namespace tessmoor::sim;

namespace {
// The same cap bounds the bot's game in PlayWeeklyOnTicket, so a game played here makes no more
// actions than one made for a replay.
constexpr int kMaxActions = protocol::maxReplayActions;

// The record of one save of a game, as the file "game-SEED-save-NNN.json" in folder.
Result<void> WriteSave(const std::string& folder, int seed, int number, const std::string& text) {
    // The error code is not looked at: if the folder is missing after this, the file does not open
    // and the stream test below reports it. A folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    char name[64];
    // Seed 7 and number 12 give "game-7-save-012.json". The zeros keep the files of one game in
    // order by name up to number 999.
    std::snprintf(name, sizeof name, "game-%d-save-%03d.json", seed, number);
    const std::string path = (std::filesystem::path(folder) / name).string();
    std::ofstream out(path, std::ios::binary);
    out << text << '\n';
    if (!out)
        return Error{"cannot write " + path};
    return {};
}

// Returns the program's exit status: 1 when the record cannot be read or restored, 3 when an
// action or the end of the game fails, 0 after both lines are printed.
int Resume(const Options& given) {
    std::ifstream in(given.stateFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tessmoor-sim: cannot open %s\n", given.stateFile.c_str());
        return 1;
    }
    // One byte more than the limit is read, so a file that is too long gives a text above the
    // limit instead of one cut to a size that fits. A record of exactly the limit followed by a
    // newline still comes out whole, because the newline is stripped below.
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
    // The record decides the mode, whatever the command line says, since the scene has to be
    // booted for the game that was saved.
    options.mode = record.value().gameMode;
    if (options.mode == GameMode::weekly) {
        // A weekly game has days 1 to 6, so a record with day 0 or 7 is turned down before the day
        // reaches the options and the boot.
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

    // Built only after the record is in the store, because the boot is what restores it; there is
    // no separate call that loads a saved game.
    SimGame game(options, options.seed);
    if (auto booted = game.Boot(); !booted) {
        std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
        return 1;
    }
    // A boot that succeeds does not prove that the record was restored. This log text is the sign
    // used to tell the two apart, so it has to match what the game logs, letter for letter.
    if (Log::Contains("Game State corrupt.")) {
        std::fprintf(stderr, "tessmoor-sim: %s: the record does not fit the game's board\n",
                     given.stateFile.c_str());
        return 1;
    }
    // Later actions build on earlier ones, so the first that fails ends the run without printing a
    // record. The message counts from 1, as a reader of the --do list would.
    for (std::size_t i = 0; i < options.actions.size(); ++i)
        if (auto done = game.Perform(options.actions[i]); !done) {
            std::fprintf(stderr, "tessmoor-sim: action %zu: %s\n", i + 1, done.error().c_str());
            return 3;
        }
    GameController& gc = game.Controller();
    // A game that has ended reports its score once the game-over sequence has scored the gems left.
    if (gc.gameEnd && !game.engine().RunUntil([&] { return gc.RunningSequenceCount() == 0; }, 1000000)) {
        std::fprintf(stderr, "tessmoor-sim: the game-over sequence did not end\n");
        return 3;
    }
    // Captured after the wait above, so the record and the score line below describe the same
    // settled game.
    std::printf("%s\n", WriteGameState(GameSaveManager::CaptureGameState(gc)).c_str());
    std::printf("{\"score\":%d,\"turn\":%d,\"gameEnd\":%s}\n", gc.score, gc.turn,
                gc.gameEnd ? "true" : "false");
    return 0;
}

// Plays one game to its end into `report`, writing its saves when asked; a status other than
// 0 stops the program. The game's engine is gone when this returns.
int PlayOne(const Options& options, int seed, GameReport& report) {
    // Without a data folder every game starts from a first start of the app, so that a
    // game is the same alone and inside a longer run.
    if (options.dataDir.empty())
        Preferences::Use(nullptr);
    // The deck goes into the store after the reset above, which would otherwise drop it, and
    // before the game is built.
    if (options.mode == GameMode::chaos)
        if (const Result<void> stored = StoreChaosDeck(options.chaosDeck); !stored) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", stored.error().c_str());
            return 1;
        }
    SimGame game(options, seed);
    if (auto booted = game.Boot(); !booted) {
        std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
        return 1;
    }
    std::string lastSave;
    int saveNumber = 0;
    for (int action = 0; action < kMaxActions; ++action) {
        // Looked at before each step, so the round after an action picks up the save that action
        // left, and the first round picks up one left by the boot. An unchanged text is not
        // written again: the texts A, A, B give saves 1 and 2.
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
        // False means either that the game has ended or that an invariant broke; report.failure
        // tells them apart below.
        if (!game.Step(report))
            break;
    }
    // Completes the report before the failure is looked at, so that the test below covers both
    // what Step and what Finish recorded.
    game.Finish(report);
    if (report.failure) {
        std::fprintf(stderr, "tessmoor-sim: invariant broken in the game of seed %d at turn %d: %s\n",
                     seed, report.failedTurn, report.failure->c_str());
        return 3;
    }
    // The result screen has recorded the game in the player's data; leaving it closes a full set.
    if (auto left = game.LeaveResultScreen(); !left) {
        std::fprintf(stderr, "tessmoor-sim: %s\n", left.error().c_str());
        return 3;
    }
    return 0;
}

// Plays the games one after another and prints a line for each, then the summary. The options are
// taken by value because the deck and the service's day are filled in here. The status is 1 for
// files, the store and the boot, 3 for a game that went wrong and 4 for the web service.
int Play(Options options) {
    if (options.mode == GameMode::chaos) {
        // Read once before the first game, so a bad file stops the run before anything is played
        // and all games share one deck.
        Result<std::vector<ChaosDeckInfo>> deck = ReadChaosDeckFile(options.chaosDeckFile);
        if (!deck) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", deck.error().c_str());
            return 1;
        }
        options.chaosDeck = std::move(deck).value();
    }
    // Stays empty without --server; the rest of the function uses it to decide whether a game
    // needs a ticket and an upload.
    std::optional<ServiceDay> serviceDay;
    if (options.server) {
        Result<ServiceDay> day = FetchServiceDay(*options.server);
        if (!day) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", day.error().c_str());
            return 4;
        }
        serviceDay = day.value();
        // The service's week and day replace those from the command line, so that the game played
        // is the one the score is uploaded for.
        options.monday = serviceDay->monday;
        options.day = serviceDay->weekday;
    }
    double sum = 0, sumSquares = 0, turns = 0;
    for (int g = 0; g < options.games; ++g) {
        // With --seed 5 and --games 3 the seeds are 5, 6 and 7, so any single game can be played
        // again alone by its own seed.
        const int seed = options.seed + g;
        GameReport report;
        // A copy for each game, so that a ticket stays with the game it was requested for.
        Options game = options;
        if (serviceDay) {
            // Every game of the service's day is played on a ticket of its own.
            Result<std::pair<std::string, int32_t>> ticket = RequestDayTicket(*options.server, *serviceDay);
            if (!ticket) {
                std::fprintf(stderr, "tessmoor-sim: %s\n", ticket.error().c_str());
                return 4;
            }
            game.dayTicket = ticket.value();
        }
        // The first game that fails ends the whole run: the games after it are not played and no
        // summary is printed.
        if (const int status = PlayOne(game, seed, report); status != 0)
            return status;
        std::printf("%s\n", ToJsonLine(report, seed).c_str());
        if (serviceDay && !options.uploadFile.empty()) {
            Result<std::string> body = DailyUploadBody(*options.server, *serviceDay, report.score,
                                                       game.dayTicket->first, report.playedMoves);
            // Opened for appending, so the bodies of several games, and of earlier runs, stand in
            // the file one per line.
            std::ofstream file(options.uploadFile, std::ios::app);
            // The order of the two tests matters: the body's value may be used only once it is
            // known to be there. A failed body returns 4 as a fault of the service, a failed write
            // returns 1 as a fault of the file.
            if (!body || !(file << body.value() << '\n')) {
                std::fprintf(stderr, "tessmoor-sim: %s\n",
                             body ? ("cannot write " + options.uploadFile).c_str() : body.error().c_str());
                return body ? 1 : 4;
            }
        } else if (serviceDay) {
            // The upload runs on an engine of its own.
            if (auto uploaded = UploadScore(*options.server, *serviceDay, report.score,
                                            game.dayTicket ? game.dayTicket->first : std::string(), report.playedMoves);
                !uploaded) {
                std::fprintf(stderr, "tessmoor-sim: %s\n", uploaded.error().c_str());
                return 4;
            }
            // Reached only after the service took the score, so this line in the output confirms
            // the upload.
            std::printf(
                "{\"uploaded\":{\"seed\":%d,\"score\":%d,\"monday\":\"%d-%d-%d\",\"weekdayIndex\":%d}}\n",
                seed, report.score, serviceDay->monday.year, serviceDay->monday.month, serviceDay->monday.day,
                serviceDay->weekday);
        }
        sum += report.score;
        // Widened before multiplying: a score of 50,000 squared is 2,500,000,000, which does not
        // fit a 32-bit int.
        sumSquares += static_cast<double>(report.score) * report.score;
        turns += report.turns;
    }
    const double n = options.games;
    const double mean = sum / n;
    // The standard deviation over all games played, from the mean of the squares less the square
    // of the mean. Scores 10 and 20 give 250 - 225 = 25, so a spread of 5. With equal scores
    // rounding can leave a tiny negative number, which the maximum with 0 keeps out of the root.
    const double spread = std::sqrt(std::max(0.0, sumSquares / n - mean * mean));
    std::printf("{\"summary\":{\"games\":%d,\"meanScore\":%.3f,\"scoreSpread\":%.3f,\"meanTurns\":%.3f}}\n",
                options.games, mean, spread, turns / n);
    return 0;
}

// Boots with the options as parsed, whose command is what makes the scene start the tutorial, then
// checks the outcome more strictly than PlayTutorial does: a missing flag or a missing next game
// also returns 3.
int Tutorial(const Options& options) {
    SimGame game(options, options.seed);
    if (auto booted = game.Boot(); !booted) {
        std::fprintf(stderr, "tessmoor-sim: %s\n", booted.error().c_str());
        return 1;
    }
    // Called without mischief or an extra check, so only the touches the script asks for are made.
    const Result<TutorialReport> played = PlayTutorial(game);
    if (!played) {
        std::fprintf(stderr, "tessmoor-sim: the tutorial failed: %s\n", played.error().c_str());
        return 3;
    }
    const TutorialReport& report = played.value();
    std::string steps;
    // Joins the steps into the inside of a JSON array: the first gets an opening quote only, each
    // later one a comma before it.
    for (const std::string& step : report.steps)
        steps += (steps.empty() ? "\"" : ",\"") + step + "\"";
    std::printf("{\"tutorial\":{\"steps\":[%s],\"taps\":%d,\"storedAsShown\":%s,\"nextGameReady\":%s}}\n",
                steps.c_str(), report.taps, report.storedAsShown ? "true" : "false",
                report.nextGameReady ? "true" : "false");
    // The summary is already printed, so the details can be read even when this fails. When both
    // conditions fail, the message names the flag. An end in the main menu without a new game
    // counts as a failure here.
    if (!report.storedAsShown || !report.nextGameReady) {
        std::fprintf(stderr, "tessmoor-sim: the tutorial ended but %s\n",
                     report.storedAsShown ? "no game followed it" : "the flag was not stored");
        return 3;
    }
    return 0;
}

// No bot acts here: the boot alone brings the game to its first deal, and that state is printed.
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

// The help texts go out through fputs or as arguments of %s, so a percent sign in them would be
// printed as it stands. Options and exit statuses described here have to be kept in step with the
// functions above by hand.
const char* const kPlayHelp =
    "usage: tessmoor-sim play --mode normal|weekly|chaos --games N --seed S [--bot random|greedy|cycle] [--log]\n"
    "                         [--monday YYYY-MM-DD --day D | --server URL] [--chaos-deck FILE] [--data-dir DIR]\n"
    "                         [--save-dir DIR] [--upload-file FILE]\n"
    "  Bots play N whole games through touches, seeds S, S+1, ...; one JSON line per game and a summary.\n"
    "  Exits 3 with the seed and turn of the first game that breaks an invariant or does not end.\n"
    "  A bot never makes a move that brings the game back to a state it was in.\n"
    "  --mode      normal (default), weekly or chaos\n"
    "  --chaos-deck  a chaos game's deck: the 36 stored chaos deck records (a JSON array, or an object\n"
    "              holding it under \"chaosDeck\"), each god place with its card\n"
    "  --bot       random (default), greedy, or cycle (plays for free and takes gods off the board)\n"
    "  --monday    the week of a weekly game (default: this week), --day its day 1 to 6 (default 1)\n"
    "  --server    a weekly game takes its week and day from this web service, plays on a day ticket of it\n"
    "              and uploads its score with its moves, which the service checks by playing them again\n"
    "  --upload-file  with --server: append each daily upload's form body to FILE instead of sending it\n"
    "  --data-dir  keep the preference store in DIR (default: in memory, fresh for every game)\n"
    "  --save-dir  write the record of every save of every game into DIR\n"
    "  --log       echo the game's log to stderr\n";
const char* const kResumeHelp =
    "usage: tessmoor-sim resume --state FILE [--do \"place SLOT X Y; refresh; lock SLOT; unlock\" ...] [--seed S]\n"
    "  Restores the saved game record in FILE, performs the actions through touches as a player would,\n"
    "  and prints the resulting record and the score.\n";
const char* const kTutorialHelp =
    "usage: tessmoor-sim tutorial [--seed S] [--size WxH] [--language English|German] [--data-dir DIR] [--log]\n"
    "  Plays the tutorial as a new player: a tap at every step, the placement and the lock it asks for.\n"
    "  Checks the game's invariants and the order of the steps; prints the steps and whether the\n"
    "  tutorial is stored as shown. Exits 3 when the script stops, skips or repeats a step.\n"
    "  --size      the screen the game is laid out for, in pixels (default: the 1536x2272 canvas)\n";
const char* const kCyclesHelp =
    "usage: tessmoor-sim cycles --games N [--seed S] [--bot cycle|greedy|random] [--monday YYYY-MM-DD] [--weeks W]\n"
    "  Looks for games that come back to a state they were in: N normal games and N weekly games\n"
    "  (day 1 to 6 of W weeks from the Monday, default 4 weeks from 2026-01-05), repeated states\n"
    "  allowed. One JSON line per cycle found (exact, or the same state with a higher score, then\n"
    "  played again round after round) and a summary.\n";
const char* const kWeeklyHelp =
    "usage: tessmoor-sim weekly --monday YYYY-MM-DD --day D [--seed S]\n"
    "  Prints, as one JSON object, that day's game right after the first deal: crystals, tiles,\n"
    "  mana gems, deck, the dealt cards and the week's six card pools.\n";

// Handles help first, then the options, then the asset and preference folders, and last the
// command, because the command boots a game that needs the folders in place. The command's status
// becomes the program's.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for anywhere in the arguments and before they are parsed, so help is printed with
    // status 0 even when other options are wrong.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        // The first argument picks the text: "play --help" prints the play help, while "--help"
        // alone matches no command and prints them all.
        const std::string command = args.empty() ? "" : args[0];
        if (command == "play")
            std::fputs(kPlayHelp, stdout);
        else if (command == "resume")
            std::fputs(kResumeHelp, stdout);
        else if (command == "weekly")
            std::fputs(kWeeklyHelp, stdout);
        else if (command == "tutorial")
            std::fputs(kTutorialHelp, stdout);
        else if (command == "cycles")
            std::fputs(kCyclesHelp, stdout);
        else
            std::printf("tessmoor-sim: the game headless\n%s%s%s%s%s", kPlayHelp, kResumeHelp, kWeeklyHelp,
                        kCyclesHelp, kTutorialHelp);
        return 0;
    }
    Result<Options> options = ParseOptions(args);
    if (!options) {
        std::fprintf(stderr, "tessmoor-sim: %s\n%s%s%s%s%s", options.error().c_str(), kPlayHelp, kResumeHelp,
                     kWeeklyHelp, kCyclesHelp, kTutorialHelp);
        // Status 2 is kept for a command line that cannot be understood, apart from the 1, 3 and 4
        // of the commands.
        return 2;
    }
    Assets::SetRootFromEnvironment(TESSMOOR_ASSET_DIR);
    // Opened once for the whole run. PlayOne resets the store only when no folder was given, so
    // what one game stores here is there for the next.
    if (!options.value().dataDir.empty())
        if (const Result<void> opened = UsePreferenceFolder(options.value().dataDir); !opened) {
            std::fprintf(stderr, "tessmoor-sim: %s\n", opened.error().c_str());
            return 1;
        }
    const std::string& command = options.value().command;
    // Weekly is what remains when no other name matches, so a new command needs a branch of its
    // own here or it would print a weekly day's start.
    return command == "play"     ? Play(options.value())
           : command == "resume"   ? Resume(options.value())
           : command == "cycles"   ? RunCycleSearch(options.value())
           : command == "tutorial" ? Tutorial(options.value())
                                   : Weekly(options.value());
}
