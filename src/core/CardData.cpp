/*
 * Copies card records into new ones, so that a look given to a copy leaves its source unchanged.
 */
#include "core/CardData.h"

namespace tessmoor {

CardRef Clone(const CardData& card) {
    return std::make_shared<CardData>(card);
}

CardList Clone(const CardList& cards) {
    CardList copies;
    copies.reserve(cards.size());
    for (const CardRef& card : cards) {
        copies.push_back(card ? Clone(*card) : nullptr);
    }
    return copies;
}

} // namespace tessmoor
