/*
 * Turns touches, or the mouse, into two gestures on the gods of the chaos screen: dragging a free
 * god and long-pressing one that stands on a card. TouchBegan picks the gesture, TouchMoved
 * carries or cancels it, and TouchEnded starts the coroutine that settles a dragged god. The menu
 * keeps the places and saves the deck; it hears of the outcome through GodPutOnCard and
 * GodTakenOffCard. While a god settles canDrag is false and Update ignores input, so the drag
 * state is not overwritten before ClearDragState.
 */
#include "chaos/ChaosInteractionController.h"

#include "chaos/ChaosMenuController.h"
#include "chaos/CardScreen.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Physics2D.h"
#include "platform/Tween.h"
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace tessmoor {
using namespace card_screen;
namespace {
// Each frame a dragged god covers this much of its way to the finger per second.
constexpr float kFollowRate = 17;

std::optional<RaycastHit> HitAt(Vec2 screen) {
    return Physics2D::Raycast(Engine::Get().camera().ScreenToWorld(screen));
}
} // namespace

void ChaosInteractionController::Update(float deltaTime) {
    if (!canDrag || !chaosMenuController)
        return;
    const Input& input = Engine::Get().input();
    // With two or more fingers down neither branch runs, and the gesture's state stays as it is
    // until the count drops again.
    if (input.TouchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        switch (touch.phase) {
        case TouchPhase::Began:
            TouchBegan(touch.position);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            TouchMoved(touch.position, deltaTime);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            TouchEnded(touch.position);
            break;
        }
    } else if (input.TouchCount() == 0) {
        const Vec2 at = input.MousePosition();
        // A press is tested where the button went down, since the pointer may already have moved
        // off the god by this frame.
        if (input.GetMouseButtonDown(0))
            TouchBegan(input.MouseDownPosition());
        else if (input.GetMouseButton(0))
            TouchMoved(at, deltaTime);
        else if (input.GetMouseButtonUp(0))
            TouchEnded(at);
    }
}

void ChaosInteractionController::TouchBegan(Vec2 screen) {
    const auto hit = HitAt(screen);
    if (!hit) {
        Log::Write("No hit");
        return;
    }
    if (hit->tag != HexTile::kGodTag) {
        const Vec3 at = Engine::Get().camera().ScreenToWorld(screen);
        Log::Write("Touch on " + hit->node->Name() + " at " + std::to_string(static_cast<int>(at.x)) + ", " +
                   std::to_string(static_cast<int>(at.y)));
        return;
    }
    HexTile* god = hit->node->GetComponent<HexTile>();
    // Null for a god tile that is not one of the menu's places; such a touch starts nothing.
    GodSelectionInfo* place = chaosMenuController->PlaceOf(god);
    if (!place)
        return;
    draggedHexTile = god;
    draggedObject = &god->node();
    // A god on a card is not dragged: isDraggingGod stays false, so TouchMoved leaves it where it
    // is and only a completed long press frees it.
    if (place->currentCard) {
        longPressStartTouchPosition = screen;
        hasCancledLongPress = false;
        Start(CoLongPress(god));
        return;
    }
    isDraggingGod = true;
    const Vec3 world = Engine::Get().camera().ScreenToWorld(screen);
    const Vec3 at = god->node().WorldPosition();
    // Keeps the god under the same point of the finger. A god at (100, 200) touched at (90, 195)
    // gives the offset (10, 5), which TouchMoved adds to each later finger position.
    offSet = {at.x - world.x, at.y - world.y, 0};
    orgPosition = at;
    // Scrolling the list stops while a god is carried over it.
    chaosMenuController->scrollUI->vertical = false;
    // Needs draggedHexTile, set above. It also turns the god's collider off, so the ray on release
    // can find the card beneath the god.
    ToggleDrag(true, 0.2f);
    ToggleCardColliders(true);
}

void ChaosInteractionController::TouchMoved(Vec2 screen, float deltaTime) {
    if (longPressRunning_ && !hasCancledLongPress) {
        const float dx = screen.x - longPressStartTouchPosition.x;
        const float dy = screen.y - longPressStartTouchPosition.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Measured from the start of the press, not from the last frame, so slow drifting adds up.
        // A move of (27, 36) is 45 and still held; (30, 40) is 50 and cancels.
        if (distance > kLongPressSlack) {
            Log::Write("Long press moved " + std::to_string(distance));
            CancleLongPress();
        }
    }
    HexTile* god = draggedHexTile.Get();
    if (!isDraggingGod || !god)
        return;
    const Vec3 world = Engine::Get().camera().ScreenToWorld(screen);
    const Vec3 target{world.x + offSet.x, world.y + offSet.y, 0};
    const Vec3 at = god->node().WorldPosition();
    // Covers a share of the remaining way: at 0.02 seconds a frame 0.02 * 17 = 0.34 of it. A slow
    // frame of 0.1 seconds would give 1.7, and the limit of 1 stops the god from shooting past the
    // finger.
    const float step = std::clamp(deltaTime * kFollowRate, 0.0f, 1.0f);
    god->node().SetWorldPosition({at.x + (target.x - at.x) * step, at.y + (target.y - at.y) * step, at.z});
}

void ChaosInteractionController::TouchEnded(Vec2 screen) {
    // Released before the hold was complete. No drag can be under way in this case, so cancelling
    // is all there is to do.
    if (longPressRunning_ && !longPressCompleted) {
        CancleLongPress();
        return;
    }
    longPressActive = false;
    longPressCompleted = false;
    if (!isDraggingGod || !draggedHexTile)
        return;
    const auto hit = HitAt(screen);
    Log::Write("Selection: " + (hit ? hit->node->Name() : std::string("none")));
    if (hit && hit->tag == Card::kTag) {
        Log::Write("Card");
        Card* card = hit->node->GetComponent<Card>();
        // Asks the menu again whether the card is free, which keeps the rule of one god to a card;
        // an occupied card sends the god home.
        if (card && !chaosMenuController->PlaceOnCard(card)) {
            Start(CoAddGodToCard(card));
            return;
        }
    }
    Start(CoResetDraggedGodPosition());
}

void ChaosInteractionController::ClearDragState() {
    isDraggingGod = false;
    draggedHexTile = nullptr;
    draggedObject = nullptr;
    offSet = {};
    longPressActive = false;
    longPressCompleted = false;
}

void ChaosInteractionController::ToggleDrag(bool isActive, float speed) {
    HexTile* god = draggedHexTile.Get();
    if (!god)
        return;
    HexTileUI& look = *god->hexTileUI;
    if (isActive) {
        god->SetColliderEnabled(false);
        look.MoveToLayer(menu_layer::kDraggedGod);
        DoScale(god->node(), 1.1f, speed).SetEase(Ease::OutBack);
        DoLocalMove(*look.hexTileShadow, Vec3{30, -30, 0}, speed).SetEase(Ease::OutBack);
        DoFade(*look.hexTileShadow, 0.3f, speed);
        return;
    }
    god->SetColliderEnabled(true);
    DoLocalMove(*look.hexTileShadow, Vec3{}, speed).SetEase(Ease::InSine);
    DoFade(*look.hexTileShadow, 0, speed);
    DoScale(god->node(), 1.0f, speed);
}

// Only while a god is carried are cards touch targets, and then only the free ones; passing false
// turns off those with a god as well.
void ChaosInteractionController::ToggleCardColliders(bool isActive) {
    for (const Handle<Card>& card : chaosMenuController->currentDisplayedCards)
        if (card)
            card->cardUI->SetTouchable(isActive && !chaosMenuController->PlaceOnCard(card.Get()));
}

Co ChaosInteractionController::CoAddGodToCard(Card* cardIn) {
    // Held as a handle because the card may be gone when the wait below ends; the test after the
    // wait relies on it.
    Handle<Card> card(cardIn);
    HexTile* god = draggedHexTile.Get();
    if (!god || !card)
        co_return;
    canDrag = false;
    ToggleDrag(false, 0.2f);
    god->node().SetParent(card->GodAnchor(), true);
    DoLocalMove(god->node(), Vec3{0, 0, 11}, 0.2f).SetEase(Ease::InSine);
    co_await Wait(0.2f);
    // Looked up after the wait rather than before it, as the pointer leads into the menu's list,
    // which may be refilled meanwhile.
    GodSelectionInfo* place = chaosMenuController->PlaceOf(draggedHexTile.Get());
    if (place && card)
        chaosMenuController->GodPutOnCard(*place, *card);
    chaosMenuController->scrollUI->vertical = true;
    ToggleCardColliders(false);
    ClearDragState();
    // Input opens again only after the state is cleared; a touch let in earlier would have its new
    // drag wiped by ClearDragState.
    canDrag = true;
}

Co ChaosInteractionController::CoResetDraggedGodPosition() {
    HexTile* god = draggedHexTile.Get();
    if (!god)
        co_return;
    canDrag = false;
    ToggleDrag(false, 0.3f);
    // Home is where the drag began, in its place's own space: a window turned meanwhile has
    // moved the place, and the god goes where it stands now.
    DoLocalMove(god->node(), Vec3{}, 0.3f).SetEase(Ease::InSine);
    co_await Wait(0.3f);
    chaosMenuController->scrollUI->vertical = true;
    if (HexTile* back = draggedHexTile.Get())
        back->hexTileUI->MoveToLayer(menu_layer::kFreeGod);
    ToggleCardColliders(false);
    ClearDragState();
    canDrag = true;
}

Co ChaosInteractionController::CoLongPress(HexTile* godIn) {
    Handle<HexTile> god(godIn);
    // A long press cancelled early leaves its sequence waiting; a newer one makes it stale.
    const int id = ++longPressId_;
    longPressRunning_ = true;
    Log::Write("Start Long PRESS");
    co_await Wait(kLongPressDelay);
    // Both tests are needed: a newer press sets hasCancledLongPress back to false, so only the id
    // tells this one that it is stale, while the flag covers a cancel with no press after it.
    if (id != longPressId_ || hasCancledLongPress)
        co_return;
    longPressActive = true;
    longPressCompleted = false;
    co_await Wait(kLongPressHold);
    if (id != longPressId_)
        co_return;
    longPressCompleted = true;
    // A cancel during the second wait does not return early but runs on to the clean-up below; the
    // god stays on its card.
    if (hasCancledLongPress) {
        Log::Write("Canceled LONG PRESS");
    } else if (GodSelectionInfo* place = chaosMenuController->PlaceOf(god.Get()); place && place->currentCard) {
        Log::Write("LONG PRESS");
        chaosMenuController->GodTakenOffCard(*place);
    }
    longPressActive = false;
    longPressRunning_ = false;
    // Lets go of the pressed god, unless a drag has begun since: then these fields belong to the
    // drag.
    if (draggedHexTile == god.Get() && !isDraggingGod) {
        draggedHexTile = nullptr;
        draggedObject = nullptr;
    }
}

// Only sets flags; the waiting CoLongPress reads them when it wakes. Clearing longPressRunning_ at
// once keeps TouchEnded from taking a later release for the end of this press.
void ChaosInteractionController::CancleLongPress() {
    hasCancledLongPress = true;
    longPressRunning_ = false;
    longPressActive = false;
}

} // namespace tessmoor
