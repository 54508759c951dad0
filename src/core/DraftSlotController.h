#pragma once
// One of the three draft slots: it shows at most one face-up card, and its node is the parent
// of that card and of the slot's pile of face-down cards.
#include "platform/Component.h"
#include "platform/Object.h"

namespace tessmoor {

class Card;

class DraftSlotController : public Component {
public:
    // The card shown in the slot; empty when the slot is empty. A card that went back to the
    // pool reads empty too.
    Handle<Card> currentDraftCard;

    bool IsEmpty() const { return !currentDraftCard; }
};

} // namespace tessmoor
