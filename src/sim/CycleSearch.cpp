/*
 * Plays many seeded games with a bot and prints those that come back to an earlier state.
 * RunCycleSearch goes through the modes, seeds and days and hands each game to SearchGame, which
 * plays step by step and remembers the score at which each shape was last seen. A shape that
 * returns with another score is replayed by its own moves to see whether the change repeats. The
 * results go to standard output as JSON lines and are added up for the closing summary.
 */
#include "sim/CycleSearch.h"

#include "core/GameController.h"
#include "persist/GameSaveManager.h"
#include "platform/PreferenceStore.h"
#include "protocol/ReplayLimits.h"
#include "sim/SimGame.h"
#include "sim/StateKey.h"
#include "state/GameState.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tessmoor::sim {
namespace {

// Rounds of a gaining cycle played again to see whether the gain repeats.
constexpr int kConfirmRounds = 3;

// The sum is made on a count of days, so month and year ends carry over: 2026-01-05 plus 28 days
// gives 2026-02-02.
Date AddDays(const Date& d, int days) {
    using namespace std::chrono;
    const sys_days at = sys_days{year{d.year} / month{static_cast<unsigned>(d.month)} / day{static_cast<unsigned>(d.day)}} +
                        std::chrono::days{days};
    const year_month_day ymd{at};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string Text(const Date& d) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

// Gives nothing unless the text holds exactly one valid action, so a recorded move cannot expand
// into several or into none.
std::optional<Action> ParseMove(const std::string& move) {
    const Result<std::vector<Action>> actions = ParseActions(move);
    if (!actions || actions.value().size() != 1)
        return std::nullopt;
    return actions.value().front();
}

struct Found {
    std::string kind; // "exact" or "gaining" (or "losing")
    // The action count at which the repeated state was seen before; 0 is the start of the game.
    int fromAction = 0;
    int length = 0;
    int gain = 0;          // score gained by one round
    // Stays 0 for an exact cycle, which is returned without being replayed.
    int roundsRepeated = 0; // further rounds played with the same gain
    std::vector<std::string> moves;
};

// Plays one game with the search's bot; the cycle it came to, if any.
std::optional<Found> SearchGame(const Options& options, int seed, std::string& error) {
    Preferences::Use(nullptr);
    SimGame game(options, seed);
    if (auto booted = game.Boot(); !booted) {
        error = booted.error();
        return std::nullopt;
    }
    GameController& gc = game.Controller();
    struct Seen {
        int action;
        int score;
    };
    // From a shape's key to the action count and score of its latest visit. The start is entered
    // as action 0, so a return to the opening position is found too.
    std::map<std::string, Seen> shapes;
    shapes[ShapeStateKey(game.CurrentRecord())] = {0, gc.score};
    GameReport report;
    for (int action = 0; action < protocol::maxReplayActions && game.Step(report); ++action) {
        // Asked before the shapes are compared, so that an exact repeat is reported as such and
        // not taken for a mere return of the shape.
        if (const auto& cycle = game.FirstCycle()) {
            return Found{"exact", cycle->fromAction, cycle->length, 0, 0, cycle->moves};
        }
        const std::string shape = ShapeStateKey(game.CurrentRecord());
        const auto seen = shapes.find(shape);
        // A shape that is new, or back with the same score, is no gain or loss. Its entry moves to
        // this visit, so a later cycle is measured from the nearest one and not from the first.
        if (seen == shapes.end() || seen->second.score == gc.score) {
            shapes[shape] = {report.actions, gc.score};
            continue;
        }
        Found found;
        // For example, a shape seen at action 12 with score 40 and again at action 18 with score
        // 55 gives a gain of 15 and a length of 6, and the moves are those from index 12 on.
        found.gain = gc.score - seen->second.score;
        found.kind = found.gain > 0 ? "gaining" : "losing";
        found.fromAction = seen->second.action;
        found.length = report.actions - seen->second.action;
        found.moves.assign(game.Moves().begin() + seen->second.action, game.Moves().end());
        // The same moves again, round after round: the shape must come back with the same gain.
        for (int round = 0; round < kConfirmRounds; ++round) {
            // Taken anew each round, because the score keeps changing: every round must bring the
            // full gain by itself, not just in total.
            const int before = gc.score;
            bool played = true;
            for (const std::string& move : found.moves) {
                const std::optional<Action> parsed = ParseMove(move);
                // The recorded moves are performed directly, without the bot choosing. One that no
                // longer parses or is refused ends the confirmation, but the cycle is still
                // returned with the rounds counted so far.
                if (!parsed || !game.Perform(*parsed).ok()) {
                    played = false;
                    break;
                }
            }
            if (!played || gc.gameEnd ||
                ShapeStateKey(WriteGameState(GameSaveManager::CaptureGameState(gc))) != shape ||
                gc.score - before != found.gain)
                break;
            found.roundsRepeated += 1;
        }
        return found;
    }
    // A set error makes RunCycleSearch stop the whole search. A failure that says the game did not
    // end is left out, so that such a game counts simply as one without a cycle.
    if (report.failure && !game.FirstCycle() && report.failure->find("did not end") == std::string::npos)
        error = "seed " + std::to_string(seed) + ": " + *report.failure;
    return std::nullopt;
}

} // namespace

// Returns 0 when all games were played, whether or not cycles were found, and 3 at the first game
// that fails. In that case the cycles already printed stand, but no summary follows.
int RunCycleSearch(const Options& given) {
    const Date firstMonday = given.monday.value_or(Date{2026, 1, 5});
    int games = 0, exact = 0, gaining = 0, losing = 0, confirmed = 0;
    double bestGainPerRound = 0, bestGainPerAction = 0;
    nlohmann::ordered_json seeds = nlohmann::ordered_json::array();
    for (GameMode mode : {GameMode::normal, GameMode::weekly}) {
        for (int g = 0; g < given.games; ++g) {
            Options options = given;
            options.command = "play";
            options.mode = mode;
            // Both modes go through the same seeds, so a seed names a game only together with its
            // mode, and for weekly games its day.
            const int seed = given.seed + g;
            nlohmann::ordered_json where{{"mode", ToString(mode)}, {"seed", seed}, {"bot", options.bot}};
            if (mode == GameMode::weekly) {
                // Six games fill one week, one for each day, and after the last week the first
                // comes round again. With 4 weeks, game 13 gets week index 2 and day 2, so its
                // Monday is 14 days after the first. The modulo relies on weeks being at least 1,
                // which ParseOptions ensures.
                options.monday = AddDays(firstMonday, 7 * ((g / 6) % given.weeks));
                options.day = 1 + g % 6;
                where["monday"] = Text(*options.monday);
                where["day"] = options.day;
            }
            std::string error;
            const std::optional<Found> found = SearchGame(options, seed, error);
            ++games;
            if (!error.empty()) {
                std::fprintf(stderr, "tessmoor-sim: %s\n", error.c_str());
                return 3;
            }
            if (!found)
                continue;
            exact += found->kind == "exact" ? 1 : 0;
            gaining += found->kind == "gaining" ? 1 : 0;
            losing += found->kind == "losing" ? 1 : 0;
            if (found->kind == "gaining") {
                // Only a cycle that repeated its gain in all of the extra rounds counts as
                // confirmed.
                confirmed += found->roundsRepeated == kConfirmRounds ? 1 : 0;
                bestGainPerRound = std::max(bestGainPerRound, static_cast<double>(found->gain));
                // The cast keeps the fraction: a gain of 15 over 6 actions is 2.5 per action, not
                // 2.
                bestGainPerAction = std::max(bestGainPerAction, static_cast<double>(found->gain) / found->length);
            }
            nlohmann::ordered_json line = where;
            line["kind"] = found->kind;
            line["fromAction"] = found->fromAction;
            line["length"] = found->length;
            line["gainPerRound"] = found->gain;
            line["roundsRepeated"] = found->roundsRepeated;
            line["moves"] = found->moves;
            std::printf("%s\n", nlohmann::ordered_json{{"cycle", line}}.dump().c_str());
            // Caps the list in the summary at 50 entries; the counts still cover every cycle, and
            // each one has its own line above.
            if (seeds.size() < 50)
                seeds.push_back(where);
        }
    }
    nlohmann::ordered_json summary{{"games", games},
                                   {"bot", given.bot},
                                   {"cycles", exact + gaining + losing},
                                   {"exact", exact},
                                   {"gaining", gaining},
                                   {"gainingRepeated", confirmed},
                                   {"losing", losing},
                                   {"bestGainPerRound", bestGainPerRound},
                                   {"bestGainPerAction", bestGainPerAction},
                                   {"firstCycles", seeds}};
    std::printf("%s\n", nlohmann::ordered_json{{"summary", summary}}.dump().c_str());
    return 0;
}

} // namespace tessmoor::sim
