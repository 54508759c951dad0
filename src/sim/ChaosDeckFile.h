#pragma once
// The chaos deck a simulated chaos game plays, read from a file: the stored form of the
// general save data's chaos deck, either as the array of its 36 records or as an object with
// that array under "chaosDeck". The deck must be whole and valid for the catalogue.
#include "core/CardData.h"
#include "persist/PersistentRecords.h"
#include "platform/Result.h"

#include <string>
#include <vector>

namespace tessmoor::sim {

Result<std::vector<ChaosDeckInfo>> ReadChaosDeckText(const std::string& text, const CardList& catalogue);
Result<std::vector<ChaosDeckInfo>> ReadChaosDeckFile(const std::string& path);

// Puts the deck into the player's stored data in the preference store, keeping the rest; an
// error when the stored data cannot be read whole.
Result<void> StoreChaosDeck(const std::vector<ChaosDeckInfo>& deck);

} // namespace tessmoor::sim
