#pragma once
// The six-score set: a mode's last six game scores form a set, its average (integer
// division) is the set's result, and the best average ever reached is the player's
// highscore. A full set is closed (its scores cleared and the next task made) when the
// player leaves the result screen, or at once when the task's reward (removing one score)
// was already used in it. Each mode closes only its own set: a chaos set never clears the
// normal scores.
//
// The result screen, the abandoning of a saved game and the simulator all record a finished
// game through here, so that they keep the same rules.
#include "core/GameTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tessmoor {

class GameController;

struct RecordedGame {
    int32_t score = 0;
    GameMode mode = GameMode::normal;
    // The mode's scores after this game, newest first.
    std::vector<int32_t> set;
    // The set's average when the set is complete.
    std::optional<int32_t> average;
    // The average beat the best one before it.
    bool newBest = false;
    // The best average after this game (0 when none).
    int32_t best = 0;
};

class ScoreSet {
public:
    static constexpr int kSize = 6;

    // The mode's scores in the player's data, newest first.
    static std::vector<int32_t> ScoresOf(GameMode mode);
    // The sum of the scores divided by their count, truncated.
    static int32_t Average(const std::vector<int32_t>& scores);
    // The greatest value of the gods on the board, 0 without any.
    static int32_t BestGodValue(const GameController& game);

    // Adds the score to the mode's set; a complete set is averaged, submitted and may set a
    // new best; the game's score and its best god are submitted and a cloud save is asked
    // for. Everything is saved.
    static RecordedGame RecordFinishedGame(int32_t score, GameMode mode, int32_t bestGodValue);
    // Closes the mode's set if it holds six scores (a full set whose reward was not taken):
    // clears it and makes the next task. True when it did.
    static bool CloseFullSet(GameMode mode);
    // Closes the mode's set whatever it holds (the reward was used already).
    static void CloseSet(GameMode mode);
    // The task's reward: removes the score at `index` of the mode's set and marks the reward
    // used. False, and a log line, when there is no such score or no active task.
    static bool RemoveScore(GameMode mode, int index);
    // Counts the saved running game as one with score 0 and drops it; a set this completes
    // is averaged and closed as on the result screen.
    static void AbandonSavedGame();
};

} // namespace tessmoor
