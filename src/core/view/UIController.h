#pragma once
// The HUD of the game scene: the score counting up, the turn, the refresh price, the lock
// and refresh buttons and their looks, the deck counters and the pause button. UpdateUI
// also computes the score, which the game controller keeps.
#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"

namespace tessmoor {

class GameController;
class Node;

class UIController : public Component {
public:
    GameController* GC = nullptr;

    Node* scoreText = nullptr;
    Node* turnText = nullptr;
    Node* refeshText = nullptr;
    Node* lockIcon = nullptr;
    Node* lockButton = nullptr;
    Node* refreshButton = nullptr;
    Node* pauseButton = nullptr;
    Node* lockButtonBG1 = nullptr;
    Node* lockButtonBG2 = nullptr;
    Node* deck0Text = nullptr;
    Node* deck1Text = nullptr;
    Node* deck2Text = nullptr;
    Node* manaBar = nullptr;

    // The number the score text shows right now (it counts up towards the score).
    int32_t shownScore = 0;

    // The score of the board: crystals' values truncated, plus gems scored, plus the
    // completion bonus.
    int32_t ComputeScore() const;
    void UpdateUI(bool isRestart = false);
    void ResetUI() { UpdateUI(true); }
    void UpdateDeckDisplayAmount();
    void UpdateLockButtonUI();
    void UpdateLockButton() { UpdateLockButtonUI(); }
    void CheckIfCardWasUnlockedFromDrag();
    Vec3 ScorePosition() const;

    // Builds the HUD's nodes under `parent` at their places on the reference canvas.
    static UIController& Build(Node& parent, GameController& gc);

private:
    Tween scoreCount_;
};

} // namespace tessmoor
