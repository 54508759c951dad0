/*
 * Checks that the game's enumerations convert to names and numbers and back, and that their values
 * stay put. A typed suite runs the same round trip over all listed enumerations, so a new one only
 * has to join AllGameEnums. The plain tests then pin chosen values, the limits of the strict and
 * the case-blind parser, and the mapping from a kingdom and an index to a look.
 */
#include "core/GameTypes.h"

#include <gtest/gtest.h>
#include <string>

namespace tessmoor {
namespace {

// Every enumeration: each member's name reads back as that member, and so does its number.
template <typename E> class GameEnumTest : public ::testing::Test {};
using AllGameEnums =
    ::testing::Types<KingdomType, CardName, CardAblilty, GodName, HexTileDir, GameMode, GameInteractionState>;
TYPED_TEST_SUITE(GameEnumTest, AllGameEnums);

// Members must run from 0 without gaps up to EnumCount, because the loop casts each number in that
// range and expects a name for it.
TYPED_TEST(GameEnumTest, EveryMemberReadsBackByNameAndByNumber) {
    for (int32_t i = 0; i < EnumCount<TypeParam>; ++i) {
        const auto member = static_cast<TypeParam>(i);
        const std::string_view name = ToString(member);
        // Stops at the first number without a name, as the round trip below has nothing to work on
        // then.
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(ParseEnum<TypeParam>(name), member) << name;
        EXPECT_EQ(ParseEnum<TypeParam>(std::to_string(i)), member) << i;
        EXPECT_EQ(ToStringOrNumber(member), name);
    }
    // The count is the first number past the last member. It has no name, so ToStringOrNumber
    // falls back to the digits, and those digits must not parse.
    const auto undeclared = static_cast<TypeParam>(EnumCount<TypeParam>);
    EXPECT_EQ(ToString(undeclared), "");
    EXPECT_EQ(ToStringOrNumber(undeclared), std::to_string(EnumCount<TypeParam>));
    EXPECT_EQ(ParseEnum<TypeParam>(std::to_string(EnumCount<TypeParam>)), std::nullopt);
}

// Values that saved games, the localisation and the card catalogue depend on.
TEST(GameTypesTest, MembersHaveTheirFixedValues) {
    struct Case {
        std::string_view name;
        int32_t actual;
        int32_t expected;
    };
    // The numbers in card names are not the enum values: FireCreature5 is 3 and FireCreature12 is
    // 9. Inserting or reordering a member shifts all those after it, which these samples are
    // spread out to catch.
    const Case cases[] = {
        {"Wood", static_cast<int32_t>(KingdomType::Wood), 5},
        {"Snow", static_cast<int32_t>(KingdomType::Snow), 4},
        {"FireCreature5", static_cast<int32_t>(CardName::FireCreature5), 3},
        {"FireCreature12", static_cast<int32_t>(CardName::FireCreature12), 9},
        {"WaterCreature7", static_cast<int32_t>(CardName::WaterCreature7), 16},
        {"WoodCreature1", static_cast<int32_t>(CardName::WoodCreature1), 22},
        {"DesertCreature1", static_cast<int32_t>(CardName::DesertCreature1), 32},
        {"StoneCreature1", static_cast<int32_t>(CardName::StoneCreature1), 43},
        {"SnowCreature10", static_cast<int32_t>(CardName::SnowCreature10), 63},
        {"DraftGain5WhenManaGemDestroy", static_cast<int32_t>(CardAblilty::DraftGain5WhenManaGemDestroy), 4},
        {"CanPlayAnywhere", static_cast<int32_t>(CardAblilty::CanPlayAnywhere), 49},
        {"Gain1ForEachRefreshThisGame", static_cast<int32_t>(CardAblilty::Gain1ForEachRefreshThisGame), 64},
        {"Water0", static_cast<int32_t>(GodName::Water0), 6},
        {"Wood0", static_cast<int32_t>(GodName::Wood0), 12},
        {"Stone0", static_cast<int32_t>(GodName::Stone0), 24},
        {"Snow5", static_cast<int32_t>(GodName::Snow5), 35},
        {"TopLeft", static_cast<int32_t>(HexTileDir::TopLeft), 5},
        {"chaos", static_cast<int32_t>(GameMode::chaos), 2},
        {"cardLock", static_cast<int32_t>(GameInteractionState::cardLock), 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
    // SnowCreature10 at 63 is therefore the last card name, and Gain1ForEachRefreshThisGame at 64
    // the last ability.
    EXPECT_EQ(cardNameCount, 64);
    EXPECT_EQ(cardAbilityCount, 65);
}

TEST(GameTypesTest, ParseEnumTakesOnlyExactNamesAndDeclaredNumbers) {
    EXPECT_EQ(ParseEnum<KingdomType>("Water"), KingdomType::Water);
    // Leading zeros are accepted, so "05" reads as 5, which is Wood.
    EXPECT_EQ(ParseEnum<KingdomType>("05"), KingdomType::Wood);
    EXPECT_EQ(ParseEnum<CardAblilty>("AdjacenCreaturesMove"), CardAblilty::AdjacenCreaturesMove);
    // Spaces, signs, fractions and hex are refused, as are "6", one past the last kingdom, a
    // number too large for 32 bits, and "Water1", which names a look and not a kingdom.
    for (const std::string_view text :
         {"water", "WATER", "Lava", "", " 1", "1 ", "+1", "1.0", "-1", "6", "0x1", "99999999999", "Water1"}) {
        EXPECT_EQ(ParseEnum<KingdomType>(text), std::nullopt) << '"' << text << '"';
    }
    // The card numbering has gaps, so a name that fits the pattern may still not exist.
    EXPECT_EQ(ParseEnum<CardName>("FireCreature4"), std::nullopt);
}

TEST(GameTypesTest, ParseEnumAnyCaseIgnoresLetterCaseOfNamesOnly) {
    EXPECT_EQ(ParseEnumAnyCase<KingdomType>("wATER"), KingdomType::Water);
    EXPECT_EQ(ParseEnumAnyCase<CardAblilty>("gain1foreachrefreshthisgame"),
              CardAblilty::Gain1ForEachRefreshThisGame);
    EXPECT_EQ(ParseEnumAnyCase<GameMode>("WEEKLY"), GameMode::weekly);
    EXPECT_EQ(ParseEnumAnyCase<GameInteractionState>("CARDLOCK"), GameInteractionState::cardLock);
    EXPECT_EQ(ParseEnumAnyCase<GameMode>("2"), GameMode::chaos);
    // chaos is 2 and the last mode, so 3 is undeclared here as well.
    EXPECT_EQ(ParseEnumAnyCase<GameMode>("3"), std::nullopt);
    EXPECT_EQ(ParseEnumAnyCase<KingdomType>("Lava"), std::nullopt);
    // A beginning of a name is not enough, the whole name must match.
    EXPECT_EQ(ParseEnumAnyCase<KingdomType>("Wate"), std::nullopt);
}

TEST(GameTypesTest, GodNameForFollowsTheLookOrderOfKingdoms) {
    EXPECT_EQ(GodNameFor(KingdomType::Fire, 0), GodName::Fire0);
    // The looks list the kingdoms in another order than KingdomType does. Wood is kingdom 5, but
    // its looks start at 12, so 5 * 6 + 0 = 30 would land among the Snow looks.
    EXPECT_EQ(GodNameFor(KingdomType::Wood, 0), GodName::Wood0);
    EXPECT_EQ(GodNameFor(KingdomType::Stone, 3), GodName::Stone3);
    EXPECT_EQ(GodNameFor(KingdomType::Snow, 5), GodName::Snow5);
    for (int32_t k = 0; k < kingdomTypeCount; ++k) {
        const auto kingdom = static_cast<KingdomType>(k);
        for (int index = 0; index < godNamesPerKingdom; ++index) {
            const auto look = GodNameFor(kingdom, index);
            // Checked first because the next line dereferences the optional.
            ASSERT_TRUE(look.has_value());
            EXPECT_EQ(ToString(*look), std::string{ToString(kingdom)} + std::to_string(index));
        }
        // One below and one past the valid range 0 to 5 give no look instead of running into a
        // neighbouring kingdom's.
        EXPECT_EQ(GodNameFor(kingdom, -1), std::nullopt);
        EXPECT_EQ(GodNameFor(kingdom, godNamesPerKingdom), std::nullopt);
    }
    // 6 is the first number that is no kingdom, and it must be refused even with a valid index.
    EXPECT_EQ(GodNameFor(static_cast<KingdomType>(6), 0), std::nullopt);
}

} // namespace
} // namespace tessmoor
