#pragma once
// The touch handler of the chaos selection screen: a touch on a free god lifts it and drags
// it; released on a card that holds no god it stays there, anywhere else it goes home. A touch
// on a god that stands on a card starts a long press: held still for 1.3 seconds, the god
// leaves the card and goes home; released earlier, or moved more than 45 screen units, the
// long press is cancelled. One touch at a time; the mouse stands in when no finger touches.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace tessmoor {

class Card;
class ChaosMenuController;
class HexTile;
class Node;

class ChaosInteractionController : public Component {
public:
    // Seconds before a held god counts as a long press, and then until it completes.
    static constexpr float kLongPressDelay = 0.4f;
    static constexpr float kLongPressHold = 0.9f;
    // Screen units a held touch may move before its long press is cancelled.
    static constexpr float kLongPressSlack = 45;

    bool canDrag = true;
    bool isDraggingGod = false;
    Handle<HexTile> draggedHexTile;
    Node* draggedObject = nullptr;
    Vec3 offSet{};
    Vec3 orgPosition{};
    Vec2 longPressStartTouchPosition{};
    bool longPressActive = false;
    bool hasCancledLongPress = false;
    bool longPressCompleted = false;
    ChaosMenuController* chaosMenuController = nullptr;

    void Update(float deltaTime) override;

    Co CoAddGodToCard(Card* card);
    Co CoResetDraggedGodPosition();
    Co CoLongPress(HexTile* god);
    void CancleLongPress();
    // The lifted look of the dragged god, or its resting look.
    void ToggleDrag(bool isActive, float speed);
    // The touch targets of the shown cards that hold no god.
    void ToggleCardColliders(bool isActive);

private:
    void TouchBegan(Vec2 screen);
    void TouchMoved(Vec2 screen, float deltaTime);
    void TouchEnded(Vec2 screen);
    void ClearDragState();
    bool longPressRunning_ = false;
    int longPressId_ = 0;
};

} // namespace tessmoor
