#pragma once
// Keeps the running game continuable. After every completed step of play SaveGameState
// captures the live game into a game state record and stores its text in the player's general
// save data; when the game scene starts and a saved game of the chosen mode (and, for a weekly
// game, of the day) exists, CoRestoreGameState rebuilds the board, the crystals, the draft,
// its piles and the mana gems from it instead of dealing a new game.
//
// A restored game stands exactly where the saved one stood: the turn counter, each draft
// card's slot and lock, and the draft's seeded source (its seed and the draws taken from it)
// are kept in members of our own. A stored text that cannot be read, or a record that does not
// fit the scene (see CheckRecordFitsScene), is corrupt: it is logged, cleared, and a new game
// is dealt instead of a broken board.
#include "core/GameTypes.h"
#include "platform/Manager.h"
#include "platform/Result.h"
#include "state/GameState.h"

#include <optional>
#include <string>

namespace tessmoor {

class GameController;

class GameSaveManager : public SingleInstance<GameSaveManager> {
public:
    // The record CoRestoreGameState rebuilds the game from.
    GameState currentGameState;

    // Captures the running game and stores it; nothing in the tutorial or without the player's
    // data.
    void SaveGameState();
    // The stored record the game scene should continue, or none: none stored, another mode,
    // another weekday, or corrupt (then logged and cleared).
    std::optional<GameState> RecordToRestore(GameMode selectedMode, int32_t weekdayIndex);
    // Rebuilds the game of the turn engine from currentGameState, all in its first step.
    Co CoRestoreGameState();
    // Empties the stored game and saves the player's data.
    void ClearSavedGame();

    // The record of the running game as it stands.
    static GameState CaptureGameState(const GameController& game);
    // Why a record cannot be rebuilt in the game's scene, if it cannot.
    static Result<void> CheckRecordFitsScene(const GameState& record, const GameController& game);
    // The stored text, or empty.
    static std::string StoredText();

private:
    // A save's record, at its defaults between saves, and the memory its text is written into.
    GameState saving_;
    std::string savingText_;
};

} // namespace tessmoor
