#pragma once
// The chaos deck: the player's choice of a card for each of the 36 god places of the chaos
// selection screen, stored in the general save data, and the deck a chaos game plays from it.
//
// Place k (0 to 35) belongs to the god name k (Fire0 .. Snow5 in enum order) and to the kingdom
// index k div 6 read as a KingdomType number (0 Fire, 1 Water, 2 Stone, 3 Desert, 4 Snow,
// 5 Wood), so the places named Wood0..Wood5 have kingdom index Stone. A place holds at most one
// card and a card stands on at most one place.
//
// The deck of a chaos game is the 36 chosen cards, each a copy of its catalogue record that
// carries the look of its place: the look of the place's kingdom index and position k mod 6,
// as a normal deck names its looks (place 12, Wood0, of kingdom index Stone, gives Stone0).
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "persist/PersistentRecords.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace tessmoor {

inline constexpr int kChaosPlaceCount = 36;

// The god name of place k.
GodName ChaosPlaceGodName(int place);
// The kingdom index of place k.
KingdomType ChaosPlaceKingdom(int place);
// The look a card chosen for place k carries in the game.
GodName ChaosPlaceLook(int place);

// Whether a card can be chosen at all: it is in the catalogue and is not WaterCreature7, which
// the selection screen never shows.
bool IsChoosableChaosCard(const CardList& catalogue, CardName card);

// A stored chaos deck read against the catalogue: for every place the card it may show, and a
// line for every stored record that cannot stand.
struct ChaosDeckReading {
    std::vector<std::optional<CardName>> places = std::vector<std::optional<CardName>>(kChaosPlaceCount);
    std::vector<std::string> faults;
    // Every place holds a card and nothing had to be cleared.
    bool Playable() const;
    int FilledPlaces() const;
};

// Reads the stored records place by place. A record is cleared (and named in a fault) when it
// lies beyond the 36th place, names another god or kingdom index than its place, names a card
// that cannot be chosen, or names a card an earlier place already holds; a missing record
// leaves its place free (also a fault). Records that are not in use are free places.
ChaosDeckReading ReadChaosDeck(const std::vector<ChaosDeckInfo>& stored, const CardList& catalogue);

// The 36 records the selection screen stores for these places, in place order.
std::vector<ChaosDeckInfo> ChaosDeckRecords(const std::vector<std::optional<CardName>>& places);

// The deck of a chaos game, in place order (the caller shuffles it): an error naming every
// fault unless the stored deck is playable.
Result<CardList> BuildChaosDeck(const std::vector<ChaosDeckInfo>& stored, const CardList& catalogue);

} // namespace tessmoor
