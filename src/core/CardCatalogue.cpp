/*
 * Turns the JSON text of the card catalogue into a list of card records, or into one error
 * message. Small readers each check one JSON value and throw on the first fault, handing down a
 * location string that grows into the path named in the message. ParseCardCatalogue catches those
 * throws and the JSON library's own, so callers see a Result. It also keeps the last good result
 * for each thread and hands out clones of it, so callers never share records with the kept copy.
 */
#include "core/CardCatalogue.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tessmoor {

namespace {

using nlohmann::json;

// A fault in the asset, carried out of the nested readers to the one place that turns it into
// the returned error; it never leaves this file.
struct DataFault {
    std::string message;
};

// Never returns, so the readers may use a value straight after the check that calls this.
[[noreturn]] void Fail(const std::string& where, const std::string& fault) {
    throw DataFault{where + ": " + fault};
}

// How a found value is named in a message: scalars as written, containers by kind.
std::string Describe(const json& value) {
    if (value.is_object()) {
        return "an object";
    }
    if (value.is_array()) {
        return "an array";
    }
    return value.dump();
}

// Has no body here: an enum read through ReadEnum needs its own specialisation.
template <GameEnum E> constexpr std::string_view Noun();
template <> constexpr std::string_view Noun<KingdomType>() {
    return "kingdom";
}
template <> constexpr std::string_view Noun<CardName>() {
    return "card";
}
template <> constexpr std::string_view Noun<CardAblilty>() {
    return "ability";
}

// A number written with a fraction or exponent, such as 3.0, is held as floating point and is
// refused.
int32_t ReadInt32(const json& value, const std::string& where) {
    if (!value.is_number_integer()) {
        Fail(where, "expected an integer, found " + Describe(value));
    }
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    // The parser holds non-negative integers as unsigned, so the range is tested in the type held.
    // Read as int64_t first, 18446744073709551615 would turn into -1 and pass.
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(highest)
                          : value.get<int64_t>() >= lowest && value.get<int64_t>() <= highest;
    if (!fits) {
        Fail(where, value.dump() + " does not fit in 32 bits");
    }
    return static_cast<int32_t>(value.get<int64_t>());
}

// A member name (exact letter case) or an integer that is a declared value, given either as a
// JSON number or as decimal text.
template <GameEnum E> E ReadEnum(const json& value, const std::string& where) {
    std::optional<E> parsed;
    if (value.is_string()) {
        parsed = ParseEnum<E>(value.get<std::string>());
    } else if (value.is_number_integer()) {
        // Valid numbers run from 0 to EnumCount - 1; this relies on the enum's values having no
        // gaps. A number outside leaves `parsed` empty.
        const bool fits = value.is_number_unsigned()
                              ? value.get<uint64_t>() < static_cast<uint64_t>(EnumCount<E>)
                              : value.get<int64_t>() >= 0 && value.get<int64_t>() < EnumCount<E>;
        if (fits) {
            parsed = static_cast<E>(value.get<int64_t>());
        }
    } else {
        Fail(where, "expected a " + std::string{Noun<E>()} + " name or number, found " + Describe(value));
    }
    // Unknown names and out-of-range numbers both end here; a value of the wrong JSON kind has
    // already failed above.
    if (!parsed) {
        Fail(where, value.dump() + " names no " + std::string{Noun<E>()});
    }
    return *parsed;
}

// Both null and "" give no description, which keeps CardData's rule that abilityDesc is never an
// empty string.
std::optional<std::string> ReadDescription(const json& value, const std::string& where) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        Fail(where, "expected a text or null, found " + Describe(value));
    }
    auto text = value.get<std::string>();
    return text.empty() ? std::nullopt : std::optional<std::string>{std::move(text)};
}

// An absent optional member keeps the CardData default, but one present as null is not absent:
// "cardPack": null fails as a non-integer. Only abilityDesc accepts null.
CardRef ReadEntry(const json& entry, const std::string& where) {
    if (!entry.is_object()) {
        Fail(where, "expected an object, found " + Describe(entry));
    }
    // Extends the entry's path for messages, for example to "GameData.json:
    // cardDataBaseData[3].cardValue".
    const auto member = [&](const char* name) { return where + "." + name; };
    auto card = std::make_shared<CardData>();
    if (const auto it = entry.find("cardName"); it != entry.end()) {
        card->cardName = ReadEnum<CardName>(*it, member("cardName"));
    }
    if (const auto it = entry.find("cardPack"); it != entry.end()) {
        card->cardPack = ReadInt32(*it, member("cardPack"));
    }
    if (const auto it = entry.find("kingdomType"); it != entry.end()) {
        card->kingdomType = ReadEnum<KingdomType>(*it, member("kingdomType"));
    }
    if (const auto it = entry.find("cardValue"); it != entry.end()) {
        card->cardValue = ReadInt32(*it, member("cardValue"));
    }
    // The affinity has no usable default: an entry without one names no kingdom.
    const auto affinity = entry.find("kingdomAffinity");
    if (affinity == entry.end()) {
        Fail(where, "missing member \"kingdomAffinity\"");
    }
    card->kingdomAffinity = ReadEnum<KingdomType>(*affinity, member("kingdomAffinity"));
    if (const auto it = entry.find("cardAbility"); it != entry.end()) {
        card->cardAbility = ReadEnum<CardAblilty>(*it, member("cardAbility"));
    }
    if (const auto it = entry.find("abilityDesc"); it != entry.end()) {
        card->abilityDesc = ReadDescription(*it, member("abilityDesc"));
    }
    return card;
}

CardList ReadCatalogue(const json& root, const std::string& file) {
    if (!root.is_object()) {
        Fail(file, "the root is " + Describe(root) + ", not an object");
    }
    // May be absent, but must be an array when present; its elements are not looked at.
    if (const auto resources = root.find("resourceDataBaseData");
        resources != root.end() && !resources->is_array()) {
        Fail(file + ": resourceDataBaseData", "expected an array, found " + Describe(*resources));
    }
    const auto entries = root.find("cardDataBaseData");
    if (entries == root.end()) {
        Fail(file, "missing member \"cardDataBaseData\"");
    }
    if (!entries->is_array()) {
        Fail(file + ": cardDataBaseData", "expected an array, found " + Describe(*entries));
    }
    CardList cards;
    cards.reserve(entries->size());
    // The index in messages counts from 0. An empty array gives an empty catalogue, not an error.
    for (size_t i = 0; i < entries->size(); ++i) {
        cards.push_back(ReadEntry((*entries)[i], file + ": cardDataBaseData[" + std::to_string(i) + "]"));
    }
    return cards;
}

// The parser's message without its "[json.exception.parse_error.101] " prefix.
std::string ParserMessage(const json::exception& error) {
    const std::string text = error.what();
    const auto prefixEnd = text.find("] ");
    return prefixEnd == std::string::npos ? text : text.substr(prefixEnd + 2);
}

} // namespace

Result<CardList> ParseCardCatalogue(std::string_view jsonText, std::string_view fileName) {
    // A run of headless games reads the same catalogue once a game: each thread keeps the last
    // text it read well and its cards, and a read of the same text gets new copies of them.
    struct Parsed {
        std::string text, file;
        CardList cards;
    };
    thread_local std::optional<Parsed> last;
    if (last && last->text == jsonText && last->file == fileName)
        return Clone(last->cards);
    const std::string file{fileName};
    try {
        const json root = json::parse(jsonText.begin(), jsonText.end());
        CardList cards = ReadCatalogue(root, file);
        // Keeps a clone because the caller receives `cards` itself and may change its records,
        // which would otherwise show up in the next read of the same text. A faulty text throws
        // before this line, so the earlier result stays.
        last = Parsed{std::string(jsonText), file, Clone(cards)};
        return cards;
    } catch (const DataFault& fault) {
        return Error{fault.message};
    } catch (const json::exception& error) {
        return Error{file + ": not valid JSON: " + ParserMessage(error)};
    }
}

// Returns the list's own shared record, not a copy, so changes made through it show in the list.
// Empty entries are skipped.
CardRef FindCard(const CardList& cards, CardName cardName) {
    for (const CardRef& card : cards) {
        if (card && card->cardName == cardName) {
            return card;
        }
    }
    return nullptr;
}

} // namespace tessmoor
