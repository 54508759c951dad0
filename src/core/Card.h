#pragma once
// A card of the draft: a face-up card in a draft slot, carrying the god that will stand on the
// board when it is played, or a face-down card of a slot's pile. Cards are pooled under the
// template "Card" of the game's pool (GamePool.h) and set up afresh each time they are dealt.
//
// The card copies the fields of its record when it is set up; abilities may later change its
// ability, and its god's value, kingdom and look, without touching the record.
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessmoor {

class CardAbilityController;
class CardUI;
class HexTile;
class Node;
class ObjectPool;

class Card : public Component {
public:
    static constexpr const char* kTemplateName = "Card";
    static constexpr const char* kTag = "card";

    // The card's look, on the same node; owned with the node.
    CardUI* cardUI = nullptr;
    // Not owned.
    CardAbilityController* cardAbilityController = nullptr;
    // The god the card carries; emptied when it is played.
    Handle<HexTile> currentHexTile;
    // The face shows; false while the god is dragged away from it.
    bool cardIsVisible = true;
    bool isLocked = false;
    // Unique within one game scene.
    int32_t cardID = 0;
    int32_t draftSlotIndex = 0;
    // The record shown; not owned by the card.
    CardRef cardData;

    // Copies of the record's fields, taken at set-up.
    CardName cardName = CardName::FireCreature1;
    int32_t cardValue = 0;
    KingdomType kingdomType = KingdomType::Fire;
    KingdomType kingdomAffinity = KingdomType::Fire;
    CardAblilty cardAblilty = CardAblilty::None;
    std::optional<std::string> abilityDesc;

    // Sets the card up to show cD. The caller has attached the god to currentHexTile and given
    // it its record and slot index: the god is placed at the card's god anchor and takes the
    // record's value, kingdom and look. In the game scene the card takes the board's next card
    // number.
    void Setup(CardRef cD);

    // Where the card's god sits.
    Node& GodAnchor() const;

    // Sends the god the card carries back to the pool and empties currentHexTile.
    void ReturnGodToPool();
    // The card leaves: its god goes back to the pool, and over `speed` seconds the card tilts,
    // rises and fades out.
    Co CoFadeOutCard(float speed);

    // A card that still carries a god gives it back to the pool with itself.
    void OnReturnedToPool() override;
};

// Registers the template "Card": a node tagged "card" with a box collider of the card's size,
// its look (CardUI and its parts) and the Card component wired to it.
void RegisterCardTemplates(ObjectPool& pool);

// A card from pool under parent at localPosition carrying a god from pool: the god has record
// (and slot, when given) and the card is set up from the record (see Card::Setup). The caller
// gives the god what differs from the record, such as a value or a look.
Card& TakeCardWithGod(ObjectPool& pool, Node& parent, Vec3 localPosition, const CardRef& record,
                      std::optional<int32_t> slot = std::nullopt);

} // namespace tessmoor
