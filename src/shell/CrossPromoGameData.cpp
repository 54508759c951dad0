/*
 * Turns the service's JSON text into game records, with faults handled at two levels.
 * ParseCrossPromoGameInfo fails as a whole when the outer shape is wrong, while an error from
 * ReadRecord costs only that one record. The kept records stay in the order of the array.
 */
#include "shell/CrossPromoGameData.h"

#include "platform/JsonText.h"

namespace tessmoor {
namespace {
// The record, or why it is skipped.
Result<CrossPromoGameData> ReadRecord(const nlohmann::json& record) {
    if (!record.is_object())
        return Error{"not an object"};
    CrossPromoGameData game;
    const std::pair<const char*, std::string*> members[] = {
        {"gameName", &game.gameName},       {"gameDesc", &game.gameDesc},
        {"gameIconURL", &game.gameIconURL}, {"storeURLiOS", &game.storeURLiOS},
        {"storeURLAndroid", &game.storeURLAndroid},
    };
    for (const auto& [name, into] : members) {
        auto it = record.find(name);
        if (it == record.end())
            continue;
        // A null value is refused here too, whereas an absent member just leaves its field empty.
        if (!it->is_string())
            return Error{std::string("member \"") + name + "\" is not a string"};
        *into = it->get<std::string>();
    }
    if (game.gameName.empty())
        return Error{"no \"gameName\""};
    return game;
}
} // namespace

Result<CrossPromoGameInfo> ParseCrossPromoGameInfo(std::string_view text, std::vector<std::string>* skipped) {
    Result<nlohmann::json> doc = ParseJson(text, JsonLimits{256u * 1024u, 8});
    if (!doc)
        return Error{"the cross-promotion list is not readable: " + doc.error()};
    if (!doc.value().is_object())
        return Error{"the cross-promotion list is not a JSON object"};
    CrossPromoGameInfo info;
    auto list = doc.value().find("crossPromoGameData");
    // An explicit null counts as a missing list, not as an error.
    if (list == doc.value().end() || list->is_null())
        return info;
    if (!list->is_array())
        return Error{"the cross-promotion list's \"crossPromoGameData\" is not an array"};
    // The index counts skipped records too: if the second of three has no name, two are kept and
    // the note begins with "game record 1".
    for (std::size_t i = 0; i < list->size(); ++i) {
        Result<CrossPromoGameData> game = ReadRecord((*list)[i]);
        if (game)
            info.crossPromoGameData.push_back(std::move(game).value());
        else if (skipped)
            skipped->push_back("game record " + std::to_string(i) + ": " + game.error());
    }
    return info;
}

} // namespace tessmoor
