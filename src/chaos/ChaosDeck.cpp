/*
 * Turns stored chaos deck records into a checked reading, and a complete reading into the cards of
 * a game. The place number is the common key: god name, kingdom and look are all computed from it,
 * so a record is checked against its own position in the list. ReadChaosDeck collects faults
 * instead of stopping at the first, and BuildChaosDeck makes cards only from a reading that is
 * full and free of faults. ChaosDeckRecords goes the other way, from places to records.
 */
#include "chaos/ChaosDeck.h"

#include "core/CardCatalogue.h"

#include <algorithm>
#include <set>

namespace tessmoor {

GodName ChaosPlaceGodName(int place) {
    return static_cast<GodName>(place);
}

KingdomType ChaosPlaceKingdom(int place) {
    return static_cast<KingdomType>(place / godNamesPerKingdom);
}

// Place 35 has the god name Snow5, but 35 / 6 = 5 is Wood and 35 % 6 = 5, so its card carries the
// look at position 5 of Wood. The result of GodNameFor is dereferenced unchecked, so place must
// lie in 0 to 35.
GodName ChaosPlaceLook(int place) {
    return *GodNameFor(ChaosPlaceKingdom(place), place % godNamesPerKingdom);
}

bool IsChoosableChaosCard(const CardList& catalogue, CardName card) {
    return card != CardName::WaterCreature7 && FindCard(catalogue, card) != nullptr;
}

bool ChaosDeckReading::Playable() const {
    return faults.empty() && FilledPlaces() == kChaosPlaceCount;
}

int ChaosDeckReading::FilledPlaces() const {
    return static_cast<int>(std::count_if(places.begin(), places.end(), [](const auto& p) { return p.has_value(); }));
}

ChaosDeckReading ReadChaosDeck(const std::vector<ChaosDeckInfo>& stored, const CardList& catalogue) {
    ChaosDeckReading reading;
    std::set<CardName> taken;
    for (std::size_t j = 0; j < stored.size(); ++j) {
        const ChaosDeckInfo& record = stored[j];
        const std::string at = "chaos deck record " + std::to_string(j);
        if (j >= static_cast<std::size_t>(kChaosPlaceCount)) {
            reading.faults.push_back(at + " lies beyond the " + std::to_string(kChaosPlaceCount) +
                                     " god places and is dropped");
            continue;
        }
        const int place = static_cast<int>(j);
        // Unused records are skipped before their names are compared, so whatever god or card they
        // still carry is no fault.
        if (!record.isInUse)
            continue;
        if (record.godName != ChaosPlaceGodName(place) || record.godKingdomType != ChaosPlaceKingdom(place)) {
            reading.faults.push_back(at + " names the god " + ToStringOrNumber(record.godName) + " of kingdom " +
                                     ToStringOrNumber(record.godKingdomType) + " for the place of " +
                                     std::string{ToString(ChaosPlaceGodName(place))} + " of kingdom " +
                                     std::string{ToString(ChaosPlaceKingdom(place))} + " and is cleared");
            continue;
        }
        if (!IsChoosableChaosCard(catalogue, record.cardName)) {
            reading.faults.push_back(at + " names the card " + ToStringOrNumber(record.cardName) +
                                     ", which cannot be chosen, and is cleared");
            continue;
        }
        // A card is claimed only here, after the other checks, so a record cleared above leaves
        // its card free for a later god. Of two valid records with one card, the lower place keeps
        // it.
        if (!taken.insert(record.cardName).second) {
            reading.faults.push_back(at + " names " + std::string{ToString(record.cardName)} +
                                     ", which an earlier god already holds, and is cleared");
            continue;
        }
        reading.places[j] = record.cardName;
    }
    // An empty list gives no fault, though Playable still fails on it with 0 filled places.
    if (stored.size() < static_cast<std::size_t>(kChaosPlaceCount) && !stored.empty())
        reading.faults.push_back("the chaos deck holds " + std::to_string(stored.size()) + " records for " +
                                 std::to_string(kChaosPlaceCount) + " god places");
    return reading;
}

std::vector<ChaosDeckInfo> ChaosDeckRecords(const std::vector<std::optional<CardName>>& places) {
    std::vector<ChaosDeckInfo> records;
    for (int k = 0; k < kChaosPlaceCount; ++k) {
        ChaosDeckInfo record;
        const std::optional<CardName> card =
            static_cast<std::size_t>(k) < places.size() ? places[static_cast<std::size_t>(k)] : std::nullopt;
        record.isInUse = card.has_value();
        // FireCreature1 only fills the field of a free place: ReadChaosDeck skips the record on
        // isInUse before it looks at the card.
        record.cardName = card.value_or(CardName::FireCreature1);
        record.godName = ChaosPlaceGodName(k);
        record.godKingdomType = ChaosPlaceKingdom(k);
        records.push_back(record);
    }
    return records;
}

Result<CardList> BuildChaosDeck(const std::vector<ChaosDeckInfo>& stored, const CardList& catalogue) {
    const ChaosDeckReading reading = ReadChaosDeck(stored, catalogue);
    if (!reading.Playable()) {
        std::string message = "the chaos deck cannot be played: " + std::to_string(reading.FilledPlaces()) + " of " +
                              std::to_string(kChaosPlaceCount) + " gods hold a card";
        for (const std::string& fault : reading.faults)
            message += "; " + fault;
        return Error{message};
    }
    CardList deck;
    for (int k = 0; k < kChaosPlaceCount; ++k) {
        // Both dereferences rest on Playable: every place is filled, and ReadChaosDeck found each
        // card in this same catalogue. The look is set on the clone, so the catalogue record keeps
        // its own.
        CardRef card = Clone(*FindCard(catalogue, *reading.places[static_cast<std::size_t>(k)]));
        card->godName = ChaosPlaceLook(k);
        deck.push_back(std::move(card));
    }
    return deck;
}

} // namespace tessmoor
