/*
 * Keeps each mode's finished scores in the player's data and works out what a full set earns.
 * RecordFinishedGame adds a score, reads the mode's scores back and averages them once there are
 * kSize, but leaves them in place; CloseFullSet or CloseSet clears them later and has the next
 * task made. AbandonSavedGame does both halves in one call for a game that was not played out. The
 * functions hold no state of their own: they fetch the managers' instances when called and cope
 * with a missing one.
 */
#include "shell/ScoreSet.h"

#include "cloud/CloudSaveManager.h"
#include "cloud/HighscoreAchievementManager.h"
#include "core/BoardController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "persist/PersistentDataManager.h"
#include "persist/TaskManager.h"
#include "platform/Log.h"
#include "state/GameState.h"

#include <algorithm>
#include <numeric>

namespace tessmoor {
namespace {
using Board = HighscoreAchievementManager::LeaderBoardType;

void Submit(int64_t score, Board board) {
    if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance())
        games->SubmitScore(score, board, false);
}

void MakeNextTask() {
    if (TaskManager* tasks = TaskManager::Instance())
        tasks->CreateNextTask();
    else
        Log::Error("No task manager: the next task is made at the next start.");
}

// Submits a complete set's average and keeps it when it is a new best.
void TakeAverage(PersistentDataManager& data, RecordedGame& game) {
    game.average = ScoreSet::Average(game.set);
    Submit(*game.average, Board::highscoreBestScore);
    // The comparison is strict: with a best of 500, an average of 500 is no new best, and nothing
    // is saved here.
    if (data.highscores.bestGameHighscore < *game.average) {
        data.highscores.bestGameHighscore = *game.average;
        game.newBest = true;
        data.Save();
    }
    // Read back after the possible update, so it is right whether or not the average won.
    game.best = data.highscores.bestGameHighscore;
}
} // namespace

std::vector<int32_t> ScoreSet::ScoresOf(GameMode mode) {
    std::vector<int32_t> scores;
    // Without player data the result is empty, which callers see as a set that is not full.
    if (const PersistentDataManager* data = PersistentDataManager::Instance())
        for (const HighscoreData& entry : data->highscores.highscoreList)
            if (entry.gameMode == mode)
                scores.push_back(entry.score);
    return scores;
}

int32_t ScoreSet::Average(const std::vector<int32_t>& scores) {
    if (scores.empty())
        return 0;
    // The int64_t start value makes the whole sum 64-bit: six scores of 1,000,000,000 add up to
    // 6,000,000,000, too much for 32 bits, while their average fits again.
    const int64_t sum = std::accumulate(scores.begin(), scores.end(), int64_t{0});
    // The size is cast to a signed type so that the division stays signed. A sum of 10 over 6
    // scores gives 1.
    return static_cast<int32_t>(sum / static_cast<int64_t>(scores.size()));
}

int32_t ScoreSet::BestGodValue(const GameController& game) {
    int32_t best = 0;
    if (game.boardController)
        for (const Handle<HexTile>& god : game.boardController->gameHexTiles)
            if (god)
                best = std::max(best, god->hextileValue);
    return best;
}

RecordedGame ScoreSet::RecordFinishedGame(int32_t score, GameMode mode, int32_t bestGodValue) {
    RecordedGame game;
    game.score = score;
    game.mode = mode;
    PersistentDataManager* data = PersistentDataManager::Instance();
    // The game returned here has only its score and mode filled in; nothing is submitted and no
    // cloud save is asked for.
    if (!data) {
        Log::Error("No player data: the score " + std::to_string(score) + " is not recorded.");
        return game;
    }
    // Set beforehand so that an incomplete set still reports the standing best; TakeAverage
    // overwrites it.
    game.best = data->highscores.bestGameHighscore;
    // Must come before ScoresOf, or the set would lack this game and its sixth score would not
    // complete it.
    data->AddHighscore(score, mode);
    game.set = ScoresOf(mode);
    if (game.set.size() == static_cast<std::size_t>(kSize))
        TakeAverage(*data, game);
    Log::Write("Recorded a " + std::string(ToString(mode)) + " game of " + std::to_string(score) + ": " +
               std::to_string(game.set.size()) + " of " + std::to_string(kSize) + " in the set" +
               (game.average ? ", average " + std::to_string(*game.average) : std::string()));
    if (CloudSaveManager* cloud = CloudSaveManager::Instance())
        cloud->SaveCurrentSaveWithProgressCheck();
    Submit(score, Board::highscoreBestGameScore);
    Submit(bestGodValue, Board::highscoreBestCreatureScore);
    return game;
}

void ScoreSet::CloseSet(GameMode mode) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data)
        return;
    data->ResetScoresForGameMode(mode);
    data->Save();
    Log::Write("Closed the " + std::string(ToString(mode)) + " set");
    MakeNextTask();
}

bool ScoreSet::CloseFullSet(GameMode mode) {
    // Counting the stored scores makes a repeated call harmless: once the set is cleared it
    // returns false and no second task is made.
    if (ScoresOf(mode).size() != static_cast<std::size_t>(kSize))
        return false;
    CloseSet(mode);
    return true;
}

bool ScoreSet::RemoveScore(GameMode mode, int index) {
    PersistentDataManager* data = PersistentDataManager::Instance();
    const std::vector<int32_t> scores = ScoresOf(mode);
    if (!data || index < 0 || static_cast<std::size_t>(index) >= scores.size() ||
        !data->generalSaveData.currentActiveTask) {
        Log::Write("Highscore not deleted");
        return false;
    }
    auto& list = data->highscores.highscoreList;
    const int32_t s = scores[static_cast<std::size_t>(index)];
    // Matches by mode and value, so of two equal scores the first in the list goes. The search
    // cannot fail, because the value was just read from this same list, and so the erase below has
    // a valid position.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const HighscoreData& e) { return e.gameMode == mode && e.score == s; });
    list.erase(it);
    data->generalSaveData.currentActiveTask->taskCompletedScoreRemoved = true;
    data->Save();
    return true;
}

void ScoreSet::AbandonSavedGame() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    if (!data)
        return;
    const std::string text = data->generalSaveData.gameState.value_or("");
    Result<GameState> saved = ReadGameState(text);
    if (saved) {
        const GameMode mode = saved.value().gameMode;
        data->AddHighscore(0, mode);
        Log::Write("Abandoned a " + std::string(ToString(mode)) + " game: a 0 joins its set");
        // A weekly game gets its 0 too, but its set is neither averaged nor closed here.
        if (mode != GameMode::weekly) {
            // Only carries the scores into TakeAverage; its result fields are dropped afterwards.
            RecordedGame set;
            set.set = ScoresOf(mode);
            if (set.set.size() == static_cast<std::size_t>(kSize)) {
                TakeAverage(*data, set);
                data->ResetScoresForGameMode(mode);
                data->Save();
                MakeNextTask();
            }
        }
    } else {
        Log::Error("Game State corrupt.");
    }
    // Runs for a corrupt state as well, so that it is not read again. The save below also keeps
    // the added 0 when the set was not full.
    data->generalSaveData.gameState = std::string();
    data->Save();
}

} // namespace tessmoor
