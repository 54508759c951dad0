#pragma once
// Turns touches on the game screen into the player's moves: dragging a card out of the
// draft, lifting its god off the card and dropping it on a tile the player can pay for,
// cancelling a drag, tapping a card to lock it during the lock selection, and holding a
// placed god to see its card. One touch (or the mouse) per frame, only while the turn
// engine lets the player act.
#include "core/CardData.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace tessmoor {

class Card;
class GameController;
class HexTile;
class Node;
enum class TouchPhase;

class InteractionController : public Component {
public:
    GameController* GC = nullptr;

    bool isDraggingCard = false;
    Handle<Card> draggedCard;
    Handle<HexTile> draggedHexTile;
    Handle<Node> draggedObject;
    Handle<HexTile> currentBoardHexTarget;
    Vec3 offSet{};
    Vec3 orgPosition{};
    // The way from the draft to the board, in the draft's space: a card moved more than
    // 150 units up, or that far this way, lets its god go. The landscape layout, with the
    // board beside the draft, points it left.
    Vec3 towardsBoard{0, 1, 0};
    Handle<Card> tooltipCard;
    // The drag look of the god is marked off while it rests over a tile.
    bool godDragLookOff = false;

    void Update(float deltaTime) override;

    void UpdateBoardTileHighlight();
    void ResetBoardTileHighlight();
    void DisplayTooltip(const CardRef& cardData);
    void RemoveTooltip();
    Co CoResetDraggedCardPosition();

private:
    void HandleTouch(Vec3 world, TouchPhase phase, float deltaTime);
    void Began(Vec3 world);
    void Moved(Vec3 world, float deltaTime);
    void Ended(Vec3 world);
    void Follow(Node& node, Vec3 target, float deltaTime);
    void LiftGodOffCard();
};

} // namespace tessmoor
