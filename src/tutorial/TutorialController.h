#pragma once
// The tutorial: a scripted first game in the game scene. It builds the board piece by piece
// and explains crystals, cards, the mana bar, crystal scores, locking, refreshing and the
// game's end in speech bubbles with pointing arrows. The player continues with a tap
// release; twice the script hands the board over (one placement, one lock) and the turn
// engine's and the touch interaction's checks below bring it back.
//
// The position in the script is (topic, step); it only moves forward and is not saved.
// Leaving the scene ends the tutorial; the flag stored at its start keeps it from being
// offered again.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

class Card;
class GameController;
class KingdomUIController;
class Node;
class TutorialArrowController;
class TutorialBubbleController;

enum class TutorialType { intro = 0, powercrystals, cards, manabar, crystalscore, locking, refresh, gameend };
inline constexpr int kTutorialTypeCount = 8;
// The direction in which an arrow points.
enum class TutorialArrowDirection { bottom = 0, left = 1, right = 2, up = 3 };

std::string_view ToString(TutorialType type);
// How many steps a topic has: 3, 5, 8, 11, 9, 6, 5, 4 (51 in all).
int TutorialStepCount(TutorialType type);
// The term of a step's text: "tutorial." + topic + ".step." + step.
std::string TutorialTerm(TutorialType type, int step);

class TutorialController : public Component {
public:
    GameController* GC = nullptr;

    TutorialType currentTutorialType = TutorialType::intro;
    int currentTutorialStep = 1;
    bool canTap = false;
    bool canContinue = false;
    std::vector<Handle<TutorialBubbleController>> tutorialBubbles;
    std::vector<Handle<TutorialArrowController>> tutorialArrows;

    // What an arrow on screen points at: the object, and where the arrow stands. Kept for
    // the checks of the layout and for tests that act where the arrows point.
    struct ArrowTarget {
        Handle<TutorialArrowController> arrow;
        Handle<Node> target;
        TutorialArrowDirection direction = TutorialArrowDirection::bottom;
    };
    std::vector<ArrowTarget> arrowTargets;

    // The pause menu is open: taps do not reach the script meanwhile.
    bool pauseMenuOpen = false;

    bool IsAt(TutorialType type, int step) const {
        return currentTutorialType == type && currentTutorialStep == step;
    }
    // Waiting for the board: the player's placement or lock moves the script on.
    bool IsInHandOver() const;

    void DisplayTutorialBubble(const std::string& text, Vec3 position, Node* parent);
    void UpdateTutorialBubbleText(const std::string& text);
    void RemoveTutorialBubbles();
    // `target` is what the arrow points at (for the layout checks and the log).
    void DisplayTutorialArrow(Vec3 position, Node* parent, TutorialArrowDirection direction, Node* target);
    void RemoveTutorialArrows();

    Co CoStartTutorial();
    Co CoNextTutorialStep();
    Co CoContinueTutorial();
    Co CoHandleTouch(int touchFingerId, Vec3 touchPosition, int touchPhase);

    // The turn engine's check at the end of a turn in the tutorial (after the placement).
    // True when it moved the script on.
    bool ResumeAfterPlacement();
    // The touch interaction's lock in the tutorial: locks the card, then moves the script
    // on when it was waiting for that lock.
    Co CoLockCardAndResume(Card* card);

    // The pause menu opens (before it takes the board's input) or closes with Back. Closing
    // during a hand-over gives the board back the input it had when the menu opened.
    void OnPauseMenuOpened();
    void OnPauseMenuClosed();

    void Update(float deltaTime) override;

private:
    Co CoRunStep();
    Co CoBoardBuildUp();
    Co CoIconReveal(KingdomUIController& crystal, std::string_view kingdomName);
    Co CoEndTutorial();
    void Tap();
    void HandOver();
    std::string StepText() const;
    void NewBubble();
    void ArrowAbove(Node& target, float raise);
    void SetHudShown(Node* node, bool shown);
    // Whether a press at this world point is on the pause button (not a tap of the script).
    bool IsOnPauseButton(Vec3 world) const;
    bool pressStartedOnPause_ = false;
    // The board took input when the pause menu opened.
    bool boardHadInput_ = false;
};

} // namespace tessmoor
