/*
 * Pins down the JSON form of a saved game in both directions: WriteGameState must give one exact
 * text, and ReadGameState must accept that text and looser forms of it, and refuse broken ones.
 * SmallRecord is the common starting point, and MakeCard supplies its cards. The tests that read a
 * whole record back compare it by writing it again, so a member that fails to survive shows up as
 * a difference in text. Cards are shared pointers, which lets one test change a card after it has
 * been written. The last suite is a table of bad texts, each with the part of the error message it
 * must produce.
 */
#include "state/GameState.h"
#include "state/RecordJson.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace tessmoor {
namespace {

// Only name, value and description vary between cards; the rest is fixed so that the expected
// texts can spell it out. godType is left at its default, which is why the expected text shows
// "Fire" beside a Water kingdom.
CardRef MakeCard(CardName name, int value, std::optional<std::string> desc) {
    auto card = std::make_shared<CardData>();
    card->cardName = name;
    card->cardPack = 3;
    card->kingdomType = KingdomType::Water;
    card->godName = GodName::Water2;
    card->cardValue = value;
    card->kingdomAffinity = KingdomType::Snow;
    card->cardAbility = CardAblilty::NextRefreshIsFree;
    card->abilityDesc = std::move(desc);
    return card;
}

// A small record that has every kind of member: an empty list, a null card, floats that are
// whole and not, no current gem, and our own members.
GameState SmallRecord() {
    GameState s;
    // The braces fill members by position, here kingdomType, value, cardData, godName. Reordering
    // the struct's members would shift values silently where the types still match.
    s.destroyedCreatures.push_back({KingdomType::Fire, 4, nullptr, GodName::Fire3});
    s.score = 41;
    s.refreshDraft = true;
    s.refreshCostCounter = 2;
    s.lastPlayedAbility = CardAblilty::CopyLastPlayedAbility;
    s.gameMode = GameMode::weekly;
    s.weekDayIndex = 3;
    s.deck = {MakeCard(CardName::WaterCreature2, 5, std::nullopt)};
    // The quotes inside the description force the writer to escape them: the text must hold \"7\".
    s.currentDraftCards.push_back(
        {MakeCard(CardName::WaterCreature3, 6, "Gain \"7\""), 8, KingdomType::Wood, GodName::Wood1, 2, true});
    s.randomSeedCalls = 17;
    s.manaGems = {{2, 0}, {4, 2}};
    s.manaGemPile = {1, 3};
    // The floats cover three spellings: 12 must come out as 12.0, 12.5 as it is, and 0.1f as 0.1
    // rather than the longer digits it has once widened to double.
    s.powerCrystalDataList.push_back({12, 0.1f, KingdomType::Stone, 12.5f, 0, false, 1, 2});
    // Two tiles: one with two kingdoms, and one whose kingdom list is empty and must be written as
    // [] instead of being left out.
    s.boardHexTiles = {{{KingdomType::Fire, KingdomType::Snow}}, {{}}};
    s.gameHexTiles.push_back({1, 4, KingdomType::Desert, nullptr, 9, GodName::Desert5});
    s.deckSlot0Amount = 11;
    // turn is optional and appears in the text because it is set here. draftRandomDraws stays
    // unset and has no place in the expected text, unlike a card's missing description, which is
    // written as null.
    s.turn = 7;
    return s;
}

TEST(GameStateTest, TextIsCompactInMemberOrderWithNamesExactFloatsAndNulls) {
    const std::string expected =
        R"({"destroyedCreatures":[{"kingdomType":"Fire","value":4,"cardData":null,"godName":"Fire3"}],"score":41,)"
        R"("refreshDraft":true,"nextRefreshDoesNotCostMana":false,"currentManaGemIsNotRemoved":false,)"
        R"("onlyOneCardDraft":false,"cantLockOrRefreshCooldown":0,"refreshCostCounter":2,"amountOfRefreshes":0,)"
        R"("canUseAbilityTwice":false,"hasCompletedAllCrystals":false,"crystalCompleteBonus":0,)"
        R"("lastPlayedAbility":"CopyLastPlayedAbility","gameMode":"weekly","weekDayIndex":3,)"
        R"("deck":[{"cardName":"WaterCreature2","cardPack":3,"kingdomType":"Water","godType":"Fire",)"
        R"("godName":"Water2","cardValue":5,"kingdomAffinity":"Snow","cardAbility":"NextRefreshIsFree",)"
        R"("abilityDesc":null}],"generatedDeck":[],)"
        R"("currentDraftCards":[{"cardData":{"cardName":"WaterCreature3","cardPack":3,"kingdomType":"Water",)"
        R"("godType":"Fire","godName":"Water2","cardValue":6,"kingdomAffinity":"Snow",)"
        R"("cardAbility":"NextRefreshIsFree","abilityDesc":"Gain \"7\""},"hexTileValue":8,)"
        R"("hexTileKingdomType":"Wood","godName":"Wood1","draftSlotIndex":2,"isLocked":true}],)"
        R"("randomSeedCalls":17,"manaGems":[{"manaValue":2,"manaSlotPos":0},{"manaValue":4,"manaSlotPos":2}],)"
        R"("manaGemPile":[1,3],"currentManaGem":{"manaValue":-1,"manaSlotPos":-1},)"
        R"("powerCrystalDataList":[{"maxProgress":12.0,"currentProgress":0.1,"kingdomType":"Stone",)"
        R"("kingdomValue":12.5,"extraValue":0.0,"bonusActivated":false,"bonusExtraValue":1,"bonusValue":2}],)"
        R"("boardHexTiles":[{"kingdomTypes":["Fire","Snow"]},{"kingdomTypes":[]}],)"
        R"("gameHexTiles":[{"x":1,"y":4,"kingdomType":"Desert","cardData":null,"hexTileValue":9,)"
        R"("godName":"Desert5"}],"deckSlot0Amount":11,"deckSlot1Amount":0,"deckSlot2Amount":0,"turn":7})";
    // The comparison is of the whole text, so a new, renamed or moved member of the record fails
    // here until the expected text follows.
    EXPECT_EQ(WriteGameState(SmallRecord()), expected);
}

TEST(GameStateTest, ReadsBackWhatItWroteAndKeepsCardsApart) {
    const GameState original = SmallRecord();
    const std::string text = WriteGameState(original);
    Result<GameState> read = ReadGameState(text);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(WriteGameState(read.value()), text);
    // The reader must build its own card: equal in content to the original, but a different
    // object, so changing one record's card leaves the other's alone.
    EXPECT_NE(read.value().deck[0].get(), original.deck[0].get());
    EXPECT_EQ(*read.value().deck[0], *original.deck[0]);
    EXPECT_EQ(read.value().currentManaGem.manaValue, -1);
    EXPECT_EQ(read.value().currentDraftCards[0].draftSlotIndex, 2);
}

// Rewrites every enumeration name of a record's text as another form.
nlohmann::json RewriteEnums(nlohmann::json value,
                            const std::function<nlohmann::json(const std::string&)>& form) {
    // Members are picked by key, not by content, so free text such as abilityDesc is never
    // converted. An enumeration member missing from this set would keep its written name, and the
    // test would pass without trying the other forms on it.
    static const std::set<std::string> enumMembers{
        "kingdomType", "godName",           "cardName", "godType",           "kingdomAffinity",
        "cardAbility", "lastPlayedAbility", "gameMode", "hexTileKingdomType"};
    // kingdomTypes needs its own branch because it is a list of bare names: the plain recursion
    // would reach strings with no key to recognise them by. The value is taken by copy, so the
    // caller's document stays whole for the next form.
    if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (enumMembers.count(key) && member.is_string())
                member = form(member.get<std::string>());
            else if (key == "kingdomTypes")
                for (auto& k : member)
                    k = form(k.get<std::string>());
            else
                member = RewriteEnums(member, form);
        }
    } else if (value.is_array()) {
        for (auto& item : value)
            item = RewriteEnums(item, form);
    }
    return value;
}

// The integer of an enumeration member name; the names of the record's enumerations do not clash.
int32_t ValueOfName(const std::string& name) {
    if (auto v = ParseEnum<KingdomType>(name))
        return static_cast<int32_t>(*v);
    if (auto v = ParseEnum<GodName>(name))
        return static_cast<int32_t>(*v);
    if (auto v = ParseEnum<CardName>(name))
        return static_cast<int32_t>(*v);
    if (auto v = ParseEnum<CardAblilty>(name))
        return static_cast<int32_t>(*v);
    return static_cast<int32_t>(ParseEnum<GameMode>(name).value());
}

// A card's text is written again from a kept copy while the card is equal to it: a card
// changed in place, or another card with the same look, must still come out as it stands.
TEST(GameStateTest, ACardWrittenAgainShowsItsValuesAsTheyStandNow) {
    GameState s;
    const CardRef card = MakeCard(CardName::WaterCreature2, 5, "Gain 1");
    // The same pointer stands in the deck twice, so the search below can demand that one card's
    // text is directly followed by the start of the next.
    s.deck = {card, card};
    const std::string first = WriteGameState(s);
    EXPECT_NE(first.find(R"("cardValue":5,"kingdomAffinity":"Snow","cardAbility":"NextRefreshIsFree","abilityDesc":"Gain 1"},{"cardName":"WaterCreature2")"),
              std::string::npos)
        << first;
    card->cardValue = 9;
    card->abilityDesc = "Gain \"2\"";
    const std::string second = WriteGameState(s);
    // Both deck entries point at the changed card, so not a single old value may remain.
    EXPECT_EQ(second.find(R"("cardValue":5)"), std::string::npos) << second;
    EXPECT_NE(second.find(R"("cardValue":9,"kingdomAffinity":"Snow","cardAbility":"NextRefreshIsFree","abilityDesc":"Gain \"2\""})"),
              std::string::npos)
        << second;
    // Cards that differ only in a member the look does not show, one after the other.
    const CardRef other = MakeCard(CardName::WaterCreature2, 9, "Gain \"2\"");
    // The packs must come out as 3, 4, 3. Reusing the previous card's text without comparing
    // cardPack would lose the 4, or the 3 after it.
    other->cardPack = 4;
    s.deck = {card, other, card};
    const std::string third = WriteGameState(s);
    const std::size_t pack3 = third.find(R"("cardPack":3)"), pack4 = third.find(R"("cardPack":4)");
    ASSERT_NE(pack3, std::string::npos);
    ASSERT_NE(pack4, std::string::npos);
    EXPECT_LT(pack3, pack4);
    EXPECT_NE(third.find(R"("cardPack":3)", pack4), std::string::npos) << third;
    // The same card in the integer form of the player's records.
    JsonWriter ints;
    WriteCardData(ints, *card, EnumForm::integers);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the member.
    EXPECT_EQ(ints.Text().rfind(R"({"cardName":)", 0), 0u);
    EXPECT_EQ(ints.Text().find("WaterCreature2"), std::string::npos) << ints.Text();
    EXPECT_EQ(ReadGameState(third).value().deck.at(1)->cardPack, 4);
}

TEST(GameStateTest, IntegersAnyLetterCaseAndAnyMemberOrderReadAsTheNames) {
    const std::string text = WriteGameState(SmallRecord());
    const nlohmann::json doc = nlohmann::json::parse(text);
    const std::vector<std::pair<const char*, nlohmann::json>> forms{
        {"integers", RewriteEnums(doc, [](const std::string& n) { return nlohmann::json(ValueOfName(n)); })},
        {"upper case", RewriteEnums(doc,
                                    [](std::string n) {
                                        // toupper is undefined for negative values, hence the step
                                        // through unsigned char. "weekly" becomes "WEEKLY".
                                        for (char& c : n)
                                            c = static_cast<char>(
                                                std::toupper(static_cast<unsigned char>(c)));
                                        return nlohmann::json(n);
                                    })},
        // nlohmann::json keeps members sorted by name, which is not the written order.
        {"sorted members", doc},
    };
    // Whatever form went in, writing must return to the one standard text: names, usual letter
    // case, written order.
    for (const auto& [name, form] : forms) {
        Result<GameState> read = ReadGameState(form.dump());
        ASSERT_TRUE(read.ok()) << name << ": " << read.error();
        EXPECT_EQ(WriteGameState(read.value()), text) << name;
    }
}

TEST(GameStateTest, UnknownMembersAreIgnoredAndMissingOnesTakeTheirDefaults) {
    // Unknown members appear at the top level and inside a tile, since both levels have to skip
    // them. The tile gives only x, so its other members must fall back as well.
    Result<GameState> read = ReadGameState(
        R"({"score":5,"futureMember":{"a":[1,2]},"manaGemPile":[4],"gameHexTiles":[{"x":2,"shiny":true}]})");
    ASSERT_TRUE(read.ok()) << read.error();
    const GameState& s = read.value();
    EXPECT_EQ(s.score, 5);
    EXPECT_EQ(s.manaGemPile, std::vector<int32_t>{4});
    ASSERT_EQ(s.gameHexTiles.size(), 1u);
    EXPECT_EQ(s.gameHexTiles[0].x, 2);
    EXPECT_EQ(s.gameHexTiles[0].cardData, nullptr);
    EXPECT_EQ(s.gameMode, GameMode::normal);
    EXPECT_TRUE(s.deck.empty());
    // A missing optional stays unset and does not turn into 0, so a reader can tell "not recorded"
    // from a real zero.
    EXPECT_FALSE(s.turn.has_value());
    EXPECT_FALSE(s.draftRandomDraws.has_value());
}

// name becomes part of the test's name, so it must be unique and made of letters and digits. fault
// is only a piece of the message, which may say more around it.
struct BadText {
    const char* name;
    std::string text;
    const char* fault;
};

class GameStateBadTextTest : public ::testing::TestWithParam<BadText> {};

TEST_P(GameStateBadTextTest, IsRejectedWithAMessageNamingTheFault) {
    Result<GameState> read = ReadGameState(GetParam().text);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(GetParam().fault), std::string::npos) << read.error();
}

// Several texts are valid JSON, so that only the intended check can refuse them. The 40 nested
// brackets are all closed and fail on depth alone. The oversized text is an unknown member,
// otherwise ignored, and its 8 characters of wrapping put it just past kMaxGameStateBytes. Digits
// in quotes, 2.5 and 9999999999 (above 2147483647) must be refused, not converted, rounded or
// wrapped. Faults inside lists carry their index, as in deck[0].cardName.
INSTANTIATE_TEST_SUITE_P(
    Rejected, GameStateBadTextTest,
    ::testing::Values(
        BadText{"Truncated", WriteGameState(SmallRecord()).substr(0, 300), "not valid JSON"},
        BadText{"Empty", "", "not valid JSON"}, BadText{"NotAnObject", "[1,2,3]", "not a JSON object"},
        BadText{"TextForInteger", R"({"score":"41"})", "score: not a 32-bit integer"},
        BadText{"HugeInteger", R"({"score":9999999999})", "score: not a 32-bit integer"},
        BadText{"FractionForInteger", R"({"turn":2.5})", "turn: not a 32-bit integer"},
        BadText{"UnknownEnumName", R"({"gameMode":"hardcore"})", "gameMode: not a member of GameMode"},
        BadText{"EnumOutOfRange", R"({"deck":[{"cardName":64}]})",
                "deck[0].cardName: not a member of CardName"},
        BadText{"NullInDeck", R"({"deck":[null]})", "deck[0]: a card list holds no empty entries"},
        BadText{"ListForObject", R"({"currentManaGem":[1,2]})", "currentManaGem: not an object"},
        BadText{"ObjectForList", R"({"manaGemPile":{"a":1}})", "manaGemPile: not a list"},
        BadText{"BadKingdomInTile", R"({"boardHexTiles":[{"kingdomTypes":["Lava"]}]})",
                "boardHexTiles[0].kingdomTypes[0]"},
        BadText{"TooDeep", std::string(40, '[') + std::string(40, ']'), "deeper"},
        BadText{"Oversized", "{\"x\":\"" + std::string(kMaxGameStateBytes, 'a') + "\"}", "bytes long"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessmoor
