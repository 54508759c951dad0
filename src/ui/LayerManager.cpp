/*
 * Hands out drawing orders for the board's pieces. ResetSortingOrder lays tiles, gods and draft
 * cards out afresh, and GetNextHeighestSortingOrder then counts up from where it ended, so the
 * first piece lifted after a full reset gets 115.
 */
#include "ui/LayerManager.h"

#include "core/BoardController.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/DraftSlotController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/view/CardUI.h"
#include "core/view/HexTileUI.h"
#include "platform/Node.h"

namespace tessmoor {

int LayerManager::GetNextHeighestSortingOrder() {
    highestSortingOrder += 15;
    return highestSortingOrder;
}

void LayerManager::ResetSortingOrder() {
    // The base for the gods below: at x 2, y 3 a tile gets 2 + 9 + 10 = 21 and a god 2 + 15 + 50 =
    // 67.
    highestSortingOrder = 50;
    if (!GC || !GC->boardController)
        return;
    for (HexTile* tile : GC->boardController->gridHexTiles)
        tile->hexTileUI->MoveToLayer(tile->x + 3 * tile->y + 10);
    for (const Handle<HexTile>& god : GC->boardController->gameHexTiles)
        if (god)
            god->hexTileUI->MoveToLayer(god->x + 5 * god->y + highestSortingOrder);
    if (DraftController* draft = GC->draftController) {
        for (std::size_t k = 0; k < draft->draftSlots.size(); ++k) {
            Card* card = draft->draftSlots[k]->currentDraftCard.Get();
            if (!card)
                continue;
            const auto& pile = draft->SlotDeck(static_cast<int>(k));
            Card* top = pile.empty() ? nullptr : pile.back().Get();
            // Two above the back of the pile's top card, or 5 when the pile is empty.
            const int layer = top ? top->cardUI->cardBack->sortingOrder + 2 : 5;
            card->cardUI->MoveToLayer(layer, true);
        }
    }
    highestSortingOrder = 100;
}

} // namespace tessmoor
