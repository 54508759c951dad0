/*
 * Sets pooled cards up from their records and manages the god that rides on each one.
 * TakeCardWithGod takes a card and a god from the pool, joins them and calls Setup, which copies
 * the record into both. A god goes back either through ReturnGodToPool or together with its card
 * in OnReturnedToPool; both check that it is still out of the pool, so the two paths may overlap.
 */
#include "core/Card.h"

#include "core/BoardController.h"
#include "core/GameController.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/SceneNames.h"
#include "core/view/CardUI.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"

namespace tessmoor {

namespace {

// Gives a god back to the game's pool if it is still out of it.
void ReturnToGamePool(Node& godNode) {
    // The pool is reached only while the engine exists, so a card returned during shutdown leaves
    // its god alone.
    if (!Engine::Exists()) {
        return;
    }
    ObjectPool& pool = GamePool();
    if (pool.IsTaken(godNode)) {
        pool.Return(godNode);
    }
}

} // namespace

void Card::Setup(CardRef cD) {
    // The parameter is empty after the move, so everything below reads through cardData. The
    // record must not be null.
    cardData = std::move(cD);
    cardName = cardData->cardName;
    kingdomType = cardData->kingdomType;
    cardValue = cardData->cardValue;
    kingdomAffinity = cardData->kingdomAffinity;
    cardAblilty = cardData->cardAbility;
    abilityDesc = cardData->abilityDesc;

    // A pooled card may still be locked from its last use.
    isLocked = false;
    cardUI->ShowLock(false, false);

    if (IsGameSceneActive()) {
        const GameController* game = GameController::Instance();
        // Outside the game scene, or without a board, the card keeps the number it had. With the
        // counter at 7, this card becomes 8.
        if (game != nullptr && game->boardController != nullptr) {
            game->boardController->currentCardID += 1;
            cardID = game->boardController->currentCardID;
        }
    }
    node().SetName(std::string{ToString(cardName)} + " - ID " + std::to_string(cardID));

    cardIsVisible = true;
    // A card without a god is still set up; only this part is skipped.
    if (HexTile* god = currentHexTile.Get()) {
        god->SetColliderEnabled(false);
        god->isBoardHex = false;
        god->node().SetParent(GodAnchor(), false);
        god->node().localPosition = {};
        god->hextileValue = cardData->cardValue;
        god->kingdomType = cardData->kingdomType;
        god->godName = cardData->godName;
        god->UpdateUI();
    }
    cardUI->Setup(*this);
}

Node& Card::GodAnchor() const {
    return *cardUI->godAnchor;
}

void Card::ReturnGodToPool() {
    if (HexTile* god = currentHexTile.Get()) {
        ReturnToGamePool(god->node());
    }
    currentHexTile = nullptr;
}

// The god leaves at once and only the card fades. The card itself stays out of the pool, so the
// caller has to return it after the wait.
Co Card::CoFadeOutCard(float speed) {
    Log::Write("Fade: " + node().Name());
    ReturnGodToPool();
    cardUI->FadeOut(speed);
    co_await Wait(speed);
}

void Card::OnReturnedToPool() {
    // Returning the card has already ended the handles of everything below it, so a god still
    // riding on the card is found among the card's children; one that has left the card (while
    // it is dragged) is still reachable through its handle.
    if (auto* riding = GodAnchor().GetComponentInChildren<HexTile>()) {
        ReturnToGamePool(riding->node());
    }
    ReturnGodToPool();
}

Card& TakeCardWithGod(ObjectPool& pool, Node& parent, Vec3 localPosition, const CardRef& record,
                      std::optional<int32_t> slot) {
    Node& cardNode = pool.Take(Card::kTemplateName, parent);
    cardNode.localPosition = localPosition;
    Card& card = *cardNode.GetComponent<Card>();
    Node& godNode = pool.Take(HexTile::kTemplateName, card.GodAnchor());
    godNode.localPosition = {};
    HexTile& god = *godNode.GetComponent<HexTile>();
    // The god must be attached before Setup, which fills and places only the god it finds in
    // currentHexTile.
    card.currentHexTile = &god;
    god.cardData = record;
    // Without a slot the god keeps the slotIndex it came with.
    if (slot)
        god.slotIndex = *slot;
    card.Setup(record);
    return card;
}

void RegisterCardTemplates(ObjectPool& pool) {
    pool.RegisterTemplate(Card::kTemplateName, [](Node& root) {
        root.SetTag(Card::kTag);
        Collider2D collider;
        collider.size = CardUI::kCardSize;
        root.collider = collider;
        auto& look = root.AddComponent<CardUI>();
        look.BuildParts();
        auto& card = root.AddComponent<Card>();
        // The two components point at each other, and Setup uses cardUI without a check, so the
        // link is made in the template.
        card.cardUI = &look;
        look.card = &card;
    });
}

} // namespace tessmoor
