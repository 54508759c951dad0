/*
 * Turns a running game's plain data into one JSON text and back. Writing goes straight through a
 * JsonWriter in a fixed member order; reading parses the whole text first, then fills a default
 * state member by member. All readers share one list of faults, and a single entry in it makes the
 * whole read fail, so a caller gets a complete state or an error. The writer and the reader must
 * name the same members, since a name known to one side only is lost on the way. Two pieces of
 * per-thread memory, the last size and the last generated deck's text, save work without changing
 * the output.
 */
#include "state/GameState.h"

#include "state/RecordJson.h"

#include <algorithm>
#include <optional>

namespace tessmoor {
namespace {

// Enumerations go out as member names, so renumbering an enumeration leaves written records
// readable, while renaming a member does not.
constexpr EnumForm kForm = EnumForm::names;

// An empty card reference still takes its place in the array, so positions in the list are kept.
void WriteCards(JsonWriter& out, const CardList& cards) {
    out.BeginArray();
    for (const CardRef& card : cards)
        WriteCardRef(out, card, kForm);
    out.EndArray();
}

// A list of cards as the last record wrote it: its text beside copies of its cards (none for
// an empty entry). The generated deck stays the same through a whole game, so nearly every save
// writes it as the one before did.
struct WrittenCards {
    // Copies rather than references: the comparison must be with the values as they were when the
    // text was made, even if a card was changed or released since.
    std::vector<std::optional<CardData>> cards;
    // Empty means that nothing is kept yet. A written list is never empty text, since a list
    // without cards is already "[]".
    std::string text;
};

// Lists of different length are unequal, since both ends are given to std::equal. At each place
// either both sides are empty or both hold equal cards: a kept card against an empty reference
// counts as a difference, and so does the reverse.
bool SameCards(const std::vector<std::optional<CardData>>& kept, const CardList& cards) {
    return std::equal(kept.begin(), kept.end(), cards.begin(), cards.end(),
                      [](const std::optional<CardData>& k, const CardRef& c) {
                          // The card is compared by value, so another object with the same
                          // contents still matches. k is dereferenced only after has_value.
                          return c ? k.has_value() && *k == *c : !k.has_value();
                      });
}

// Writes cards as WriteCards does; a list equal card for card to the one kept is written from
// the kept text, which follows from the cards' values alone.
void WriteCards(JsonWriter& out, const CardList& cards, WrittenCards& kept) {
    // The test for empty text matters on the first call: kept.cards is empty then too, so an empty
    // list would compare equal and no value at all would be written.
    if (kept.text.empty() || !SameCards(kept.cards, cards)) {
        // The old text's memory goes to the inner writer and comes back through Take, so rewriting
        // a deck of similar length need not allocate a new buffer.
        JsonWriter list(std::move(kept.text));
        WriteCards(list, cards);
        kept.text = list.Take();
        // The copies are renewed together with the text; if one were updated without the other, a
        // later save could write a deck that is not the game's. The resize also drops the entries
        // of a longer earlier list.
        kept.cards.resize(cards.size());
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (cards[i])
                kept.cards[i] = *cards[i];
            else
                kept.cards[i].reset();
    }
    // The kept text is a complete JSON array, so it can stand as the value of the key the caller
    // has just written.
    out.RawValue(kept.text);
}

// Used for the waiting gems and the current one alike, so both have the same form in the record.
void WriteGem(JsonWriter& out, const ManaGemData& gem) {
    out.BeginObject();
    out.Key("manaValue").Int(gem.manaValue);
    out.Key("manaSlotPos").Int(gem.manaSlotPos);
    out.EndObject();
}

// writeItem gets only the item and reaches the writer through its own capture. It must write
// exactly one JSON value a call, as it stands between the array's begin and end. An empty vector
// gives "[]".
template <typename T, typename F> void WriteList(JsonWriter& out, const std::vector<T>& items, F writeItem) {
    out.BeginArray();
    for (const T& item : items)
        writeItem(item);
    out.EndArray();
}

// The list item readers: each turns one JSON value into an item, or notes why it cannot.
using Faults = std::vector<std::string>;

// Reads an entry of a card list, where a card is required. A null has its fault added here, as an
// empty reference alone would not tell the caller why the entry was refused.
std::optional<CardRef> ReadCardItem(const Json& v, const std::string& path, Faults& faults) {
    CardRef card = ReadCardData(v, path, faults);
    if (!card) {
        if (v.is_null())
            faults.push_back(path + ": a card list holds no empty entries");
        return std::nullopt;
    }
    return card;
}

// Gives nothing only when the value is not an object. A bad member inside it is left to the
// faults, and a missing one keeps the default 0.
std::optional<ManaGemData> ReadGem(const Json& v, const std::string& path, Faults& faults) {
    ManaGemData gem;
    RecordReader r(v, path, faults);
    if (!r.IsObject())
        return std::nullopt;
    r.Int("manaValue", gem.manaValue);
    r.Int("manaSlotPos", gem.manaSlotPos);
    return gem;
}

} // namespace

// For callers without a buffer to reuse; the work is done by the overload below.
std::string WriteGameState(const GameState& s) {
    std::string text;
    WriteGameState(s, text);
    return text;
}

// The text's former contents are dropped and its memory is used for the new record, so a caller
// that saves again and again should pass the same string.
void WriteGameState(const GameState& s, std::string& text) {
    // Records of one game differ little in size: room for the last one and a little more.
    thread_local std::size_t lastSize = 0;
    JsonWriter out(std::move(text));
    // An eighth is added: after a record of 8000 bytes, room for 9000 is asked for. On a thread's
    // first call lastSize is 0 and nothing is reserved ahead.
    out.Reserve(lastSize + lastSize / 8);
    out.BeginObject();
    out.Key("destroyedCreatures");
    WriteList(out, s.destroyedCreatures, [&](const DestroyedCreature& d) {
        out.BeginObject();
        out.Key("kingdomType");
        WriteEnum(out, d.kingdomType, kForm);
        out.Key("value").Int(d.value);
        out.Key("cardData");
        WriteCardRef(out, d.cardData, kForm);
        out.Key("godName");
        WriteEnum(out, d.godName, kForm);
        out.EndObject();
    });
    out.Key("score").Int(s.score);
    out.Key("refreshDraft").Bool(s.refreshDraft);
    out.Key("nextRefreshDoesNotCostMana").Bool(s.nextRefreshDoesNotCostMana);
    out.Key("currentManaGemIsNotRemoved").Bool(s.currentManaGemIsNotRemoved);
    out.Key("onlyOneCardDraft").Bool(s.onlyOneCardDraft);
    out.Key("cantLockOrRefreshCooldown").Int(s.cantLockOrRefreshCooldown);
    out.Key("refreshCostCounter").Int(s.refreshCostCounter);
    out.Key("amountOfRefreshes").Int(s.amountOfRefreshes);
    out.Key("canUseAbilityTwice").Bool(s.canUseAbilityTwice);
    out.Key("hasCompletedAllCrystals").Bool(s.hasCompletedAllCrystals);
    out.Key("crystalCompleteBonus").Int(s.crystalCompleteBonus);
    out.Key("lastPlayedAbility");
    WriteEnum(out, s.lastPlayedAbility, kForm);
    out.Key("gameMode");
    WriteEnum(out, s.gameMode, kForm);
    out.Key("weekDayIndex").Int(s.weekDayIndex);
    out.Key("deck");
    WriteCards(out, s.deck);
    // One per thread: the service replays games on several.
    thread_local WrittenCards keptGenerated;
    out.Key("generatedDeck");
    // The kept text belongs to the thread and not to a game, so another game's deck may be in it;
    // the comparison card by card is what makes the reuse correct.
    WriteCards(out, s.generatedDeck, keptGenerated);
    out.Key("currentDraftCards");
    WriteList(out, s.currentDraftCards, [&](const DraftCardData& d) {
        out.BeginObject();
        out.Key("cardData");
        WriteCardRef(out, d.cardData, kForm);
        out.Key("hexTileValue").Int(d.hexTileValue);
        out.Key("hexTileKingdomType");
        WriteEnum(out, d.hexTileKingdomType, kForm);
        out.Key("godName");
        WriteEnum(out, d.godName, kForm);
        // Left out when unset, because a written 0 would name a real slot instead of the card's
        // place in the list.
        if (d.draftSlotIndex)
            out.Key("draftSlotIndex").Int(*d.draftSlotIndex);
        out.Key("isLocked").Bool(d.isLocked);
        out.EndObject();
    });
    out.Key("randomSeedCalls").Int(s.randomSeedCalls);
    out.Key("manaGems");
    WriteList(out, s.manaGems, [&](const ManaGemData& g) { WriteGem(out, g); });
    out.Key("manaGemPile");
    WriteList(out, s.manaGemPile, [&](int32_t v) { out.Int(v); });
    out.Key("currentManaGem");
    // A state without a current gem set writes its default of -1 for both members, which reads
    // back as the same.
    WriteGem(out, s.currentManaGem);
    out.Key("powerCrystalDataList");
    WriteList(out, s.powerCrystalDataList, [&](const PowerCrystalData& c) {
        out.BeginObject();
        out.Key("maxProgress").Float(c.maxProgress);
        out.Key("currentProgress").Float(c.currentProgress);
        out.Key("kingdomType");
        WriteEnum(out, c.kingdomType, kForm);
        out.Key("kingdomValue").Float(c.kingdomValue);
        out.Key("extraValue").Float(c.extraValue);
        out.Key("bonusActivated").Bool(c.bonusActivated);
        out.Key("bonusExtraValue").Int(c.bonusExtraValue);
        out.Key("bonusValue").Int(c.bonusValue);
        out.EndObject();
    });
    out.Key("boardHexTiles");
    WriteList(out, s.boardHexTiles, [&](const BoardHexTileData& t) {
        out.BeginObject();
        out.Key("kingdomTypes");
        // The kingdoms are bare names in an array, not objects, so the reader has to take them
        // without a key.
        WriteList(out, t.kingdomTypes, [&](KingdomType k) { WriteEnum(out, k, kForm); });
        out.EndObject();
    });
    out.Key("gameHexTiles");
    WriteList(out, s.gameHexTiles, [&](const GameHexTileData& g) {
        out.BeginObject();
        out.Key("x").Int(g.x);
        out.Key("y").Int(g.y);
        out.Key("kingdomType");
        WriteEnum(out, g.kingdomType, kForm);
        out.Key("cardData");
        WriteCardRef(out, g.cardData, kForm);
        out.Key("hexTileValue").Int(g.hexTileValue);
        out.Key("godName");
        WriteEnum(out, g.godName, kForm);
        out.EndObject();
    });
    out.Key("deckSlot0Amount").Int(s.deckSlot0Amount);
    out.Key("deckSlot1Amount").Int(s.deckSlot1Amount);
    out.Key("deckSlot2Amount").Int(s.deckSlot2Amount);
    // FullStateKey in sim/StateKey.cpp finds this member by its text, with the comma before it, so
    // it must not become the first member. A record ending in "deckSlot2Amount":4,"turn":7} gives
    // a key ending in "deckSlot2Amount":4}. The optional members from here on are written only
    // when set, which keeps "absent" apart from 0 or an empty text.
    if (s.turn)
        out.Key("turn").Int(*s.turn);
    if (s.draftRandomSeed)
        out.Key("draftRandomSeed").Int(*s.draftRandomSeed);
    if (s.draftRandomDraws)
        out.Key("draftRandomDraws").Int(*s.draftRandomDraws);
    if (s.dayTicket)
        out.Key("dayTicket").String(*s.dayTicket);
    if (s.ruleRandomSeed)
        out.Key("ruleRandomSeed").Int(*s.ruleRandomSeed);
    if (s.ruleRandomDraws)
        out.Key("ruleRandomDraws").Int(*s.ruleRandomDraws);
    if (s.playedMoves)
        out.Key("playedMoves").String(*s.playedMoves);
    out.EndObject();
    // The size has to be read before Take moves the text out of the writer.
    lastSize = out.Text().size();
    text = out.Take();
}

Result<GameState> ReadGameState(std::string_view text) {
    // Length and nesting are limited in the parser, before any member is looked at.
    Result<Json> parsed = ParseJson(text, JsonLimits{kMaxGameStateBytes, 16});
    if (!parsed)
        return Error{"the saved game cannot be read: " + parsed.error()};
    // A reference into parsed, which therefore has to live until the last member is read.
    const Json& doc = parsed.value();
    if (!doc.is_object())
        return Error{"the saved game cannot be read: it is not a JSON object"};

    GameState s;
    Faults faults;
    // The empty path makes this the root: nested readers are given longer paths, so that a fault
    // names the place where it lies.
    RecordReader r(doc, "", faults);
    // The item readers below share a pattern: nothing is returned for a value that is not an
    // object, while a bad member only adds a fault and the item is still returned. Such a
    // half-read item never reaches the caller, because any fault ends the read in an error.
    r.List<DestroyedCreature>(
        "destroyedCreatures", s.destroyedCreatures,
        [&](const Json& v, const std::string& path) -> std::optional<DestroyedCreature> {
            DestroyedCreature d;
            RecordReader item(v, path, faults);
            if (!item.IsObject())
                return std::nullopt;
            item.Enum("kingdomType", d.kingdomType);
            item.Int("value", d.value);
            // Looked up by hand, as a card has its own reader. A missing member leaves the
            // reference empty, and unlike in a card list no fault is added here for an empty one.
            if (const auto it = v.find("cardData"); it != v.end())
                d.cardData = ReadCardData(*it, path + ".cardData", faults);
            item.Enum("godName", d.godName);
            return d;
        });
    r.Int("score", s.score);
    r.Bool("refreshDraft", s.refreshDraft);
    r.Bool("nextRefreshDoesNotCostMana", s.nextRefreshDoesNotCostMana);
    r.Bool("currentManaGemIsNotRemoved", s.currentManaGemIsNotRemoved);
    r.Bool("onlyOneCardDraft", s.onlyOneCardDraft);
    r.Int("cantLockOrRefreshCooldown", s.cantLockOrRefreshCooldown);
    r.Int("refreshCostCounter", s.refreshCostCounter);
    r.Int("amountOfRefreshes", s.amountOfRefreshes);
    r.Bool("canUseAbilityTwice", s.canUseAbilityTwice);
    r.Bool("hasCompletedAllCrystals", s.hasCompletedAllCrystals);
    r.Int("crystalCompleteBonus", s.crystalCompleteBonus);
    r.Enum("lastPlayedAbility", s.lastPlayedAbility);
    r.Enum("gameMode", s.gameMode);
    r.Int("weekDayIndex", s.weekDayIndex);
    const auto cardItem = [&](const Json& v, const std::string& path) {
        return ReadCardItem(v, path, faults);
    };
    r.List<CardRef>("deck", s.deck, cardItem);
    r.List<CardRef>("generatedDeck", s.generatedDeck, cardItem);
    r.List<DraftCardData>("currentDraftCards", s.currentDraftCards,
                          [&](const Json& v, const std::string& path) -> std::optional<DraftCardData> {
                              DraftCardData d;
                              RecordReader item(v, path, faults);
                              if (!item.IsObject())
                                  return std::nullopt;
                              if (const auto it = v.find("cardData"); it != v.end())
                                  d.cardData = ReadCardData(*it, path + ".cardData", faults);
                              item.Int("hexTileValue", d.hexTileValue);
                              item.Enum("hexTileKingdomType", d.hexTileKingdomType);
                              item.Enum("godName", d.godName);
                              item.OptionalInt("draftSlotIndex", d.draftSlotIndex);
                              item.Bool("isLocked", d.isLocked);
                              return d;
                          });
    r.Int("randomSeedCalls", s.randomSeedCalls);
    const auto gemItem = [&](const Json& v, const std::string& path) { return ReadGem(v, path, faults); };
    r.List<ManaGemData>("manaGems", s.manaGems, gemItem);
    r.List<int32_t>("manaGemPile", s.manaGemPile,
                    [&](const Json& v, const std::string& path) { return ReadIntItem(v, path, faults); });
    // Read straight into the state, whose -1 defaults stay where the record has no such member.
    r.Object("currentManaGem", [&](RecordReader& gem) {
        gem.Int("manaValue", s.currentManaGem.manaValue);
        gem.Int("manaSlotPos", s.currentManaGem.manaSlotPos);
    });
    r.List<PowerCrystalData>("powerCrystalDataList", s.powerCrystalDataList,
                             [&](const Json& v, const std::string& path) -> std::optional<PowerCrystalData> {
                                 PowerCrystalData c;
                                 RecordReader item(v, path, faults);
                                 if (!item.IsObject())
                                     return std::nullopt;
                                 item.Float("maxProgress", c.maxProgress);
                                 item.Float("currentProgress", c.currentProgress);
                                 item.Enum("kingdomType", c.kingdomType);
                                 item.Float("kingdomValue", c.kingdomValue);
                                 item.Float("extraValue", c.extraValue);
                                 item.Bool("bonusActivated", c.bonusActivated);
                                 item.Int("bonusExtraValue", c.bonusExtraValue);
                                 item.Int("bonusValue", c.bonusValue);
                                 return c;
                             });
    r.List<BoardHexTileData>(
        "boardHexTiles", s.boardHexTiles,
        [&](const Json& v, const std::string& path) -> std::optional<BoardHexTileData> {
            BoardHexTileData t;
            RecordReader item(v, path, faults);
            if (!item.IsObject())
                return std::nullopt;
            item.List<KingdomType>(
                "kingdomTypes", t.kingdomTypes,
                [&](const Json& k, const std::string& kPath) -> std::optional<KingdomType> {
                    // Items have no member name, so the value is matched against the enumeration's
                    // names directly, and the fault that a named member would get is added by hand
                    // below.
                    if (const auto value = RecordReader::ReadEnumValue(k, EnumTraits<KingdomType>::names))
                        return static_cast<KingdomType>(*value);
                    faults.push_back(kPath + ": not a member of KingdomType");
                    return std::nullopt;
                });
            return t;
        });
    r.List<GameHexTileData>("gameHexTiles", s.gameHexTiles,
                            [&](const Json& v, const std::string& path) -> std::optional<GameHexTileData> {
                                GameHexTileData g;
                                RecordReader item(v, path, faults);
                                if (!item.IsObject())
                                    return std::nullopt;
                                item.Int("x", g.x);
                                item.Int("y", g.y);
                                item.Enum("kingdomType", g.kingdomType);
                                if (const auto it = v.find("cardData"); it != v.end())
                                    g.cardData = ReadCardData(*it, path + ".cardData", faults);
                                item.Int("hexTileValue", g.hexTileValue);
                                item.Enum("godName", g.godName);
                                return g;
                            });
    r.Int("deckSlot0Amount", s.deckSlot0Amount);
    r.Int("deckSlot1Amount", s.deckSlot1Amount);
    r.Int("deckSlot2Amount", s.deckSlot2Amount);
    // These stay unset when the record lacks them, so a restored game can tell an older record
    // from one that holds 0.
    r.OptionalInt("turn", s.turn);
    r.OptionalInt("draftRandomSeed", s.draftRandomSeed);
    r.OptionalInt("draftRandomDraws", s.draftRandomDraws);
    r.Text("dayTicket", s.dayTicket);
    r.OptionalInt("ruleRandomSeed", s.ruleRandomSeed);
    r.OptionalInt("ruleRandomDraws", s.ruleRandomDraws);
    r.Text("playedMoves", s.playedMoves);

    // Checked only after every member was tried, so the count covers the whole record. With three
    // faults the message gives the first and ends in "(and 2 more faults)".
    if (!faults.empty()) {
        std::string message = "the saved game cannot be read: " + faults.front();
        if (faults.size() > 1)
            message += " (and " + std::to_string(faults.size() - 1) + " more faults)";
        return Error{message};
    }
    return s;
}

} // namespace tessmoor
