#pragma once

// The enumerations every part of the game shares, and one naming mechanism for all of them.
//
// Member names matter beyond the code: saved games write enum members by name and the
// localisation looks ability texts up by the ability's member name. Each enumeration is
// therefore declared from a single member list that also yields its name table, so a name can
// never drift away from its value. All of them are contiguous from 0, in declaration order.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace tessmoor {

// The member lists stay out of clang-format, which would reflow them into one long line.
// clang-format off
#define TESSMOOR_KINGDOM_TYPE_MEMBERS(X) X(Fire) X(Water) X(Stone) X(Desert) X(Snow) X(Wood)

// Fire has no FireCreature4 and no FireCreature7.
#define TESSMOOR_CARD_NAME_MEMBERS(X) \
    X(FireCreature1) \
    X(FireCreature2) \
    X(FireCreature3) \
    X(FireCreature5) \
    X(FireCreature6) \
    X(FireCreature8) \
    X(FireCreature9) \
    X(FireCreature10) \
    X(FireCreature11) \
    X(FireCreature12) \
    X(WaterCreature1) \
    X(WaterCreature2) \
    X(WaterCreature3) \
    X(WaterCreature4) \
    X(WaterCreature5) \
    X(WaterCreature6) \
    X(WaterCreature7) \
    X(WaterCreature8) \
    X(WaterCreature9) \
    X(WaterCreature10) \
    X(WaterCreature11) \
    X(WaterCreature12) \
    X(WoodCreature1) \
    X(WoodCreature2) \
    X(WoodCreature3) \
    X(WoodCreature4) \
    X(WoodCreature5) \
    X(WoodCreature6) \
    X(WoodCreature7) \
    X(WoodCreature8) \
    X(WoodCreature9) \
    X(WoodCreature10) \
    X(DesertCreature1) \
    X(DesertCreature2) \
    X(DesertCreature3) \
    X(DesertCreature4) \
    X(DesertCreature5) \
    X(DesertCreature6) \
    X(DesertCreature7) \
    X(DesertCreature8) \
    X(DesertCreature9) \
    X(DesertCreature10) \
    X(DesertCreature11) \
    X(StoneCreature1) \
    X(StoneCreature2) \
    X(StoneCreature3) \
    X(StoneCreature4) \
    X(StoneCreature5) \
    X(StoneCreature6) \
    X(StoneCreature7) \
    X(StoneCreature8) \
    X(StoneCreature9) \
    X(StoneCreature10) \
    X(StoneCreature11) \
    X(SnowCreature1) \
    X(SnowCreature2) \
    X(SnowCreature3) \
    X(SnowCreature4) \
    X(SnowCreature5) \
    X(SnowCreature6) \
    X(SnowCreature7) \
    X(SnowCreature8) \
    X(SnowCreature9) \
    X(SnowCreature10)

// Member names are kept as the saved games and the localisation know them, misspellings included.
#define TESSMOOR_CARD_ABILITY_MEMBERS(X) \
    X(None) \
    X(Remove1OfEachAdjacentCreature) \
    X(DestroyRandomCreatureAndGainItsValue) \
    X(LowerManaGemsBy1Gain7) \
    X(DraftGain5WhenManaGemDestroy) \
    X(Lose1ManaGemAllCreatureGain1) \
    X(AdjacentCreaturesSwapValues) \
    X(RemoveAdjacentTileTypes) \
    X(DraftGainRandomAbilityOnRefresh) \
    X(DraftCreatureInDraftChangeColor) \
    X(DestroyAdjacentGodGiveValueToCrystal) \
    X(DraftCopyLastPlayedCreature) \
    X(SummonAdjacentCreatureCopy) \
    X(Summon3ValueWaterCreatureOnAdjacentTiles) \
    X(AddCopyOfLockedCard) \
    X(CopyLastPlayedAbility) \
    X(AdjacentCreatureBecomesWater) \
    X(GainBonusOfInactiveCrystalOfTile) \
    X(NextCreatureUsesAbilityTwice) \
    X(Gain3ForEachTileType) \
    X(CopyAdjacentToEmptyDecks) \
    X(DoubleLowestCreatureValue) \
    X(Add1ToAllManaGems) \
    X(SummonDestroyedCreature) \
    X(Gain3ForEachWoodCreatureInDraft) \
    X(GainValueOfEachAdjacentWaterCreature) \
    X(AdjacentCreaturesGain1ForEachTileType) \
    X(ActivateInactivePowerCrystal) \
    X(GainValueOfAdjacentCreature) \
    X(Gain1ForEachManaGemInPile) \
    X(GodsGainValueOfCurrentManaGem) \
    X(Gain1ForEachCardInDeck) \
    X(Gain1ForEachEmptyAdjacentTile) \
    X(Gain2ForEachCreatureNotAdjacentToOther) \
    X(GainValueOfSmallestCreature) \
    X(CreatureNotAdjacentToOthersGain2) \
    X(Lose1ForEachTileType) \
    X(Lose1ForEachCreature) \
    X(Gain2ForEachInactiveOutGem) \
    X(Gain7ForEachDestroyedCreature) \
    X(Value1CreaturesGain7) \
    X(ResetActivePowerCrystal) \
    X(GainValueWhenRefreshDraftWhileDeckEmpty) \
    X(AddRandomCardFromDraft) \
    X(GainManaGemValue) \
    X(LockedCardsGain3) \
    X(NextRefreshIsFree) \
    X(MoveAdjacentCreatureToDraftAndLock) \
    X(GainOneExtraManaGem) \
    X(CanPlayAnywhere) \
    X(IncreasePowerCrystalBonus) \
    X(AdjacenCreaturesMove) \
    X(AddCurrentManaGemToPowerCrystals) \
    X(Gain1ForEachCardMissingInDeck) \
    X(LockAllCardsInDraft) \
    X(CurrentManaGemIsNotRemoved) \
    X(OnlyOneCardNextTurnItGains5) \
    X(GainWhenDraftIsRefreshed) \
    X(CantLockOrRefreshNextTurn) \
    X(AddManaGemValueToOuterGems) \
    X(GainValueOfCreaturesInDraft) \
    X(DraftRefreshCosts1) \
    X(ReduceMaxEnergyOfPowerCrystals) \
    X(DraftGain7WhenCrystalActivates) \
    X(Gain1ForEachRefreshThisGame)

// Six looks per kingdom, the kingdoms in the order Fire, Water, Wood, Desert, Stone, Snow, which is
// not the order of KingdomType.
#define TESSMOOR_GOD_NAME_MEMBERS(X) \
    X(Fire0) \
    X(Fire1) \
    X(Fire2) \
    X(Fire3) \
    X(Fire4) \
    X(Fire5) \
    X(Water0) \
    X(Water1) \
    X(Water2) \
    X(Water3) \
    X(Water4) \
    X(Water5) \
    X(Wood0) \
    X(Wood1) \
    X(Wood2) \
    X(Wood3) \
    X(Wood4) \
    X(Wood5) \
    X(Desert0) \
    X(Desert1) \
    X(Desert2) \
    X(Desert3) \
    X(Desert4) \
    X(Desert5) \
    X(Stone0) \
    X(Stone1) \
    X(Stone2) \
    X(Stone3) \
    X(Stone4) \
    X(Stone5) \
    X(Snow0) \
    X(Snow1) \
    X(Snow2) \
    X(Snow3) \
    X(Snow4) \
    X(Snow5)

#define TESSMOOR_HEX_TILE_DIR_MEMBERS(X) X(TopRight) X(Right) X(BottomRight) X(BottomLeft) X(Left) X(TopLeft)

#define TESSMOOR_GAME_MODE_MEMBERS(X) X(normal) X(weekly) X(chaos)

// produce is declared but the game never enters it.
#define TESSMOOR_GAME_INTERACTION_STATE_MEMBERS(X) X(build) X(produce) X(cardLock)
// clang-format on

#define TESSMOOR_ENUM_MEMBER(name) name,
#define TESSMOOR_ENUM_NAME(name) std::string_view{#name},

enum class KingdomType : int32_t { TESSMOOR_KINGDOM_TYPE_MEMBERS(TESSMOOR_ENUM_MEMBER) };
enum class CardName : int32_t { TESSMOOR_CARD_NAME_MEMBERS(TESSMOOR_ENUM_MEMBER) };
enum class CardAblilty : int32_t { TESSMOOR_CARD_ABILITY_MEMBERS(TESSMOOR_ENUM_MEMBER) };
enum class GodName : int32_t { TESSMOOR_GOD_NAME_MEMBERS(TESSMOOR_ENUM_MEMBER) };
enum class HexTileDir : int32_t { TESSMOOR_HEX_TILE_DIR_MEMBERS(TESSMOOR_ENUM_MEMBER) };
enum class GameMode : int32_t { TESSMOOR_GAME_MODE_MEMBERS(TESSMOOR_ENUM_MEMBER) };
enum class GameInteractionState : int32_t { TESSMOOR_GAME_INTERACTION_STATE_MEMBERS(TESSMOOR_ENUM_MEMBER) };

// The member names of an enumeration, indexed by value.
template <typename E> struct EnumTraits;

#define TESSMOOR_ENUM_TRAITS(Enum, MEMBERS)                                                                  \
    template <> struct EnumTraits<Enum> { static constexpr std::array names{MEMBERS(TESSMOOR_ENUM_NAME)}; };

TESSMOOR_ENUM_TRAITS(KingdomType, TESSMOOR_KINGDOM_TYPE_MEMBERS)
TESSMOOR_ENUM_TRAITS(CardName, TESSMOOR_CARD_NAME_MEMBERS)
TESSMOOR_ENUM_TRAITS(CardAblilty, TESSMOOR_CARD_ABILITY_MEMBERS)
TESSMOOR_ENUM_TRAITS(GodName, TESSMOOR_GOD_NAME_MEMBERS)
TESSMOOR_ENUM_TRAITS(HexTileDir, TESSMOOR_HEX_TILE_DIR_MEMBERS)
TESSMOOR_ENUM_TRAITS(GameMode, TESSMOOR_GAME_MODE_MEMBERS)
TESSMOOR_ENUM_TRAITS(GameInteractionState, TESSMOOR_GAME_INTERACTION_STATE_MEMBERS)

#undef TESSMOOR_ENUM_TRAITS
#undef TESSMOOR_ENUM_NAME
#undef TESSMOOR_ENUM_MEMBER

template <typename E>
concept GameEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::names;
};

template <GameEnum E> inline constexpr int32_t EnumCount = static_cast<int32_t>(EnumTraits<E>::names.size());

inline constexpr int32_t kingdomTypeCount = EnumCount<KingdomType>;
inline constexpr int32_t cardNameCount = EnumCount<CardName>;
inline constexpr int32_t cardAbilityCount = EnumCount<CardAblilty>;
inline constexpr int32_t godNameCount = EnumCount<GodName>;
inline constexpr int32_t hexTileDirCount = EnumCount<HexTileDir>;
inline constexpr int32_t gameModeCount = EnumCount<GameMode>;
inline constexpr int32_t gameInteractionStateCount = EnumCount<GameInteractionState>;

// Looks per kingdom: a deck can give at most this many gods of one kingdom a look of their own.
inline constexpr int32_t godNamesPerKingdom = 6;

static_assert(kingdomTypeCount == 6 && cardNameCount == 64 && cardAbilityCount == 65);
static_assert(godNameCount == kingdomTypeCount * godNamesPerKingdom && hexTileDirCount == 6);
static_assert(gameModeCount == 3 && gameInteractionStateCount == 3);

enum class LetterCase { exact, any };

// The value named by text within names: a member name (compared by letterCase) or a decimal
// integer that is the index of a member. The shared worker behind ParseEnum.
std::optional<int32_t> FindEnumValue(std::span<const std::string_view> names, std::string_view text,
                                     LetterCase letterCase);

template <GameEnum E> constexpr bool IsDeclared(E value) {
    const auto index = static_cast<int32_t>(value);
    return index >= 0 && index < EnumCount<E>;
}

// The member name of value, or an empty view for a value that names no member.
template <GameEnum E> constexpr std::string_view ToString(E value) {
    return IsDeclared(value) ? EnumTraits<E>::names[static_cast<size_t>(value)] : std::string_view{};
}

// The member name, or the decimal integer for a value that names no member: the form in which
// stored records write enumerations by name.
template <GameEnum E> std::string ToStringOrNumber(E value) {
    return IsDeclared(value) ? std::string{ToString(value)} : std::to_string(static_cast<int32_t>(value));
}

// The exact member name, or a decimal integer that is a declared value.
template <GameEnum E> std::optional<E> ParseEnum(std::string_view text) {
    const auto found = FindEnumValue(EnumTraits<E>::names, text, LetterCase::exact);
    return found ? std::optional<E>{static_cast<E>(*found)} : std::nullopt;
}

// As ParseEnum, but the member name may be written in any letter case.
template <GameEnum E> std::optional<E> ParseEnumAnyCase(std::string_view text) {
    const auto found = FindEnumValue(EnumTraits<E>::names, text, LetterCase::any);
    return found ? std::optional<E>{static_cast<E>(*found)} : std::nullopt;
}

// The look of the given index (0 to 5) within a kingdom's six looks.
std::optional<GodName> GodNameFor(KingdomType kingdom, int index);

} // namespace tessmoor
