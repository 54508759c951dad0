/*
 * Each answer comes from a fresh walk over the slots, so nothing is cached and a result holds only
 * until a slot changes. DraftCards makes that walk and the other functions loop over what it
 * returns, so none of them has to deal with an empty slot.
 */
#include "core/DraftQueries.h"

#include "core/Card.h"
#include "core/DraftController.h"
#include "core/view/CardUI.h"

namespace tessmoor {
std::vector<Card*> DraftCards(const DraftController& draft) {
    std::vector<Card*> cards;
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        if (Card* c = draft.SlotCard(i))
            cards.push_back(c);
    return cards;
}

// A null card gives false, because DraftCards leaves empty slots out of its list.
bool IsInDraft(const DraftController& draft, const Card* card) {
    for (Card* c : DraftCards(draft))
        if (c == card)
            return true;
    return false;
}

bool AnyCardLocked(const DraftController& draft) {
    for (Card* c : DraftCards(draft))
        if (c->isLocked)
            return true;
    return false;
}

bool AnyCardWithAbility(const DraftController& draft, CardAblilty ability) {
    for (Card* c : DraftCards(draft))
        if (c->cardAblilty == ability)
            return true;
    return false;
}

// Unlocks every locked draft card; the overlay fades out.
void UnlockAllCards(const DraftController& draft) {
    for (Card* c : DraftCards(draft))
        if (c->isLocked) {
            c->isLocked = false;
            c->cardUI->ShowLock(false, false);
        }
}

} // namespace tessmoor
