/*
 * Reduces a saved record to a text that can be compared for equality. FullStateKey cuts just the
 * turn out of the text, while ShapeStateKey parses the JSON and also drops the values, so games
 * that differ only in those share a key.
 */
#include "sim/StateKey.h"

#include <nlohmann/json.hpp>

namespace tessmoor::sim {

std::string FullStateKey(std::string_view record) {
    // The turn is one of the record's last members: cut it out of the text as it stands.
    std::string key(record);
    static constexpr std::string_view kTurn = ",\"turn\":";
    if (const std::size_t at = key.find(kTurn); at != std::string::npos) {
        std::size_t end = at + kTurn.size();
        while (end < key.size() && key[end] != ',' && key[end] != '}')
            ++end;
        // The comma in front goes with the member: {"a":1,"turn":12,"b":2} becomes {"a":1,"b":2}.
        key.erase(at, end - at);
    }
    return key;
}

std::string ShapeStateKey(std::string_view record) {
    nlohmann::json j = nlohmann::json::parse(record, nullptr, false);
    // The parse does not throw; a text that is no JSON object falls back to the exact key.
    if (j.is_discarded() || !j.is_object())
        return FullStateKey(record);
    for (const char* member : {"turn", "score", "crystalCompleteBonus"})
        j.erase(member);
    for (const char* list : {"gameHexTiles", "currentDraftCards"})
        if (j.contains(list) && j[list].is_array())
            for (auto& god : j[list])
                god.erase("hexTileValue");
    if (j.contains("destroyedCreatures") && j["destroyedCreatures"].is_array())
        for (auto& destroyed : j["destroyedCreatures"])
            destroyed.erase("value");
    if (j.contains("powerCrystalDataList") && j["powerCrystalDataList"].is_array())
        for (auto& crystal : j["powerCrystalDataList"])
            for (const char* member : {"currentProgress", "kingdomValue", "extraValue"})
                crystal.erase(member);
    return j.dump();
}

} // namespace tessmoor::sim
