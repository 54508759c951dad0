#pragma once
// The saved form of a running game: what the turn engine, the board, the crystals, the draft
// and the mana gems hold at the end of a completed step, as plain data that owns all it holds.
//
// Its text is one compact JSON object, members in the order declared here, enumerations by
// member name, floats in their shortest exact form with a digit after the point, null for no
// object and [] for an empty list. Besides the members every reader knows, the record carries
// a few of our own after them (marked below) so that a restored game stands exactly where the
// saved one stood; readers that do not know them ignore them, and a record without them is
// restored as such older records always were.
#include "core/CardData.h"
#include "core/DestroyedCreature.h"
#include "core/GameTypes.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor {

struct DraftCardData {
    CardRef cardData;
    int32_t hexTileValue = 0;
    KingdomType hexTileKingdomType = KingdomType::Fire;
    GodName godName = GodName::Fire0;
    // Ours: the slot the card stands in (absent: its place in the list) and its lock.
    std::optional<int32_t> draftSlotIndex;
    bool isLocked = false;
};

struct ManaGemData {
    int32_t manaValue = 0;
    // 0, 1 and 2 wait in the row, 3 is the current gem.
    int32_t manaSlotPos = 0;
};

struct PowerCrystalData {
    float maxProgress = 0;
    float currentProgress = 0;
    KingdomType kingdomType = KingdomType::Fire;
    float kingdomValue = 0;
    float extraValue = 0;
    bool bonusActivated = false;
    int32_t bonusExtraValue = 0;
    int32_t bonusValue = 0;
};

struct BoardHexTileData {
    std::vector<KingdomType> kingdomTypes;
};

struct GameHexTileData {
    int32_t x = 0;
    int32_t y = 0;
    KingdomType kingdomType = KingdomType::Fire;
    CardRef cardData;
    int32_t hexTileValue = 0;
    GodName godName = GodName::Fire0;
};

struct GameState {
    std::vector<DestroyedCreature> destroyedCreatures;
    int32_t score = 0;
    bool refreshDraft = false;
    bool nextRefreshDoesNotCostMana = false;
    bool currentManaGemIsNotRemoved = false;
    bool onlyOneCardDraft = false;
    int32_t cantLockOrRefreshCooldown = 0;
    int32_t refreshCostCounter = 0;
    int32_t amountOfRefreshes = 0;
    bool canUseAbilityTwice = false;
    bool hasCompletedAllCrystals = false;
    int32_t crystalCompleteBonus = 0;
    CardAblilty lastPlayedAbility = CardAblilty::None;
    GameMode gameMode = GameMode::normal;
    int32_t weekDayIndex = 0;
    CardList deck;
    CardList generatedDeck;
    std::vector<DraftCardData> currentDraftCards;
    int32_t randomSeedCalls = 0;
    std::vector<ManaGemData> manaGems;
    std::vector<int32_t> manaGemPile;
    ManaGemData currentManaGem{-1, -1};
    std::vector<PowerCrystalData> powerCrystalDataList;
    std::vector<BoardHexTileData> boardHexTiles;
    std::vector<GameHexTileData> gameHexTiles;
    int32_t deckSlot0Amount = 0;
    int32_t deckSlot1Amount = 0;
    int32_t deckSlot2Amount = 0;

    // Ours: the turn counter, and the draft's seeded source as its seed and the number of raw
    // draws taken from it.
    std::optional<int32_t> turn;
    std::optional<int32_t> draftRandomSeed;
    std::optional<int32_t> draftRandomDraws;
    // Ours, only in a weekly game played on a day ticket: the ticket, the seed of its rule
    // choices' source and the raw draws taken from it, and the player's moves so far.
    std::optional<std::string> dayTicket;
    std::optional<int32_t> ruleRandomSeed;
    std::optional<int32_t> ruleRandomDraws;
    std::optional<std::string> playedMoves;
};

// The record's text form.
std::string WriteGameState(const GameState& state);
// The same written into out, emptied first, in the memory it already has.
void WriteGameState(const GameState& state, std::string& out);

// Reads a record from its text: enumerations as names in any letter case or as integers,
// members in any order, unknown members ignored, missing ones left at their defaults. Text that
// is not JSON, too long or too deep, not an object, or has a member of the wrong type is an
// error naming the fault.
Result<GameState> ReadGameState(std::string_view text);

// A saved game's text is at most this long; longer text is not read.
inline constexpr std::size_t kMaxGameStateBytes = 1u * 1024u * 1024u;

} // namespace tessmoor
