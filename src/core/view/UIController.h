#pragma once
// The HUD of the game scene: the score counting up, the turn, the refresh price, the lock
// and refresh buttons and their looks, the deck counters and the pause button. UpdateUI
// also computes the score, which the game controller keeps.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "core/view/GameLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

    // Layout objects, moved as a whole on tall screens and widened on tablets.
    Node* GameBoard = nullptr;  // the board with its crystals
    Node* GodsAnchor = nullptr; // the gods standing on the board follow it
    Node* DraftArea = nullptr;
    Node* deckUI = nullptr;
    Node* ManaUI = nullptr;
    Node* ScoreUI = nullptr;
    Node* frame = nullptr;
    Node* buttonFrameL = nullptr;
    Node* buttonFrameR = nullptr;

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

    // Opens the pause menu (through openPauseMenu) when the board takes input, and in the
    // tutorial at any time.
    void Pause();
    std::function<void()> openPauseMenu;

    // Builds the HUD's nodes under `parent` at their places on the reference canvas.
    static UIController& Build(Node& parent, GameController& gc);

    // Places the layout objects as the plan says, from where they stood when the layout
    // was first applied, and logs where the board and the draft now stand.
    void ApplyLayout(const GameLayoutPlan& plan);
    // The plan for the screen in use.
    static GameLayoutPlan CurrentPlan();
    // Re-applies the layout when the window's shape or size changed.
    void Update(float deltaTime) override;
    void OnStart() override;

    // The three draft cards' ability texts share one size: the largest at which all fit.
    void FitDraftTexts();
    float draftTextSize = 38;
    // Every card of the draft, in the slots and in their piles, takes the layout's height.
    void ShapeDraftCards();
    float cardExtraHeight = 0;

    bool layoutApplied = false;
    ScreenShape appliedShape = ScreenShape::Phone;

private:
    struct Placed {
        Node* node;
        Vec3 base;
        Vec2 baseSize;
    };
    void RememberBase();
    std::vector<Placed> bases_;
    VisibleWorld appliedWorld_;
    float appliedOffset_ = -1;
    // The texts the size was last fitted to, in slot order.
    std::vector<std::string> fittedDraftTexts_;
    // ... and the cards' extra height then.
    float fittedExtraHeight_ = -1;
    Tween scoreCount_;
};

} // namespace tessmoor
