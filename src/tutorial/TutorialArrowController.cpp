/*
 * Drives one pooled arrow made of an icon over a light. CoDisplay starts the swing of the whole
 * node and fades both sprites in; CoRemove stops the swing, fades them out and hands the node back
 * to the pool. The loop and its stopping share moveGeneration_: a loop keeps the number it began
 * with and ends once StopMoving has raised it.
 */
#include "tutorial/TutorialArrowController.h"

#include "core/Feedback.h"
#include "core/GamePool.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Tween.h"
#include "tutorial/TutorialController.h"

namespace tessmoor {

void TutorialArrowController::BuildParts() {
    Node& root = node();
    arrowLight = &root.CreateChild("arrowLight");
    arrowLight->drawable.kind = DrawKind::Sprite;
    arrowLight->drawable.sprite = "tutorialArrowLight";
    arrowLight->drawable.size = {kArrowWidth * 1.8f, kArrowLength * 1.5f};
    arrowLight->localPosition = {0, -kArrowLength / 2, 0};
    arrowLight->sortingOrder = 252;
    arrowIcon = &root.CreateChild("arrowIcon");
    arrowIcon->drawable.kind = DrawKind::Sprite;
    arrowIcon->drawable.sprite = "tutorialArrow";
    arrowIcon->drawable.size = {kArrowWidth, kArrowLength};
    // The tip at the node's origin: the body hangs below it while the arrow points up.
    arrowIcon->localPosition = {0, -kArrowLength / 2, 0};
    arrowIcon->sortingOrder = 253;
}

Co TutorialArrowController::CoDisplay(TutorialArrowDirection direction) {
    KillTweens(node());
    // The number is raised before the new loop starts, so a loop left from an earlier use ends.
    // The node must already stand in its place, since the new loop takes that position as its
    // resting point.
    StopMoving();
    moveArrow = Start(CoMoveArrow(direction));
    arrowIcon->color.a = 0;
    arrowLight->color.a = 0;
    DoFade(*arrowIcon, 1, 1.0f).SetEase(Ease::OutSine);
    DoFade(*arrowLight, 1, 1.0f).SetEase(Ease::OutSine);
    co_return;
}

Co TutorialArrowController::CoMoveArrow(TutorialArrowDirection direction) {
    const int generation = moveGeneration_;
    Vec3 step{};
    if (direction == TutorialArrowDirection::bottom)
        step = {0, 10, 0};
    else if (direction == TutorialArrowDirection::up)
        step = {0, -10, 0};
    // Between the place it was put and 10 units away, measured from that place each time,
    // so that the swing does not drift.
    const Vec3 rest = node().localPosition;
    bool away = true;
    while (generation == moveGeneration_) {
        // With a resting y of 200, a bottom arrow goes to 210, back to 200 and so on; left and
        // right arrows have no step and stand still.
        if (step.y != 0)
            DoLocalMove(node(), away ? rest + step : rest, 0.5f).SetEase(Ease::InOutSine);
        co_await Wait(0.5f);
        away = !away;
    }
}

void TutorialArrowController::StopMoving() {
    ++moveGeneration_;
    KillTweens(node());
}

Co TutorialArrowController::CoRemove() {
    StopMoving();
    DoFade(*arrowIcon, 0, 1.0f).SetEase(Ease::OutSine);
    DoFade(*arrowLight, 0, 1.0f).SetEase(Ease::OutSine);
    co_await Wait(1.0f);
    GamePool().Return(node());
}

} // namespace tessmoor
