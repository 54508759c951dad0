// The draft and deck abilities, played through the turn engine's placement on a small board.
#include "abilities/AbilityBoardFixture.h"
#include "core/DraftQueries.h"
#include "core/view/CardUI.h"

#include <functional>
#include <ostream>

namespace tessmoor {
namespace {

using DraftAbilitiesTest = AbilityBoardFixture;

// The played card's slot receives a locked copy of a locked card, with the value that card's
// god has now; the locked card stays, and the played card is not left behind anywhere.
TEST_F(DraftAbilitiesTest, AddCopyOfLockedCardPutsALockedCopyIntoThePlayedCardsSlot) {
    Deal(0, CardName::WaterCreature5);
    Card& locked = DealLocked(1, CardName::WoodCreature3, 9);
    Deal(2, CardName::FireCreature2);
    const int32_t seededDraws = draft->randomSeedCalls;

    Play(0, 2, 2);

    Card* copy = draft->SlotCard(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->cardID, locked.cardID);
    EXPECT_EQ(copy->cardName, CardName::WoodCreature3);
    EXPECT_TRUE(copy->isLocked);
    ASSERT_TRUE(copy->currentHexTile);
    EXPECT_EQ(copy->currentHexTile->hextileValue, 9);
    EXPECT_EQ(copy->cardData, locked.cardData) << "the copy shares the record";
    EXPECT_EQ(draft->SlotCard(1), &locked);
    EXPECT_TRUE(locked.isLocked);
    EXPECT_EQ(draft->randomSeedCalls, seededDraws);
    ExpectNothingLost();
}

// Without a locked card nothing is copied, and WaterCreature5, which the trigger step returns
// to the pool without touching its slot, leaves that slot empty rather than naming a card that
// is gone (its pile is empty, so no deal fills it).
TEST_F(DraftAbilitiesTest, AddCopyOfLockedCardWithoutLockedCardLeavesTheSlotEmpty) {
    Deal(0, CardName::WaterCreature5);
    Deal(1, CardName::FireCreature2);
    SetPileSize(0, 0);

    Play(0, 2, 2);

    EXPECT_EQ(draft->SlotCard(0), nullptr);
    EXPECT_EQ(CountLog("Remove from draft"), 0u);
    ExpectNothingLost();
}

// A summoned god's card sits in no slot: its AddCopyOfLockedCard finds no slot to fill.
TEST_F(DraftAbilitiesTest, AddCopyOfLockedCardOfASummonedGodChangesNothing) {
    PutGod(3, 2, CardName::WaterCreature5, 3);
    Card& locked = DealLocked(1, CardName::WoodCreature3, 9);
    Deal(0, CardName::WaterCreature6); // SummonAdjacentCreatureCopy
    SetPileSize(0, 0);

    Play(0, 2, 2);

    EXPECT_EQ(CountLog("Card Ability: AddCopyOfLockedCard"), 1u);
    EXPECT_EQ(CountLog("Remove from draft"), 0u);
    EXPECT_EQ(draft->SlotCard(0), nullptr);
    EXPECT_EQ(draft->SlotCard(1), &locked);
    ExpectNothingLost();
}

// Only a slot without a card whose pile is empty receives a copy of the adjacent god.
TEST_F(DraftAbilitiesTest, CopyAdjacentToEmptyDecksFillsOnlyEmptySlotsWithEmptyPiles) {
    HexTile& neighbour = PutGod(3, 2, CardName::FireCreature2, 6, KingdomType::Snow);
    Deal(0, CardName::WaterCreature12);
    SetPileSize(1, 5);
    SetPileSize(2, 0);

    Play(0, 2, 2);

    Card* copy = draft->SlotCard(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isLocked);
    EXPECT_EQ(copy->cardName, CardName::FireCreature2);
    ASSERT_TRUE(copy->currentHexTile);
    EXPECT_EQ(copy->currentHexTile->hextileValue, 6);
    EXPECT_EQ(copy->currentHexTile->kingdomType, KingdomType::Snow);
    // Slot 1 still had cards on its pile: the deal gave it an ordinary card.
    ASSERT_NE(draft->SlotCard(1), nullptr);
    EXPECT_FALSE(draft->SlotCard(1)->isLocked);
    EXPECT_EQ(GodAt(3, 2), &neighbour) << "the copied god stays on the board";
    ExpectNothingLost();
}

TEST_F(DraftAbilitiesTest, CopyAdjacentToEmptyDecksWithEverySlotHoldingACardCopiesNothing) {
    PutGod(3, 2, CardName::FireCreature2, 6);
    Deal(0, CardName::WaterCreature12);
    Card& one = DealLocked(1, CardName::WoodCreature3);
    Card& two = DealLocked(2, CardName::WoodCreature2);
    for (int i = 0; i < DraftController::kSlotCount; ++i)
        SetPileSize(i, 0);

    Play(0, 2, 2);

    EXPECT_EQ(draft->SlotCard(0), nullptr);
    EXPECT_EQ(draft->SlotCard(1), &one);
    EXPECT_EQ(draft->SlotCard(2), &two);
    ExpectNothingLost();
}

// The adjacent god leaves the board, not as a destroyed god, and comes back as a locked card in
// the played card's slot; the played card itself is not left behind.
TEST_F(DraftAbilitiesTest, MoveAdjacentCreatureToDraftAndLockTakesThePlayedCardsSlot) {
    HexTile& neighbour = PutGod(3, 2, CardName::DesertCreature8, 8, KingdomType::Water);
    const CardRef record = neighbour.cardData;
    Deal(0, CardName::StoneCreature9);
    Card& other = Deal(1, CardName::FireCreature2);
    const int32_t otherID = other.cardID;

    Play(0, 2, 2);

    EXPECT_EQ(GodAt(3, 2), nullptr);
    EXPECT_TRUE(Tile(3, 2)->node().collider->enabled) << "the emptied tile takes cards again";
    EXPECT_EQ(board->gameHexTiles.size(), 1u);
    EXPECT_TRUE(game->destroyedCreatures.empty());
    Card* moved = draft->SlotCard(0);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->isLocked);
    EXPECT_EQ(moved->cardData, record);
    ASSERT_TRUE(moved->currentHexTile);
    EXPECT_EQ(moved->currentHexTile->hextileValue, 8);
    EXPECT_EQ(moved->currentHexTile->kingdomType, KingdomType::Water);
    // The other card was not the target: it left at the next deal like any unlocked card.
    ASSERT_NE(draft->SlotCard(1), nullptr);
    EXPECT_NE(draft->SlotCard(1)->cardID, otherID);
    ExpectNothingLost();
}

// Run by a summoned god, whose card is in no slot, the ability discards the draft card with the
// lowest card number and puts the moved god there.
TEST_F(DraftAbilitiesTest, MoveAdjacentCreatureToDraftAndLockOfASummonedGodReplacesTheLowestCard) {
    // The board is full but for (2, 2), where the copying god is played, and (3, 2), where the
    // copy must land. Every god next to (2, 2) moves gods to the draft.
    const std::vector<HexTile*> around = board->GetAdjacentHexTiles(*Tile(2, 2));
    for (HexTile* tile : board->gridHexTiles) {
        if (tile == Tile(2, 2) || tile == Tile(3, 2))
            continue;
        const bool near = std::find(around.begin(), around.end(), tile) != around.end();
        PutGod(tile->x, tile->y, near ? CardName::StoneCreature9 : CardName::FireCreature2, 1);
    }
    Card& lowest = Deal(1, CardName::FireCreature3);
    const int32_t lowestID = lowest.cardID;
    Deal(2, CardName::FireCreature6);
    Deal(0, CardName::WaterCreature6); // SummonAdjacentCreatureCopy; dealt last, so the highest number

    Play(0, 2, 2);

    EXPECT_EQ(CountLog("Card Ability: MoveAdjacentCreatureToDraftAndLock"), 1u);
    EXPECT_EQ(CountLog("Remove from draft with id: " + std::to_string(lowestID)), 1u);
    Card* replaced = draft->SlotCard(1);
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(replaced->isLocked);
    EXPECT_NE(replaced->cardID, lowestID);
    EXPECT_EQ(board->gameHexTiles.size(), board->gridHexTiles.size() - 1) << "one god in, one god out";
    ExpectNothingLost();
}

struct GainCase {
    const char* name;
    CardName played;
    std::function<void(AbilityBoardFixture&)> arrange;
    int32_t gain;
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << c.name; }

class DraftGainTest : public AbilityBoardFixture, public ::testing::WithParamInterface<GainCase> {};

// What the placed god gains from the cards of the draft, the piles and the game's counts.
TEST_P(DraftGainTest, PlacedGodGains) {
    const GainCase& c = GetParam();
    Card& played = Deal(0, c.played);
    const int32_t start = played.currentHexTile->hextileValue;
    c.arrange(*this);

    HexTile* god = Play(0, 2, 2);

    ASSERT_NE(god, nullptr);
    EXPECT_EQ(god->hextileValue, start + c.gain);
}

void DealTwo(AbilityBoardFixture& f, CardName one, CardName two) {
    f.Deal(1, one);
    f.Deal(2, two);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DraftGainTest,
    ::testing::Values(
        // Five per Wood card of another name; never a card of the played card's own name.
        GainCase{"WoodCardOfOwnNameDoesNotCount", CardName::WoodCreature1,
                 [](AbilityBoardFixture& f) { DealTwo(f, CardName::WoodCreature1, CardName::WoodCreature3); }, 5},
        GainCase{"TwoWoodCards", CardName::WoodCreature1,
                 [](AbilityBoardFixture& f) { DealTwo(f, CardName::WoodCreature2, CardName::WoodCreature3); }, 10},
        GainCase{"NoWoodCard", CardName::WoodCreature1,
                 [](AbilityBoardFixture& f) { DealTwo(f, CardName::FireCreature2, CardName::SnowCreature1); }, 0},
        // One more than the cards left on the pile of the slot the card came from.
        GainCase{"FourCardsOnThePile", CardName::WoodCreature4, [](AbilityBoardFixture& f) { f.SetPileSize(0, 4); }, 5},
        GainCase{"EmptyPile", CardName::WoodCreature4, [](AbilityBoardFixture& f) { f.SetPileSize(0, 0); }, 1},
        // Eleven less the cards left, nothing from eleven on.
        GainCase{"FourCardsLeft", CardName::WoodCreature5, [](AbilityBoardFixture& f) { f.SetPileSize(0, 4); }, 7},
        GainCase{"ElevenCardsLeft", CardName::WoodCreature5, [](AbilityBoardFixture& f) { f.SetPileSize(0, 11); }, 0},
        // The values of the other draft cards' gods.
        GainCase{"ValuesOfTheDraftGods", CardName::SnowCreature8,
                 [](AbilityBoardFixture& f) {
                     f.Deal(1, CardName::FireCreature2, 4);
                     f.Deal(2, CardName::WoodCreature3, 6);
                 },
                 10},
        GainCase{"RefreshesThisGame", CardName::SnowCreature10,
                 [](AbilityBoardFixture& f) { f.game->amountOfRefreshes = 3; }, 3},
        GainCase{"CantLockOrRefreshGainsFive", CardName::FireCreature11, [](AbilityBoardFixture&) {}, 5}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

// The gods of locked cards gain 7.
TEST_F(DraftAbilitiesTest, LockedCardsGain3GivesSevenToEveryLockedCard) {
    Deal(0, CardName::WoodCreature10);
    Card& locked = DealLocked(1, CardName::FireCreature2, 4);
    Card& alsoLocked = DealLocked(2, CardName::WoodCreature3, 6);

    Play(0, 2, 2);

    ASSERT_TRUE(locked.currentHexTile && alsoLocked.currentHexTile);
    EXPECT_EQ(locked.currentHexTile->hextileValue, 11);
    EXPECT_EQ(alsoLocked.currentHexTile->hextileValue, 13);
}

// Every unlocked card of another name is locked and stays through the next deal; a card of the
// played card's name stays unlocked and is replaced.
TEST_F(DraftAbilitiesTest, LockAllCardsInDraftLocksCardsOfOtherNames) {
    Deal(0, CardName::StoneCreature11);
    Card& other = Deal(1, CardName::FireCreature2);
    Card& sameName = Deal(2, CardName::StoneCreature11);
    const int32_t sameNameID = sameName.cardID;

    Play(0, 2, 2);

    EXPECT_EQ(draft->SlotCard(1), &other);
    EXPECT_TRUE(other.isLocked);
    const Card* slot2 = draft->SlotCard(2);
    EXPECT_TRUE(slot2 == nullptr || slot2->cardID != sameNameID);
}

using RefreshCostTest = AbilityBoardFixture;

// The free refresh leaves the counter as it was: the next one costs what the first would have
// cost, and the one after takes the whole gem.
TEST_F(RefreshCostTest, NextRefreshIsFreeMakesOnlyTheNextRefreshFree) {
    Deal(0, CardName::SnowCreature5);
    Play(0, 2, 2);
    EXPECT_TRUE(game->nextRefreshDoesNotCostMana);
    SetGem(4);
    Handle<ManaGemItemController> gem(game->manaGemController->currentManaGem.Get());

    Refresh();
    EXPECT_EQ(Gem(), 4);
    EXPECT_FALSE(game->nextRefreshDoesNotCostMana);
    Refresh();
    EXPECT_EQ(Gem(), 3);
    Refresh();
    EXPECT_TRUE(!gem || gem->value == 0) << "the third refresh takes the whole gem";
}

TEST_F(RefreshCostTest, DraftRefreshCosts1InTheDraftMakesEveryRefreshCostOne) {
    DealLocked(1, CardName::SnowCreature9);
    SetGem(4);

    Refresh();
    Refresh();
    Refresh();

    EXPECT_EQ(Gem(), 1);
    EXPECT_EQ(game->refreshCostCounter, 2);
}

struct OneCardCase {
    bool runTwicePending;
    int32_t bonus;
};

void PrintTo(const OneCardCase& c, std::ostream* os) {
    *os << (c.runTwicePending ? "run-twice pending" : "no run-twice pending");
}

class OnlyOneCardTest : public AbilityBoardFixture, public ::testing::WithParamInterface<OneCardCase> {};

// The next deal gives one card; its god gains 5, or 10 when a run-twice was pending, which the
// deal then uses up.
TEST_P(OnlyOneCardTest, TheNextDealGivesOneCardWithABonus) {
    Deal(0, CardName::SnowCreature6);
    game->canUseAbilityTwice = GetParam().runTwicePending;

    Play(0, 2, 2);

    const std::vector<Card*> cards = DraftCards(*draft);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_TRUE(cards[0]->currentHexTile);
    EXPECT_EQ(cards[0]->currentHexTile->hextileValue, cards[0]->cardValue + GetParam().bonus);
    EXPECT_FALSE(game->canUseAbilityTwice);
    EXPECT_FALSE(game->onlyOneCardDraft);
    EXPECT_EQ(CountLog("Card Ability: OnlyOneCardNextTurnItGains5"), 1u) << "never run twice";
}

INSTANTIATE_TEST_SUITE_P(Cases, OnlyOneCardTest, ::testing::Values(OneCardCase{false, 5}, OneCardCase{true, 10}));

// The controls are barred during the next turn only.
TEST_F(DraftAbilitiesTest, CantLockOrRefreshNextTurnBarsTheControlsForOneTurn) {
    Deal(0, CardName::FireCreature11);
    Play(0, 2, 2);
    EXPECT_EQ(game->cantLockOrRefreshCooldown, 1);
    SetGem(4);
    const int32_t refreshes = game->amountOfRefreshes;
    game->Refresh();
    engine.RunFor(2);
    EXPECT_EQ(game->amountOfRefreshes, refreshes);
    EXPECT_EQ(Gem(), 4);

    Deal(0, CardName::FireCreature2);
    Play(0, 1, 2);
    EXPECT_EQ(game->cantLockOrRefreshCooldown, 0);
}

// A locked card with the ability takes the ability of another catalogue card when the draft is
// refreshed, in its record, on the card and in its text; an unlocked one is simply replaced.
TEST_F(DraftAbilitiesTest, DraftGainRandomAbilityOnRefreshChangesTheLockedCardsAbility) {
    Card& locked = DealLocked(1, CardName::FireCreature10);
    Card& unlocked = Deal(2, CardName::FireCreature10);
    const int32_t unlockedID = unlocked.cardID;
    Deal(0, CardName::FireCreature2);
    const int32_t seededDraws = draft->randomSeedCalls;

    Play(0, 2, 2);

    ASSERT_EQ(draft->SlotCard(1), &locked);
    EXPECT_EQ(CountLog("Random ability"), 1u);
    EXPECT_NE(locked.cardAblilty, CardAblilty::DraftGainRandomAbilityOnRefresh)
        << "no card that may be picked carries this ability";
    EXPECT_EQ(locked.cardData->cardAbility, locked.cardAblilty);
    EXPECT_EQ(locked.currentHexTile->cardData->cardAbility, locked.cardAblilty);
    EXPECT_EQ(locked.cardUI->abilityDescText->drawable.text, ToString(locked.cardAblilty));
    EXPECT_TRUE(locked.isLocked);
    const Card* slot2 = draft->SlotCard(2);
    EXPECT_TRUE(slot2 == nullptr || slot2->cardID != unlockedID);
    EXPECT_EQ(draft->randomSeedCalls, seededDraws);
}

// After a deal every god in the draft has another kingdom, and a look of that kingdom.
TEST_F(DraftAbilitiesTest, DraftCreatureInDraftChangeColorGivesEveryDraftGodAnotherKingdom) {
    DealLocked(1, CardName::SnowCreature7);
    Deal(0, CardName::FireCreature2);

    Play(0, 2, 2);

    EXPECT_EQ(CountLog("Change God Colors"), 1u);
    int changed = 0;
    for (const Card* card : DraftCards(*draft)) {
        ASSERT_TRUE(card->currentHexTile);
        const HexTile& god = *card->currentHexTile;
        EXPECT_NE(god.kingdomType, card->kingdomType) << ToString(card->cardName);
        EXPECT_NE(std::string(ToString(god.godName)).find(ToString(god.kingdomType)), std::string::npos);
        EXPECT_EQ(god.hextileValue, card->cardValue) << "values do not change";
        changed += 1;
    }
    EXPECT_EQ(changed, 3);
}

// A waiting DraftCopyLastPlayedCreature card's god becomes a copy of the god just played, unless
// that god's own card has the same ability.
TEST_F(DraftAbilitiesTest, DraftCopyLastPlayedCreatureCopiesThePlayedGod) {
    Card& copier = DealLocked(1, CardName::WaterCreature8);
    Card& played = Deal(0, CardName::FireCreature3, 7);
    const GodName look = played.currentHexTile->godName;

    Play(0, 2, 2);

    ASSERT_TRUE(copier.currentHexTile);
    EXPECT_EQ(copier.currentHexTile->hextileValue, 7);
    EXPECT_EQ(copier.currentHexTile->kingdomType, KingdomType::Fire);
    EXPECT_EQ(copier.currentHexTile->godName, look);
    EXPECT_EQ(copier.cardAblilty, CardAblilty::DraftCopyLastPlayedCreature) << "the card keeps its own record";

    Deal(0, CardName::WaterCreature8, 12);
    Play(0, 1, 2);
    EXPECT_EQ(copier.currentHexTile->hextileValue, 7) << "a god of a copying card is not copied";
}

} // namespace
} // namespace tessmoor
