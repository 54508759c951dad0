#pragma once
// The names of a list of card records, for comparing decks and pools by their cards.
#include "core/CardData.h"

#include <vector>

namespace tessmoor {

inline std::vector<CardName> NamesOf(const CardList& cards) {
    std::vector<CardName> names;
    for (const CardRef& card : cards) {
        names.push_back(card->cardName);
    }
    return names;
}

} // namespace tessmoor
