#pragma once

// One card as the game uses it: built from a catalogue entry, deep-copied into decks, carried by
// the god of a draft card and saved with the game.
//
// Records are shared through CardRef. A plain copy of a list of CardRef shares the records with
// its source, which is how a reshuffled deck keeps the looks given to the generated one; Clone
// makes records that share nothing, which is how a deck is built from the catalogue.

#include "core/GameTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessmoor {

// Fields in declaration order; the saved game writes them in this order too.
struct CardData {
    CardName cardName = CardName::FireCreature1;
    int32_t cardPack = 0;
    KingdomType kingdomType = KingdomType::Fire;
    // Never set by the game; carried along for the saved form.
    KingdomType godType = KingdomType::Fire;
    // The look given when a deck is built; Fire0 in the catalogue.
    GodName godName = GodName::Fire0;
    int32_t cardValue = 0;
    KingdomType kingdomAffinity = KingdomType::Fire;
    CardAblilty cardAbility = CardAblilty::None;
    // Never empty: an empty description is held as no description.
    std::optional<std::string> abilityDesc;

    bool operator==(const CardData&) const = default;
};

using CardRef = std::shared_ptr<CardData>;
using CardList = std::vector<CardRef>;

// A new record equal to card.
CardRef Clone(const CardData& card);

// New records equal to those of cards, in the same order; an empty entry stays empty.
CardList Clone(const CardList& cards);

} // namespace tessmoor
