#pragma once
// A god destroyed by an ability, kept so that later abilities can bring it back; the saved game
// carries the list.
#include "core/CardData.h"
#include "core/GameTypes.h"

#include <cstdint>

namespace tessmoor {

struct DestroyedCreature {
    KingdomType kingdomType = KingdomType::Fire;
    int32_t value = 0;
    CardRef cardData;
    GodName godName = GodName::Fire0;
};

} // namespace tessmoor
