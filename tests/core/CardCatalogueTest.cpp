/*
 * Feeds small JSON texts to the catalogue parser and compares the records, or the error text, with
 * what is expected, then turns to lookup by name and to copying, where it matters whether two
 * lists share their records. The last group loads the shipped GameData.json once for the suite and
 * checks rules that span the whole catalogue, such as the order of cards, the use of abilities and
 * the make-up of packs. A change to that data file can therefore fail these tests with no change
 * in code.
 */
#include "core/CardCatalogue.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace tessmoor {
namespace {

// Wraps comma-separated entry objects in the smallest root the parser accepts: the resource array
// may be absent, the card array may not.
Result<CardList> ParseEntries(const std::string& entries) {
    return ParseCardCatalogue(R"({"cardDataBaseData": [)" + entries + "]}", "GameData.json");
}

TEST(CardCatalogueTest, ReadsEveryMemberOfAnEntry) {
    // The first entry names its kingdoms, card and ability by text, the second by number. The
    // members kingdomAffinityValue and someFutureMember must pass without an error.
    const auto result = ParseCardCatalogue(R"({
        "cardDataBaseData": [{
            "cardName": "WaterCreature7", "cardPack": 12, "kingdomType": "Water", "cardValue": 3,
            "kingdomAffinity": "Snow", "kingdomAffinityValue": "ignored", "cardAbility": "CanPlayAnywhere",
            "abilityDesc": "Anywhere.", "someFutureMember": [1, 2]
        }, {
            "cardName": 3, "kingdomType": 5, "cardAbility": 64, "kingdomAffinity": 2, "cardValue": -2
        }],
        "resourceDataBaseData": [{"resourceName": "gold", "resourceClass": 1, "resourceLevel": 2}]
    })",
                                           "GameData.json");
    ASSERT_TRUE(result.ok()) << result.error();
    const CardList& cards = result.value();
    ASSERT_EQ(cards.size(), 2u);

    CardData first;
    first.cardName = CardName::WaterCreature7;
    first.cardPack = 12;
    first.kingdomType = KingdomType::Water;
    first.cardValue = 3;
    first.kingdomAffinity = KingdomType::Snow;
    first.cardAbility = CardAblilty::CanPlayAnywhere;
    first.abilityDesc = "Anywhere.";
    EXPECT_EQ(*cards[0], first);

    // Integers name members too; missing members keep their defaults.
    CardData second;
    // Numbers are the enumerators' values, not the digits in the names: 3 is FireCreature5, and
    // kingdoms 5 and 2 are Wood and Stone.
    second.cardName = CardName::FireCreature5;
    second.kingdomType = KingdomType::Wood;
    second.cardValue = -2;
    second.kingdomAffinity = KingdomType::Stone;
    second.cardAbility = CardAblilty::Gain1ForEachRefreshThisGame;
    EXPECT_EQ(*cards[1], second);
    // The comparison above would still pass if a default changed, since second gets its defaults
    // from the same type. These lines pin the defaults themselves.
    EXPECT_EQ(cards[1]->godType, KingdomType::Fire);
    EXPECT_EQ(cards[1]->godName, GodName::Fire0);
    EXPECT_EQ(cards[1]->cardPack, 0);
}

// An empty text and null both end as an empty optional, so code that shows a description has one
// case to test for. Nothing is trimmed: a single space stays a description.
TEST(CardCatalogueTest, EmptyOrNullDescriptionBecomesNoDescription) {
    const auto result = ParseEntries(R"({"kingdomAffinity": "Fire", "abilityDesc": ""},
                                        {"kingdomAffinity": "Fire", "abilityDesc": null},
                                        {"kingdomAffinity": "Fire", "abilityDesc": " "})");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()[0]->abilityDesc, std::nullopt);
    EXPECT_EQ(result.value()[1]->abilityDesc, std::nullopt);
    EXPECT_EQ(result.value()[2]->abilityDesc, " ");
}

TEST(CardCatalogueTest, AffinityByNameOrByNumberIsTheSame) {
    // The second value is a number inside quotes: a text of digits is read as the enumerator's
    // value, here 1 for Water.
    const auto result = ParseEntries(R"({"kingdomAffinity": "Water"}, {"kingdomAffinity": "1"})");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()[0]->kingdomAffinity, KingdomType::Water);
    EXPECT_EQ(result.value()[1]->kingdomAffinity, KingdomType::Water);
}

struct BadInput {
    std::string json;
    std::string message;
};

class CardCatalogueErrorTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(CardCatalogueErrorTest, NamesTheFileTheEntryTheMemberAndTheFault) {
    const auto result = ParseCardCatalogue(GetParam().json, "GameData.json");
    ASSERT_FALSE(result.ok());
    // The full message is compared, so a change of wording in the parser has to be made in the
    // table below too.
    EXPECT_EQ(result.error(), GetParam().message);
}

// A valid entry placed before a faulty one, so that the reported index has to be 1 and a parser
// that always said 0 would fail.
const std::string good = R"({"kingdomAffinity": "Fire"})";

// Entries aimed at another member carry a valid kingdomAffinity, because that one is required and
// its absence would be a second fault. Names are matched by exact case, so "water" fails where
// "Water" works. The two cardPack numbers lie outside a signed 32-bit integer: 4294967296 is 2 to
// the 32nd, which would become 0 if cut to 32 bits, and -2147483649 is one below the minimum. The
// resource array is checked even when there are no cards.
INSTANTIATE_TEST_SUITE_P(
    Faults, CardCatalogueErrorTest,
    ::testing::Values(
        BadInput{"[]", "GameData.json: the root is an array, not an object"},
        BadInput{"\"text\"", "GameData.json: the root is \"text\", not an object"},
        BadInput{"{}", "GameData.json: missing member \"cardDataBaseData\""},
        BadInput{R"({"cardDataBaseData": {}})",
                 "GameData.json: cardDataBaseData: expected an array, found an object"},
        BadInput{R"({"cardDataBaseData": [], "resourceDataBaseData": 4})",
                 "GameData.json: resourceDataBaseData: expected an array, found 4"},
        BadInput{R"({"cardDataBaseData": [5]})",
                 "GameData.json: cardDataBaseData[0]: expected an object, found 5"},
        BadInput{R"({"cardDataBaseData": [)" + good + R"(, {"kingdomAffinity": "Lava"}]})",
                 "GameData.json: cardDataBaseData[1].kingdomAffinity: \"Lava\" names no kingdom"},
        BadInput{R"({"cardDataBaseData": [{"kingdomAffinity": "water"}]})",
                 "GameData.json: cardDataBaseData[0].kingdomAffinity: \"water\" names no kingdom"},
        BadInput{R"({"cardDataBaseData": [{"kingdomAffinity": ""}]})",
                 "GameData.json: cardDataBaseData[0].kingdomAffinity: \"\" names no kingdom"},
        BadInput{R"({"cardDataBaseData": [{"cardName": "FireCreature1"}]})",
                 "GameData.json: cardDataBaseData[0]: missing member \"kingdomAffinity\""},
        BadInput{R"({"cardDataBaseData": [{"kingdomAffinity": null}]})",
                 "GameData.json: cardDataBaseData[0].kingdomAffinity: expected a kingdom name or number, "
                 "found null"},
        BadInput{R"({"cardDataBaseData": [{"cardName": "FireCreature4", "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardName: \"FireCreature4\" names no card"},
        BadInput{R"({"cardDataBaseData": [{"cardName": 64, "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardName: 64 names no card"},
        BadInput{R"({"cardDataBaseData": [{"cardAbility": -1, "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardAbility: -1 names no ability"},
        BadInput{
            R"({"cardDataBaseData": [{"kingdomType": true, "kingdomAffinity": "Fire"}]})",
            "GameData.json: cardDataBaseData[0].kingdomType: expected a kingdom name or number, found true"},
        BadInput{R"({"cardDataBaseData": [{"cardValue": "3", "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardValue: expected an integer, found \"3\""},
        BadInput{R"({"cardDataBaseData": [{"cardValue": 2.5, "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardValue: expected an integer, found 2.5"},
        BadInput{R"({"cardDataBaseData": [{"cardPack": 4294967296, "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardPack: 4294967296 does not fit in 32 bits"},
        BadInput{R"({"cardDataBaseData": [{"cardPack": -2147483649, "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].cardPack: -2147483649 does not fit in 32 bits"},
        BadInput{R"({"cardDataBaseData": [{"abilityDesc": ["x"], "kingdomAffinity": "Fire"}]})",
                 "GameData.json: cardDataBaseData[0].abilityDesc: expected a text or null, found an array"}));

TEST(CardCatalogueTest, TextThatIsNotJsonIsReportedWithTheFile) {
    // Nothing at all, an object cut short, a mismatched bracket and a byte that cannot occur in
    // UTF-8.
    for (const std::string_view text : {"", "{", R"({"cardDataBaseData": [}")", "\xff"}) {
        const auto result = ParseCardCatalogue(text, "Other.json");
        ASSERT_FALSE(result.ok()) << text;
        // Searching backwards from position 0 tests for a prefix only; the detail after it is left
        // open.
        EXPECT_EQ(result.error().rfind("Other.json: not valid JSON: ", 0), 0u) << result.error();
    }
}

// Games read the same catalogue again and again: each read gives records of its own, equal to
// the text's, whatever an earlier game did to the records it was given.
TEST(CardCatalogueTest, EachReadOfTheSameTextGivesRecordsOfItsOwn) {
    const std::string entries = R"({"cardName": "WaterCreature7", "cardValue": 3, "kingdomAffinity": "Snow"})";
    Result<CardList> first = ParseEntries(entries);
    ASSERT_TRUE(first.ok()) << first.error();
    // Writes through the record the list refers to, as a game would. If the parser kept this
    // record and gave it out again, the reads below would see 40 and the changed description.
    first.value()[0]->cardValue = 40;
    first.value()[0]->abilityDesc = "changed by the game";
    for (int read = 0; read < 2; ++read) {
        const Result<CardList> again = ParseEntries(entries);
        ASSERT_TRUE(again.ok()) << again.error();
        ASSERT_EQ(again.value().size(), 1u);
        EXPECT_NE(again.value()[0], first.value()[0]);
        EXPECT_EQ(again.value()[0]->cardValue, 3);
        EXPECT_EQ(again.value()[0]->kingdomAffinity, KingdomType::Snow);
        EXPECT_FALSE(again.value()[0]->abilityDesc.has_value());
        // The list is const here but the records it refers to are not. The change to 41 is there
        // for the second round, which must read 3 again and not the record of the first.
        again.value()[0]->cardValue = 41;
    }
    // Another text, read after, is read for what it says.
    const Result<CardList> other = ParseEntries(R"({"cardName": "WaterCreature7", "cardValue": 5, "kingdomAffinity": "Snow"})");
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_EQ(other.value()[0]->cardValue, 5);
    // This entry is faulty twice, by its text value and its missing affinity, so only the failure
    // is checked, not the message.
    EXPECT_FALSE(ParseEntries(R"({"cardValue": "three"})").ok());
}

// Of two records with one name the earlier wins, and the result refers to the record in the list
// itself, not to a copy. A name that is absent gives null.
TEST(CardCatalogueTest, FindCardGivesTheFirstRecordOfThatName) {
    const auto result =
        ParseEntries(R"({"cardName": "WoodCreature2", "cardValue": 1, "kingdomAffinity": "Fire"},
                        {"cardName": "WoodCreature2", "cardValue": 2, "kingdomAffinity": "Fire"})");
    ASSERT_TRUE(result.ok()) << result.error();
    const CardRef found = FindCard(result.value(), CardName::WoodCreature2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, result.value()[0]);
    EXPECT_EQ(FindCard(result.value(), CardName::WoodCreature3), nullptr);
}

TEST(CardCatalogueTest, CloneSharesNothingWhileAPlainCopySharesRecords) {
    const auto result =
        ParseEntries(R"({"cardName": "SnowCreature1", "abilityDesc": "x", "kingdomAffinity": "Snow"},
                                        {"cardName": "SnowCreature2", "kingdomAffinity": "Snow"})");
    ASSERT_TRUE(result.ok()) << result.error();
    const CardList& catalogue = result.value();

    CardList deck = Clone(catalogue);
    ASSERT_EQ(deck.size(), catalogue.size());
    for (size_t i = 0; i < deck.size(); ++i) {
        EXPECT_NE(deck[i], catalogue[i]);
        EXPECT_EQ(*deck[i], *catalogue[i]);
    }
    // Changes to the clone must leave the catalogue alone, or one game's gods and texts would leak
    // into the next.
    deck[0]->godName = GodName::Snow0;
    deck[0]->abilityDesc = "changed";
    EXPECT_EQ(catalogue[0]->godName, GodName::Fire0);
    EXPECT_EQ(catalogue[0]->abilityDesc, "x");

    // Copying the list copies only its references, so plainCopy sees the change made through deck
    // although it is const itself.
    const CardList plainCopy = deck;
    deck[1]->godName = GodName::Snow1;
    EXPECT_EQ(plainCopy[1]->godName, GodName::Snow1);

    // A null entry is kept as null instead of being dereferenced.
    EXPECT_EQ(Clone(CardList{nullptr}), CardList{nullptr});
}

// The shipped catalogue and what the rest of the game expects of it.
class ShippedCatalogueTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. A failed ASSERT only leaves this function, so cards
    // stays null, which is why each test starts by checking it.
    static void SetUpTestSuite() {
        const std::string path = std::string{TESSMOOR_ASSET_DIR} + "/data/GameData.json";
        std::ifstream file(path);
        ASSERT_TRUE(file) << "cannot open " << path;
        std::stringstream text;
        text << file.rdbuf();
        const auto result = ParseCardCatalogue(text.str(), "GameData.json");
        ASSERT_TRUE(result.ok()) << result.error();
        // Every card is there, so the tests below can look any card up.
        ASSERT_EQ(result.value().size(), static_cast<size_t>(cardNameCount));
        cards = std::make_unique<CardList>(result.value());
    }
    static void TearDownTestSuite() { cards.reset(); }

    // Shared by the suite's tests, which must only read it: a change would show in the tests that
    // run later.
    static inline std::unique_ptr<CardList> cards;
};

TEST_F(ShippedCatalogueTest, HoldsEveryCardInNameOrderWithTheKingdomOfItsName) {
    ASSERT_NE(cards, nullptr);
    for (size_t i = 0; i < cards->size(); ++i) {
        const CardData& card = *(*cards)[i];
        // A card's position equals its enumerator's value, so a card moved or inserted out of
        // order in the data file fails here.
        EXPECT_EQ(card.cardName, static_cast<CardName>(i));
        const std::string prefix = std::string{ToString(card.kingdomType)} + "Creature";
        // With kingdomType Water the name has to start with WaterCreature. The affinity below may
        // be another kingdom and only has to be a declared one.
        EXPECT_EQ(ToString(card.cardName).rfind(prefix, 0), 0u) << ToString(card.cardName);
        EXPECT_TRUE(IsDeclared(card.kingdomAffinity)) << ToString(card.cardName);
        EXPECT_EQ(card.godName, GodName::Fire0);
        EXPECT_TRUE(card.abilityDesc.has_value()) << ToString(card.cardName);
    }
}

TEST_F(ShippedCatalogueTest, GivesEveryAbilityButNoneToExactlyOneCard) {
    ASSERT_NE(cards, nullptr);
    std::array<int, cardAbilityCount> uses{};
    for (const CardRef& card : *cards) {
        // Has to stop the test rather than go on, because the value becomes an array index next.
        ASSERT_TRUE(IsDeclared(card->cardAbility));
        uses[static_cast<size_t>(card->cardAbility)] += 1;
    }
    // Ability 0 belongs to no card and every other to one. As each card adds one use, the
    // catalogue can pass only with cardAbilityCount - 1 cards, so a new card needs a new ability
    // as well.
    EXPECT_EQ(uses[0], 0);
    for (int32_t a = 1; a < cardAbilityCount; ++a) {
        EXPECT_EQ(uses[static_cast<size_t>(a)], 1) << ToString(static_cast<CardAblilty>(a));
    }
    for (const CardRef& card : *cards) {
        if (card->cardAbility == CardAblilty::Gain1ForEachRefreshThisGame) {
            EXPECT_NE(card->abilityDesc->find('#'), std::string::npos);
        }
    }
}

TEST_F(ShippedCatalogueTest, PacksMakeDecksOfAtMostSixCardsPerKingdom) {
    ASSERT_NE(cards, nullptr);
    std::map<int32_t, std::set<KingdomType>> kingdomsOfPack;
    for (const CardRef& card : *cards) {
        EXPECT_GE(card->cardPack, 1) << ToString(card->cardName);
        // WaterCreature7 is left out of the kingdom rule, so it may share a pack with another
        // Water card, but its pack number is still checked above.
        if (card->cardName == CardName::WaterCreature7) {
            continue;
        }
        // The insertion reports false when the pack already holds that kingdom. One card per
        // kingdom in a pack means that a deck made of six packs has at most six of a kingdom.
        const bool firstOfKingdom = kingdomsOfPack[card->cardPack].insert(card->kingdomType).second;
        EXPECT_TRUE(firstOfKingdom) << ToString(card->cardName) << " shares pack " << card->cardPack
                                    << " with another card of its kingdom";
    }
    EXPECT_GE(kingdomsOfPack.size(), 6u);
    // The first weekly day plays packs 1 to 6.
    for (int32_t pack = 1; pack <= 6; ++pack) {
        EXPECT_TRUE(kingdomsOfPack.contains(pack)) << pack;
    }
}

TEST_F(ShippedCatalogueTest, CardsWithRolesCarryTheirAbilities) {
    ASSERT_NE(cards, nullptr);
    const CardRef summoned = FindCard(*cards, CardName::WaterCreature7);
    ASSERT_NE(summoned, nullptr);
    EXPECT_EQ(summoned->kingdomType, KingdomType::Water);
    EXPECT_EQ(summoned->cardValue, 3);
    // Summoned gods can be copied and so run this ability; it must not summon again.
    const std::set<CardAblilty> summoning{
        CardAblilty::SummonAdjacentCreatureCopy, CardAblilty::Summon3ValueWaterCreatureOnAdjacentTiles,
        CardAblilty::SummonDestroyedCreature, CardAblilty::AddRandomCardFromDraft,
        CardAblilty::CopyLastPlayedAbility};
    // A new ability that summons has to be added to the set above by hand, or this check misses
    // it.
    EXPECT_FALSE(summoning.contains(summoned->cardAbility));

    EXPECT_EQ(FindCard(*cards, CardName::FireCreature10)->cardAbility,
              CardAblilty::DraftGainRandomAbilityOnRefresh);
    EXPECT_EQ(FindCard(*cards, CardName::WaterCreature5)->cardAbility, CardAblilty::AddCopyOfLockedCard);

    // The tutorial deck teaches with abilities that only raise the played god's own value.
    const std::set<CardAblilty> plainGains{CardAblilty::Gain3ForEachTileType,
                                           CardAblilty::GainValueOfAdjacentCreature,
                                           CardAblilty::GainValueOfEachAdjacentWaterCreature,
                                           CardAblilty::Gain1ForEachManaGemInPile,
                                           CardAblilty::Gain1ForEachCardInDeck,
                                           CardAblilty::Gain2ForEachCreatureNotAdjacentToOther,
                                           CardAblilty::GainManaGemValue,
                                           CardAblilty::Gain2ForEachInactiveOutGem,
                                           CardAblilty::Gain1ForEachEmptyAdjacentTile,
                                           CardAblilty::GainValueOfSmallestCreature};
    // For these cards the data file may swap one ability for another within plainGains. An ability
    // outside it fails, with the card named in the message.
    for (const CardName name : {CardName::FireCreature3, CardName::WaterCreature2, CardName::WoodCreature2,
                                CardName::DesertCreature1, CardName::StoneCreature2, CardName::SnowCreature1,
                                CardName::WaterCreature3, CardName::WoodCreature4}) {
        const CardRef card = FindCard(*cards, name);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(plainGains.contains(card->cardAbility)) << ToString(name);
    }
}

} // namespace
} // namespace tessmoor
