#pragma once

// The card catalogue read from the game data asset (GameData.json).
//
// The root object holds "cardDataBaseData", the card entries in catalogue order, and
// "resourceDataBaseData", which is read and ignored. Enumerations are accepted as integers or
// as member names; members the reader does not know are ignored and missing members keep their
// defaults. Any fault stops the whole catalogue: the asset is trusted, so a fault is a broken
// build of the data, and the message names the file, the entry, the member and the fault.

#include "core/CardData.h"
#include "platform/Result.h"

#include <string_view>

namespace tessmoor {

Result<CardList> ParseCardCatalogue(std::string_view jsonText, std::string_view fileName);

// The first record of that name, or null.
CardRef FindCard(const CardList& cards, CardName cardName);

} // namespace tessmoor
