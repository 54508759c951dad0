#pragma once
// A pointing arrow of the tutorial, taken from the pool "Game" as "TutorialArrow". Its tip
// is at its node's origin and it points up unrotated; the script turns it. It fades in,
// bobs towards what it points at (up and down arrows) and fades out when removed, going
// back to the pool at the end.
#include "platform/Co.h"
#include "platform/Component.h"

namespace tessmoor {

class Node;
enum class TutorialArrowDirection;

inline constexpr const char* kTutorialArrowTemplate = "TutorialArrow";

class TutorialArrowController : public Component {
public:
    static constexpr float kArrowLength = 150;
    static constexpr float kArrowWidth = 120;

    Node* arrowIcon = nullptr;
    Node* arrowLight = nullptr;
    SequenceRef moveArrow;

    Co CoDisplay(TutorialArrowDirection direction);
    Co CoMoveArrow(TutorialArrowDirection direction);
    Co CoRemove();

    void BuildParts();

private:
    // Ends the bobbing: the loop leaves at its next turn and its tween stops at once.
    void StopMoving();
    int moveGeneration_ = 0;
};

} // namespace tessmoor
