#pragma once
// The tutorial played through headless: a tap whenever the script waits for one, the
// placement and the lock it hands over to the board, each through synthetic touches. The
// game's invariants and the script's order are checked after every action.
#include "platform/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessmoor::sim {

class SimGame;

struct TutorialReport {
    // Every step the script ran, as "topic / step", in order.
    std::vector<std::string> steps;
    int taps = 0;
    // The flag as the preference store holds it at the end.
    bool storedAsShown = false;
    // A new normal game took over after the end and waits for the player.
    bool nextGameReady = false;
    // The end went to the main menu instead (a game was saved before the tutorial began).
    bool endedInMainMenu = false;
};

// What the bot does besides the script's taps, to show that bad input changes nothing.
struct TutorialMischief {
    // Taps (press and release) while a step is still running.
    bool tapDuringSteps = false;
    // At the placement: first drops the god on a tile that does not take it.
    bool dropOnRefusingTile = false;
    // At the lock: first tries to drag a card.
    bool dragDuringLock = false;
};

// A look at the game whenever the script waits for the player; a text when something is wrong.
using TutorialStepCheck = std::function<std::optional<std::string>(SimGame&)>;

// Plays the tutorial of a game booted with the "tutorial" command to its end and the start of
// the next game; an error names the step where the script stopped or went wrong.
Result<TutorialReport> PlayTutorial(SimGame& game, const TutorialMischief& mischief = {},
                                    const TutorialStepCheck& check = {});

} // namespace tessmoor::sim
