#include "sim/StateKey.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tessmoor::sim {

std::string FullStateKey(std::string_view record) {
    // The turn is one of the record's last members, and a record names it once: the key is the
    // text around it, copied once, and the search starts from the end.
    static constexpr std::string_view kTurn = ",\"turn\":";
    const std::size_t at = record.rfind(kTurn);
    if (at == std::string_view::npos)
        return std::string(record);
    std::size_t end = at + kTurn.size();
    while (end < record.size() && record[end] != ',' && record[end] != '}')
        ++end;
    std::string key;
    key.reserve(record.size() - (end - at));
    key.append(record.substr(0, at)).append(record.substr(end));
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
