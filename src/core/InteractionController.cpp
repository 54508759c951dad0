/*
 * Feeds one pointer, finger or mouse, through began, moved and ended handlers that share the drag
 * state. A press on a card starts the drag and marks the tiles that accept it; moving the card far
 * enough detaches its god, which then follows the pointer or settles over a tile. Letting go
 * either hands card, god and tile to the game controller's coroutine or runs the return animation.
 * Both endings clear canTap, which gates the whole path, and the return sets it again when it is
 * done.
 */
#include "core/InteractionController.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/GameController.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/Physics2D.h"
#include "platform/Tween.h"
#include "tutorial/TutorialController.h"
#include "ui/LayerManager.h"
#include "ui/UIUtility.h"

namespace tessmoor {

void InteractionController::Update(float deltaTime) {
    if (!GC || !GC->canTap)
        return;
    Engine& engine = Engine::Get();
    const Input& input = engine.input();
    if (input.TouchCount() > 0) {
        if (input.TouchCount() != 1)
            return; // two fingers do nothing
        const Touch& t = input.GetTouch(0);
        HandleTouch(engine.camera().ScreenToWorld(t.position), t.phase, deltaTime);
        return;
    }
    const Vec3 world = engine.camera().ScreenToWorld(input.MousePosition());
    if (input.GetMouseButtonDown(0))
        HandleTouch(world, TouchPhase::Began, deltaTime);
    // The press frame yields Began and then Moved, so a drag is already followed in the frame it
    // starts.
    if (input.GetMouseButton(0) || input.GetMouseButtonDown(0))
        HandleTouch(world, TouchPhase::Moved, deltaTime);
    if (input.GetMouseButtonUp(0))
        HandleTouch(world, TouchPhase::Ended, deltaTime);
}

void InteractionController::HandleTouch(Vec3 world, TouchPhase phase, float deltaTime) {
    // A handler may end the player's turn; later phases of the same frame then do nothing.
    if (!GC->canTap)
        return;
    switch (phase) {
    case TouchPhase::Began: Began(world); break;
    case TouchPhase::Moved: Moved(world, deltaTime); break;
    case TouchPhase::Ended: Ended(world); break;
    default: break;
    }
}

void InteractionController::Began(Vec3 world) {
    auto hit = Physics2D::Raycast(world);
    if (!hit) {
        Log::Write("No hit");
        return;
    }
    if (hit->tag == "card") {
        Card* card = hit->node->GetComponent<Card>();
        if (!card)
            return;
        // Set before the early returns below, so a filled draggedCard does not mean that a drag is
        // running; isDraggingCard does.
        draggedCard = card;
        if (GC->gameInteractionState != GameInteractionState::build)
            return;
        // While the tutorial waits for a lock, cards are not dragged.
        if (GC->isTutorial && GC->tutorialController &&
            GC->tutorialController->IsAt(TutorialType::locking, 4))
            return;
        isDraggingCard = true;
        // Keeps the grabbed point of the card under the finger instead of pulling the card's
        // origin there.
        offSet = card->node().WorldPosition() - world;
        offSet.z = 0;
        // Serves both as the place a cancelled card returns to and as the zero point for the lift
        // distance in Moved.
        orgPosition = card->node().localPosition;
        card->cardUI->SetHighlight(true, 0.2f);
        AudioManager::PlaySoundEvent(SoundEvent::CardSelect);
        draggedHexTile = card->currentHexTile.Get();
        draggedObject = &card->node();
        UpdateBoardTileHighlight();
        GC->ToggleCreatureColliders(false);
        return;
    }
    if (hit->tag == "hexTile" && !GC->gameEnd) {
        HexTile* god = hit->node->GetComponent<HexTile>();
        const auto& gods = GC->boardController->gameHexTiles;
        // The tag alone is not enough, since gods carry it from the moment they are built; only
        // those listed in gameHexTiles open a tooltip.
        if (god && std::any_of(gods.begin(), gods.end(), [god](const Handle<HexTile>& g) { return g == god; }))
            DisplayTooltip(god->cardData);
    }
}

// Closes a share of the gap that grows with the frame time: about 0.28 of it at 60 frames per
// second (17 / 60). The cap at 1 makes a frame longer than 1/17 second land on the target instead
// of overshooting it. The node keeps its own z.
void InteractionController::Follow(Node& node, Vec3 target, float deltaTime) {
    const float f = std::min(1.0f, 17.0f * deltaTime);
    Vec3 p = node.WorldPosition();
    const float z = p.z;
    p = Lerp(p, target, f);
    p.z = z;
    node.SetWorldPosition(p);
}

// Splits the drag in two: the god becomes the dragged object while the card slides home. Setting
// cardIsVisible to false marks this second phase for Moved, Ended and CoResetDraggedCardPosition.
// Both handles must be filled, which Moved checks before calling.
void InteractionController::LiftGodOffCard() {
    Card* card = draggedCard.Get();
    HexTile* god = draggedHexTile.Get();
    card->cardIsVisible = false;
    god->node().SetParent(*GC->gameAnchor, true);
    GC->CreateParticle(std::string(ToString(god->kingdomType)) + "Particle", god->node().WorldPosition(), god, 0);
    DoShakeScale(god->node(), 0.6f, 0.3f);
    GC->ShakeBoard(1, 0.2f);
    AudioManager::PlaySoundEvent(SoundEvent::GodCardLeave);
    draggedObject = &god->node();
    card->cardUI->SetHighlight(false, 0.2f);
    DoLocalMove(card->node(), orgPosition, 0.3f).OnComplete([] {
        AudioManager::PlaySoundEvent(SoundEvent::CardDeselect);
    });
    // From here the god is centred on the finger, as the old offset belonged to the point where
    // the card was grabbed.
    offSet = {};
    god->hexTileUI->ToggleDrag(true, 0.2f);
    god->hexTileUI->MoveToLayer(210);
    // A locked card is unlocked as soon as its god lifts, before it is known whether the god will
    // land on a tile.
    if (card->isLocked) {
        card->isLocked = false;
        card->cardUI->ShowLock(false, false);
        GC->uIController->CheckIfCardWasUnlockedFromDrag();
        AudioManager::PlaySoundEvent(SoundEvent::ButtonUnlock);
    }
    if (card->cardAblilty == CardAblilty::CopyLastPlayedAbility)
        GC->ToggleCardCopyPreview(card, true);
}

// Has two phases, chosen by cardIsVisible: first the whole card follows the finger, then the god
// alone does, and only then are board tiles looked for.
void InteractionController::Moved(Vec3 world, float deltaTime) {
    if (GC->gameInteractionState != GameInteractionState::build || !isDraggingCard)
        return;
    Card* card = draggedCard.Get();
    HexTile* god = draggedHexTile.Get();
    if (!card || !god)
        return;
    const Vec3 target = world + offSet;
    if (card->cardIsVisible) {
        Follow(card->node(), target, deltaTime);
        const Vec3 moved = card->node().localPosition - orgPosition;
        // The sum is the distance travelled along towardsBoard. With {-1, 0, 0}, a move of (-160,
        // 20) gives 160, so the god lifts although the card has hardly risen.
        if (moved.y > 150 || moved.x * towardsBoard.x + moved.y * towardsBoard.y > 150)
            LiftGodOffCard();
        return;
    }
    auto hit = Physics2D::Raycast(world);
    if (hit && hit->tag == "boardHex") {
        HexTile* tile = hit->node->GetComponent<HexTile>();
        // Acts only when the target changes; otherwise each frame spent over the same tile would
        // restart the tweens and the sound.
        if (tile && currentBoardHexTarget != tile) {
            currentBoardHexTarget = tile;
            KillTweens(god->node());
            const Vec3 above = tile->node().WorldPosition() + Vec3{0, 30, 0};
            DoMove(god->node(), above, 0.1f);
            god->hexTileUI->MoveShadow({20, -20}, 0.1f);
            DoScale(god->node(), 1.0f, 0.2f);
            AudioManager::PlaySoundEvent(SoundEvent::GodBoardPreview);
            godDragLookOff = true;
        }
        return;
    }
    currentBoardHexTarget = nullptr;
    Follow(god->node(), target, deltaTime);
    // Runs once after leaving a tile. The tweens started for that tile have to stop, or they would
    // keep pulling the god back against Follow.
    if (godDragLookOff) {
        godDragLookOff = false;
        KillTweens(god->node());
        god->hexTileUI->MoveToLayer(150);
        god->hexTileUI->ToggleDrag(true, 0.2f);
    }
}

void InteractionController::Ended(Vec3 world) {
    auto hit = Physics2D::Raycast(world);
    if (GC->gameInteractionState == GameInteractionState::build) {
        if (isDraggingCard) {
            isDraggingCard = false;
            HexTile* god = draggedHexTile.Get();
            HexTile* tile = hit && hit->tag == "boardHex" ? hit->node->GetComponent<HexTile>() : nullptr;
            Card* card = draggedCard.Get();
            // The god must already be off its card: letting go with the card still visible sends
            // it home even if a tile lies under the finger. Whether the tile accepts the card is
            // not asked again, because UpdateBoardTileHighlight has disabled the colliders of
            // tiles that do not.
            if (tile && god && card && !god->currentBoardHex && !card->cardIsVisible) {
                // Cleared before the coroutine starts, so that no further touch is handled
                // meanwhile; nothing in this class sets it again after a successful drop.
                GC->canTap = false;
                currentBoardHexTarget = nullptr;
                Log::Write("Move To Board");
                ResetBoardTileHighlight();
                GC->Start(GC->CoAddHexTileToBoard(card, god, tile));
            } else {
                Start(CoResetDraggedCardPosition());
            }
        } else {
            GC->canTap = true;
        }
    } else if (GC->gameInteractionState == GameInteractionState::cardLock) {
        if (hit && hit->tag == "card")
            if (Card* card = hit->node->GetComponent<Card>()) {
                if (GC->isTutorial && GC->tutorialController)
                    GC->Start(GC->tutorialController->CoLockCardAndResume(card));
                else
                    GC->Start(GC->CoLockCard(card));
            }
    }
    RemoveTooltip();
}

// A tile that does not accept the card loses its collider and, if free, turns grey. An accepting
// tile glows and stays touchable; without a current mana gem it is tinted grey as well when free.
// Free tiles also show their price, whether or not it can be met. ResetBoardTileHighlight undoes
// the marks.
void InteractionController::UpdateBoardTileHighlight() {
    HexTile* god = draggedHexTile.Get();
    if (!god || !god->cardData)
        return;
    const CardData& record = *god->cardData;
    ManaGemItemController* gem = GC->manaGemController->currentManaGem.Get();
    for (HexTile* tile : GC->boardController->gridHexTiles) {
        const bool free = !tile->currentCreature;
        const bool accepts = GC->TileAcceptsCard(*tile, record);
        if (free)
            tile->hexTileUI->ShowPrice(GameController::PriceOfTile(*tile, record), accepts, 0.2f);
        if (accepts && gem) {
            tile->hexTileUI->ShowHighlight(0.2f);
            continue;
        }
        // Switched off first and on again below for an accepting tile. Each grid tile needs a
        // collider, as it is used here without a test.
        tile->node().collider->enabled = false;
        if (free)
            tile->hexTileUI->TintTo(UIUtility::HexToColor("#BFBFBF"), 0.2f);
        if (accepts) {
            tile->hexTileUI->ShowHighlight(0.2f);
            tile->node().collider->enabled = true;
        }
    }
    // The marked tiles by grid position, for whoever reads the log (the window tests).
    std::string open = "Open tiles:";
    for (HexTile* tile : GC->boardController->gridHexTiles)
        if (!tile->currentCreature && GC->TileAcceptsCard(*tile, record))
            open += " " + std::to_string(tile->x) + "," + std::to_string(tile->y);
    Log::Write(open);
}

void InteractionController::ResetBoardTileHighlight() {
    for (HexTile* tile : GC->boardController->gridHexTiles) {
        tile->hexTileUI->HideHighlight(0.2f);
        tile->hexTileUI->HidePrice(0.2f);
        tile->hexTileUI->FadeIcons(1.0f, 0.2f);
        // Occupied tiles are left out, so their colliders stay as they were.
        if (!tile->currentCreature)
            tile->node().collider->enabled = true;
        tile->hexTileUI->TintTo(UIUtility::HexToColor("#FFFFFF"), 0.2f);
    }
}

// Sends home whichever piece was being dragged. If the god was never lifted, the card slides back;
// otherwise the god returns to its anchor, since LiftGodOffCard has already sent the card. canTap
// stays false meanwhile, so a new drag cannot replace draggedCard or orgPosition halfway.
Co InteractionController::CoResetDraggedCardPosition() {
    ResetBoardTileHighlight();
    GC->canTap = false;
    Handle<Card> card = draggedCard;
    Handle<HexTile> god = draggedHexTile;
    if (card && card->cardIsVisible) {
        card->cardUI->SetHighlight(false, 0.2f);
        DoLocalMove(card->node(), orgPosition, 0.3f).OnComplete([] {
            AudioManager::PlaySoundEvent(SoundEvent::CardDeselect);
        });
    } else if (card && god) {
        god->node().SetParent(card->GodAnchor(), true);
        DoLocalRotate(god->node(), 0, 0.3f);
        DoLocalMove(god->node(), Vec3{0, 0, 0}, 0.3f).OnComplete([] {
            AudioManager::PlaySoundEvent(SoundEvent::GodCardReturn);
        });
        god->hexTileUI->ToggleDrag(false, 0.3f);
        card->cardIsVisible = true;
    }
    if (card && card->cardAblilty == CardAblilty::CopyLastPlayedAbility)
        GC->ToggleCardCopyPreview(card.Get(), false);
    // As long as the return tweens, so the sorting order is reset only when the pieces have
    // arrived.
    co_await Wait(0.3f);
    if (GC->layerManager)
        GC->layerManager->ResetSortingOrder();
    GC->canTap = true;
    currentBoardHexTarget = nullptr;
    GC->ToggleCreatureColliders(true);
}

// Shows a full card with its god, taken from the pool, over the tile at (1, 2). It stays until
// RemoveTooltip, which Ended calls on release.
void InteractionController::DisplayTooltip(const CardRef& cardData) {
    if (!cardData)
        return;
    Log::Write("Add Tooltip");
    HexTile* anchorTile = GC->boardController->TileAt(1, 2);
    Card* card = &TakeCardWithGod(GamePool(), node(), {}, cardData);
    Node& cardNode = card->node();
    if (anchorTile)
        cardNode.SetWorldPosition(anchorTile->node().WorldPosition());
    card->cardUI->SetHighlight(true, 0.2f);
    const int order = GC->layerManager ? GC->layerManager->GetNextHeighestSortingOrder() : 500;
    card->cardUI->MoveToLayer(order, true);
    // Keeps the shown card from being hit by raycasts and picked up like a draft card.
    cardNode.collider->enabled = false;
    tooltipCard = card;
}

// Clearing the handle makes a second call do nothing, so Ended can call this whether or not a
// tooltip was open.
void InteractionController::RemoveTooltip() {
    if (Card* card = tooltipCard.Get())
        GamePool().Return(card->node());
    tooltipCard = nullptr;
}

} // namespace tessmoor
