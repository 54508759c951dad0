/*
 * Turns parsed JSON into typed fields and card records, and card records back into JSON text. On
 * the way in, a member is looked up, converted under a range or type check, and a failed check
 * becomes a line in a fault list that the caller owns, so reading goes on with the next member.
 * Nested readers add to that same list under a longer path. On the way out, a card's text is taken
 * from a per-thread table if its place there holds the same card in the same form, and is built
 * anew otherwise.
 */
#include "state/RecordJson.h"

#include <cmath>
#include <limits>

namespace tessmoor {
namespace {

// An unsigned value above the int64_t maximum is refused, since the conversion would turn it
// negative. The bound for floats lies just under 2^53 (9007199254740992), below which a double
// holds each whole number exactly: 12.0 gives 12, while 12.5 and 1e16 give nothing.
std::optional<int64_t> AsInteger(const Json& v) {
    if (v.is_number_integer())
        return v.is_number_unsigned() &&
                       v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? std::nullopt
                   : std::optional<int64_t>(v.get<int64_t>());
    // Writers of other languages may write a whole number as 12.0.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<int32_t> AsInt32(const Json& v) {
    const auto n = AsInteger(v);
    // The test is made on 64 bits, before the narrowing: 2147483647 passes and 2147483648 is
    // refused instead of wrapping to a negative number.
    if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*n);
}

} // namespace

// The object and the fault list are held by reference and must outlive the reader. A null object
// is no fault: it reads as an object without members.
RecordReader::RecordReader(const Json& object, std::string path, std::vector<std::string>& faults)
    : object_(object), path_(path.empty() ? path : path + "."), faults_(faults) {
    if (!object_.is_object() && !object_.is_null())
        faults_.push_back((path.empty() ? std::string("the record") : path) + ": not an object");
}

const Json* RecordReader::Find(const char* key) const {
    if (!object_.is_object())
        return nullptr;
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null())
        return nullptr;
    // Points into the object itself, so it holds only while the JSON value stays alive and
    // unchanged.
    return &*it;
}

void RecordReader::Fault(const char* key, const std::string& what) {
    faults_.push_back(path_ + key + ": " + what);
}

void RecordReader::Int(const char* key, int32_t& out) {
    if (const Json* v = Find(key)) {
        if (const auto n = AsInt32(*v))
            out = *n;
        else
            Fault(key, "not a 32-bit integer");
    }
}

void RecordReader::Int64(const char* key, int64_t& out) {
    if (const Json* v = Find(key)) {
        if (const auto n = AsInteger(*v))
            out = *n;
        else
            Fault(key, "not an integer");
    }
}

void RecordReader::OptionalInt(const char* key, std::optional<int32_t>& out) {
    if (!Find(key))
        return;
    int32_t value = 0;
    // Int returns nothing, so the length of the fault list tells whether it succeeded: a text in
    // place of the number takes the list from 3 to 4 entries, and out keeps what it had instead of
    // becoming 0.
    const std::size_t faultsBefore = faults_.size();
    Int(key, value);
    if (faults_.size() == faultsBefore)
        out = value;
}

void RecordReader::Bool(const char* key, bool& out) {
    if (const Json* v = Find(key)) {
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Fault(key, "not true or false");
    }
}

void RecordReader::Float(const char* key, float& out) {
    if (const Json* v = Find(key)) {
        // NAN stands in for a value that is not a number, so the one test below refuses both
        // cases. The bound keeps the cast in range: 1e39 is a finite double but too large for a
        // float.
        const double d = v->is_number() ? v->get<double>() : NAN;
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
            out = static_cast<float>(d);
        else
            Fault(key, "not a finite number");
    }
}

void RecordReader::Double(const char* key, double& out) {
    if (const Json* v = Find(key)) {
        if (v->is_number() && std::isfinite(v->get<double>()))
            out = v->get<double>();
        else
            Fault(key, "not a finite number");
    }
}

// Looks the member up itself because Find gives the same answer for a missing member and a null
// one. Here they differ: missing leaves the text alone, null clears it.
void RecordReader::Text(const char* key, std::optional<std::string>& out) {
    if (!object_.is_object())
        return;
    const auto it = object_.find(key);
    if (it == object_.end())
        return;
    if (it->is_null())
        out.reset();
    else if (it->is_string())
        out = it->get<std::string>();
    else
        Fault(key, "not a text");
}

void RecordReader::Object(const char* key, const std::function<void(RecordReader&)>& read) {
    const Json* v = Find(key);
    if (!v)
        return;
    if (!v->is_object()) {
        Fault(key, "not an object");
        return;
    }
    // The constructor adds the dot: from path "game.", the key "board" gives "game.board.", and a
    // fault at "turn" reads "game.board.turn: ...". The inner reader ends with this call, so read
    // must not keep a reference to it.
    RecordReader inner(*v, path_ + key, faults_);
    read(inner);
}

// An integer is a position in names: of five names, 0 to 4 are taken, and -1 and 5 are refused.
// The caller can therefore cast the result to the enumeration without a further check.
std::optional<int32_t> RecordReader::ReadEnumValue(const Json& value,
                                                   std::span<const std::string_view> names) {
    if (value.is_string())
        return FindEnumValue(names, value.get<std::string>(), LetterCase::any);
    const auto n = AsInt32(value);
    if (n && *n >= 0 && static_cast<std::size_t>(*n) < names.size())
        return n;
    return std::nullopt;
}

// The path is used as given, so it must already carry the item's index, as the one List builds
// does.
std::optional<int32_t> ReadIntItem(const Json& value, const std::string& path,
                                   std::vector<std::string>& faults) {
    if (const auto n = AsInt32(value))
        return n;
    faults.push_back(path + ": not a 32-bit integer");
    return std::nullopt;
}

namespace {

// The equality of CardData has to cover each member written here. Otherwise two cards that differ
// only in an uncovered one would count as the same, and the kept text of the first would be
// written for the second.
void WriteCardMembers(JsonWriter& out, const CardData& card, EnumForm form) {
    out.BeginObject();
    out.Key("cardName");
    WriteEnum(out, card.cardName, form);
    out.Key("cardPack").Int(card.cardPack);
    out.Key("kingdomType");
    WriteEnum(out, card.kingdomType, form);
    out.Key("godType");
    WriteEnum(out, card.godType, form);
    out.Key("godName");
    WriteEnum(out, card.godName, form);
    out.Key("cardValue").Int(card.cardValue);
    out.Key("kingdomAffinity");
    WriteEnum(out, card.kingdomAffinity, form);
    out.Key("cardAbility");
    WriteEnum(out, card.cardAbility, form);
    out.Key("abilityDesc");
    if (card.abilityDesc)
        out.String(*card.abilityDesc);
    else
        out.Null();
    out.EndObject();
}

// A save writes mostly the cards the last one wrote: the deck, the draft and the board change
// by a few cards a turn. The text of each card written is kept beside a copy of the card, in a
// table of a fixed size that a card's look picks a place in, and written again as it stands
// while the card to write equals the copy. A card's text follows from its values and the form
// alone, so the text written is the same either way.
struct WrittenCard {
    CardData card;
    EnumForm form = EnumForm::names;
    std::string text;
};
// Room for the few dozen cards of a record with few of them falling on the same place.
constexpr std::size_t kWrittenCards = 1024;

// Only picks a place, so it may leave members out: cards that differ just in cardPack meet here
// and are told apart by the full comparison. The products are unsigned and wrap by definition. The
// shift folds higher bits into the low ten, the only ones the remainder by 1024 keeps.
std::size_t WrittenCardPlace(const CardData& card) {
    const auto n = [](auto e) { return static_cast<std::uint32_t>(e); };
    const std::uint32_t h = n(card.cardName) * 73856093u ^ n(card.godName) * 19349663u ^
                            n(card.cardValue) * 83492791u ^ n(card.cardAbility) * 2654435761u ^
                            n(card.kingdomAffinity) * 40503u;
    return (h ^ (h >> 13)) % kWrittenCards;
}

} // namespace

void WriteCardData(JsonWriter& out, const CardData& card, EnumForm form) {
    // One table per thread: the service replays games on several.
    thread_local std::vector<WrittenCard> written(kWrittenCards);
    WrittenCard& place = written[WrittenCardPlace(card)];
    // An empty text marks a place not used yet, whose default card could otherwise pass for a
    // match. The form is compared too, as one card has a different text in each form and both fall
    // on the same place.
    if (place.text.empty() || place.form != form || !(place.card == card)) {
        JsonWriter one(std::move(place.text));
        WriteCardMembers(one, card, form);
        place.text = one.Take();
        place.card = card;
        place.form = form;
    }
    out.RawValue(place.text);
}

void WriteCardRef(JsonWriter& out, const CardRef& card, EnumForm form) {
    if (card)
        WriteCardData(out, *card, form);
    else
        out.Null();
}

// A null pointer comes back both for a JSON null and for a value of the wrong type; only the fault
// list tells them apart. A card with some bad members is still returned, with the defaults in
// their place.
CardRef ReadCardData(const Json& value, const std::string& path, std::vector<std::string>& faults) {
    if (value.is_null())
        return nullptr;
    if (!value.is_object()) {
        faults.push_back(path + ": not a card record");
        return nullptr;
    }
    auto card = std::make_shared<CardData>();
    RecordReader r(value, path, faults);
    r.Enum("cardName", card->cardName);
    r.Int("cardPack", card->cardPack);
    r.Enum("kingdomType", card->kingdomType);
    r.Enum("godType", card->godType);
    r.Enum("godName", card->godName);
    r.Int("cardValue", card->cardValue);
    r.Enum("kingdomAffinity", card->kingdomAffinity);
    r.Enum("cardAbility", card->cardAbility);
    r.Text("abilityDesc", card->abilityDesc);
    // An empty description is held as none.
    if (card->abilityDesc && card->abilityDesc->empty())
        card->abilityDesc.reset();
    return card;
}

} // namespace tessmoor
