#pragma once
// Questions the turn engine and the HUD ask of the cards in the draft slots.
#include <vector>

#include "core/GameTypes.h"

namespace tessmoor {

class Card;
class DraftController;

// The cards in the slots, in slot order; empty slots are left out.
std::vector<Card*> DraftCards(const DraftController& draft);
// True when a slot holds that card.
bool IsInDraft(const DraftController& draft, const Card* card);
bool AnyCardLocked(const DraftController& draft);
bool AnyCardWithAbility(const DraftController& draft, CardAblilty ability);
// Unlocks every locked card; its overlay fades out without a sound.
void UnlockAllCards(const DraftController& draft);

} // namespace tessmoor
