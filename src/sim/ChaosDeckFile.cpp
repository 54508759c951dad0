/*
 * Reads a chaos deck from text or a file, checks it against the card catalogue, and can write a
 * deck into the stored player data. ReadChaosDeckFile loads the file and the catalogue and leaves
 * parsing and checking to ReadChaosDeckText. StoreChaosDeck does no such check itself: it takes
 * the deck as given and replaces only that part of the stored data.
 */
#include "sim/ChaosDeckFile.h"

#include "chaos/ChaosDeck.h"
#include "core/CardCatalogue.h"
#include "core/GameDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Assets.h"
#include "platform/PreferenceStore.h"

#include <fstream>
#include <sstream>

namespace tessmoor::sim {

Result<std::vector<ChaosDeckInfo>> ReadChaosDeckText(const std::string& text, const CardList& catalogue) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    // Only the first character that is not blank decides the form. A bare array is wrapped into an
    // object below, so that one reader serves both forms; empty or blank text goes to that reader
    // unchanged.
    const bool isArray = first != std::string::npos && text[first] == '[';
    std::vector<std::string> faults;
    GeneralSaveData general;
    ReadGeneralSaveData(isArray ? "{\"chaosDeck\":" + text + "}" : text, general, faults);
    if (!faults.empty())
        return Error{"the chaos deck is not readable: " + faults.front()};
    const ChaosDeckReading reading = ReadChaosDeck(general.chaosDeck, catalogue);
    // The message gives the number of filled places and then every fault, so that a deck can be
    // corrected in one go.
    if (!reading.Playable()) {
        std::string message = "the chaos deck has " + std::to_string(reading.FilledPlaces()) + " of " +
                              std::to_string(kChaosPlaceCount) + " gods on cards";
        for (const std::string& fault : reading.faults)
            message += "; " + fault;
        return Error{message};
    }
    return general.chaosDeck;
}

Result<std::vector<ChaosDeckInfo>> ReadChaosDeckFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{path + ": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    Result<std::string> catalogueText = Assets::ReadText(GameDataManager::kAssetPath);
    if (!catalogueText)
        return Error{catalogueText.error()};
    Result<CardList> catalogue = ParseCardCatalogue(catalogueText.value(), GameDataManager::kAssetPath);
    if (!catalogue)
        return Error{catalogue.error()};
    Result<std::vector<ChaosDeckInfo>> deck = ReadChaosDeckText(text.str(), catalogue.value());
    // The path is put in front here because ReadChaosDeckText knows only the text, not where it
    // came from.
    if (!deck)
        return Error{path + ": " + deck.error()};
    return deck;
}

Result<void> StoreChaosDeck(const std::vector<ChaosDeckInfo>& deck) {
    PreferenceStore& store = Preferences::Get();
    std::vector<std::string> faults;
    PersistentData envelope;
    GeneralSaveData general;
    const std::string stored = store.GetString(prefs::persistenData);
    if (stored.empty()) {
        // As the app leaves a first start.
        general.hasResetHighscore = true;
    } else {
        ReadPersistentData(stored, envelope, faults);
        // The general save data is a string inside the envelope, so two reads are needed. Both add
        // to the same fault list, and one test covers them.
        ReadGeneralSaveData(envelope.generalSaveDataData, general, faults);
        // Writing back what could not be read whole would lose the rest of it.
        if (!faults.empty())
            return Error{"the stored player data is not readable, so the chaos deck is not put into it: " +
                         faults.front()};
    }
    // From here the order runs inside out: the deck goes into the general data, that is written as
    // text into the envelope, and the envelope is written as text into the store. The other fields
    // keep what was read above.
    general.chaosDeck = deck;
    envelope.generalSaveDataData = WriteGeneralSaveData(general);
    store.SetString(prefs::persistenData, WritePersistentData(envelope));
    return store.Save();
}

} // namespace tessmoor::sim
