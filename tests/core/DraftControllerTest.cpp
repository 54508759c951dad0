/*
 * Plays the draft in a headless scene and checks the deck, piles, slots, log, sounds and pool it
 * leaves behind. The usual path is SetupRandomSeed, SetupDraftDecks, CoGenerateVisibleCardDecks,
 * then CoCreateDraft, and that order matters because each step works on what the one before it
 * built. StartDraft runs all four, while tests about a single step call them by hand. Sequences go
 * through Run, which returns once the draft has no sequence left. Parameterised suites reuse the
 * same fixture for rules that depend on flags such as the tutorial or a locked card.
 */
#include "core/DraftController.h"

#include "CardListNames.h"
#include "DraftSceneFixture.h"
#include "core/WeeklySeed.h"
#include "core/view/CardUI.h"
#include "core/view/UIController.h"
#include "weekly/WeeklyChallengeManager.h"
#include "weekly/WeeklyPools.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace tessmoor {
namespace {

class DraftControllerTest : public DraftSceneFixture {
protected:
    // Plays the card of slot i out of the draft, as the trigger step does.
    void RemoveSlotCard(int i) { Run(draft->CoRemoveCardFromDraft(SlotCard(i))); }

    // Empties the pile of slot i.
    void EmptyPile(int i) {
        // The nodes go back to the pool as well, so that the pool's count of taken cards stays in
        // step with the piles.
        for (const Handle<Card>& card : draft->SlotDeck(i)) {
            Pool().Return(card->node());
        }
        // Cleared only after the loop, which still needs the handles to reach the nodes. The
        // vector must end up empty because its size tells whether the slot has a pile.
        draft->SlotDeck(i).clear();
    }

    // The catalogue's position of a card in the normal-mode pool, which leaves WaterCreature7
    // out, counted from 1.
    size_t PoolPosition(CardName name) const {
        // A name outside the pool gives 0. That includes WaterCreature7 itself, since it is
        // skipped before the comparison.
        size_t position = 0;
        for (const CardRef& card : data->cardDatabase) {
            if (card->cardName == CardName::WaterCreature7) {
                continue;
            }
            ++position;
            if (card->cardName == name) {
                return position;
            }
        }
        return 0;
    }
};

// The list holds FireCreature3 at both index 0 and index 6, which is what lets the deal below show
// that one draw removes both copies.
TEST_F(DraftControllerTest, TheTutorialDeckIsFixedAndDealsFireCreature3Once) {
    game->isTutorial = true;
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    const std::vector<CardName> expected{
        CardName::FireCreature3,   CardName::WaterCreature2, CardName::WoodCreature2,
        CardName::DesertCreature1, CardName::StoneCreature2, CardName::SnowCreature1,
        CardName::FireCreature3,   CardName::WaterCreature3, CardName::WoodCreature4};
    // An assertion that stops the test, because the lines below index the deck up to 7.
    ASSERT_EQ(NamesOf(draft->deck), expected);
    EXPECT_EQ(draft->randomSeedCalls, 0) << "the tutorial deck is not shuffled";
    // Deep copies with looks of their own, counted per kingdom.
    EXPECT_NE(draft->deck[0], data->FindCard(CardName::FireCreature3));
    // The catalogue record must keep its own look. If the deck shared records with it, handing out
    // looks would write through to the catalogue.
    EXPECT_EQ(data->FindCard(CardName::FireCreature3)->godName, GodName::Fire0);
    EXPECT_EQ(draft->deck[0]->godName, GodName::Fire0);
    // Index 6 is the second Fire card and index 7 the second Water card, so both get look 1. The
    // count is per kingdom, not per place in the deck.
    EXPECT_EQ(draft->deck[6]->godName, GodName::Fire1);
    EXPECT_EQ(draft->deck[7]->godName, GodName::Water1);

    const CardRef first = draft->GetCardFromDecks();
    EXPECT_EQ(first->cardName, CardName::FireCreature3);
    // Nine cards minus the dealt one and its twin leave seven.
    EXPECT_EQ(draft->deck.size(), 7u);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), CardName::FireCreature3), 2);
    const std::vector<CardName> left = NamesOf(draft->deck);
    EXPECT_EQ(std::count(left.begin(), left.end(), CardName::FireCreature3), 0);
    EXPECT_EQ(left.front(), CardName::WaterCreature2);
}

TEST_F(DraftControllerTest, ANormalDeckIsSixWholePacksShuffledWithTheDraftsGenerator) {
    draft->SetupRandomSeed();
    // Set after SetupRandomSeed, so that the deck is shuffled from seed 42 and the order can be
    // rebuilt at the end of the test.
    draft->seededRand = SeededRandom(42);
    draft->SetupDraftDecks(true);
    EXPECT_TRUE(Log::Contains("Create new generated deck."));

    std::set<int32_t> packs;
    for (const CardRef& card : draft->deck) {
        packs.insert(card->cardPack);
        EXPECT_NE(card->cardName, CardName::WaterCreature7);
        // CardRefs are compared by identity here, so an equal name on a different record passes.
        EXPECT_NE(card, data->FindCard(card->cardName)) << "decks hold copies of the catalogue";
        // Written with its position in the pool the deck was chosen from.
        EXPECT_EQ(CountLogLines("Adding card " + std::to_string(PoolPosition(card->cardName)) + " -> " +
                                std::string{ToString(card->cardName)} + " of pack " +
                                std::to_string(card->cardPack)),
                  1u);
    }
    EXPECT_EQ(packs.size(), 6u);
    // Every card of a chosen pack is in, once.
    size_t inChosenPacks = 0;
    for (const CardRef& card : data->cardDatabase) {
        // The condition counts as 0 or 1, so this adds up the catalogue cards whose pack was
        // chosen, leaving out WaterCreature7.
        inChosenPacks += card->cardName != CardName::WaterCreature7 && packs.count(card->cardPack) != 0;
    }
    EXPECT_EQ(draft->deck.size(), inChosenPacks);
    const std::vector<CardName> names = NamesOf(draft->deck);
    // As many distinct names as cards means that no name occurs twice.
    EXPECT_EQ(std::set<CardName>(names.begin(), names.end()).size(), inChosenPacks);
    // Shuffling n cards counts n - 1 draws, as the last card left has nothing to swap with.
    EXPECT_EQ(draft->randomSeedCalls, static_cast<int32_t>(inChosenPacks) - 1);

    // The order is a shuffle of the pool order by the draft's generator, counted step by step.
    std::vector<CardName> poolOrder;
    for (const CardRef& card : data->cardDatabase) {
        if (card->cardName != CardName::WaterCreature7 && packs.count(card->cardPack) != 0) {
            poolOrder.push_back(card->cardName);
        }
    }
    // A fresh generator with the same seed gives the same order only if the draft drew nothing
    // from its own before the shuffle. An extra draw while choosing packs would show up here.
    SeededRandom same(42);
    ShuffleWithSeed(poolOrder, same);
    EXPECT_EQ(NamesOf(draft->deck), poolOrder);
    EXPECT_EQ(draft->generatedNormalModeDeck, draft->deck);
}

// GodNameFor yields no value for an index above 5, so a seventh card of one kingdom in the deck
// would fail here too.
TEST_F(DraftControllerTest, LooksRunFromZeroToFivePerKingdomInDeckOrder) {
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    std::map<KingdomType, int> seen;
    for (const CardRef& card : draft->deck) {
        // The map starts a kingdom at 0 and the increment comes after the read, so the first card
        // of a kingdom gets 0, the second 1, and so on.
        const int index = seen[card->kingdomType]++;
        EXPECT_EQ(card->godName, GodNameFor(card->kingdomType, index)) << ToString(card->cardName);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST_F(DraftControllerTest, AReshuffleKeepsTheGeneratedCardsAndANewGameMakesNewOnes) {
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    // Copies the list but shares the records, so later checks can tell by identity whether the
    // same cards came back.
    const CardList generated = draft->generatedNormalModeDeck;
    const int32_t shuffleSteps = static_cast<int32_t>(generated.size()) - 1;
    ASSERT_EQ(draft->randomSeedCalls, shuffleSteps);

    // Dealing the deck empty starts a reshuffle of the same records.
    draft->deck.clear();
    draft->GetCardFromDecks();
    // The empty deck is refilled first and then gives up one card, so it ends one short of the
    // full size.
    EXPECT_EQ(draft->deck.size(), generated.size() - 1);
    EXPECT_TRUE(Log::Contains("Reshuffle with generated deck."));
    draft->deck.clear();
    // Passing false reuses the generated cards, while true further down makes new ones.
    draft->SetupDraftDecks(false);
    // Three shuffles so far: the first setup, the refill inside GetCardFromDecks, and this
    // explicit reshuffle. The counter keeps adding up and is not reset by a reshuffle.
    EXPECT_EQ(draft->randomSeedCalls, 3 * shuffleSteps);
    // Sets ignore order, so this compares only which records are in the deck. The order is checked
    // separately below.
    EXPECT_EQ(std::set<CardRef>(draft->deck.begin(), draft->deck.end()),
              std::set<CardRef>(generated.begin(), generated.end()));
    EXPECT_NE(NamesOf(draft->deck), NamesOf(generated));
    // The looks follow the new order, and the generated deck shares them.
    EXPECT_EQ(draft->generatedNormalModeDeck, generated);
    std::map<KingdomType, int> seen;
    for (const CardRef& card : draft->deck) {
        EXPECT_EQ(card->godName, GodNameFor(card->kingdomType, seen[card->kingdomType]++));
    }

    draft->SetupDraftDecks(true);
    EXPECT_EQ(CountLogLines("Create new generated deck."), 2u);
    // Counts records of the old deck that turn up in the new one. The same card names may return,
    // but not the same objects.
    EXPECT_EQ(std::count_if(draft->deck.begin(), draft->deck.end(),
                            [&](const CardRef& c) {
                                return std::find(generated.begin(), generated.end(), c) != generated.end();
                            }),
              0);
}

// Rebuilds the expected order by hand from the date and the weekday, then compares it with two
// setups in a row.
TEST_F(DraftControllerTest, AWeeklyDeckIsTheSeededShuffleOfTheDaysPool) {
    auto& weekly =
        engine.scenes().PersistentRoot().CreateChild("Weekly").AddComponent<WeeklyChallengeManager>();
    WeeklyChallengeData& week = weekly.weeklyChallengeData();
    week.cardPools = GenerateWeeklyCardPools(data->cardDatabase, 2024, 1, 8);
    week.currentMonday = AtMidnight({2024, 1, 8});
    // The weekday counts from 1 while the pools are indexed from 0, so day 3 plays CardPools()[2].
    week.weekdayIndex = 3;
    game->gameMode = GameMode::weekly;

    // A copy, because shuffling the manager's own list would change the pool that the draft starts
    // from.
    CardList pool = weekly.CardPools()[2];
    SeededRandom seeded(WeeklySeed(2024, 1, 8, 3));
    ShuffleWithSeed(pool, seeded);
    const std::vector<CardName> expected = NamesOf(pool);
    // Only the difference is checked at the end, so the result does not depend on the count before
    // the first run.
    const int32_t callsBefore = draft->randomSeedCalls;

    std::vector<std::vector<GodName>> looks;
    for (int run = 0; run < 2; ++run) {
        // Called in both runs to start the generator again from the weekly seed. Without it the
        // second shuffle would carry on from the first and give another order.
        draft->SetupRandomSeed();
        draft->SetupDraftDecks(true);
        EXPECT_EQ(NamesOf(draft->deck), expected) << "run " << run;
        looks.emplace_back();
        for (const CardRef& card : draft->deck) {
            looks.back().push_back(card->godName);
            // Identity again: the looks are written into the deck's records, so sharing them with
            // the pool would alter the pool.
            EXPECT_EQ(std::count(weekly.CardPools()[2].begin(), weekly.CardPools()[2].end(), card), 0)
                << "the deck holds copies of the pool";
        }
    }
    EXPECT_EQ(looks[0], looks[1]);
    EXPECT_EQ(draft->randomSeedCalls - callsBefore, 2 * (static_cast<int32_t>(expected.size()) - 1));
}

TEST_F(DraftControllerTest, ThePilesAreSpawnedCardByCard) {
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    const double start = engine.time().time;
    Run(draft->CoGenerateVisibleCardDecks(true));
    EXPECT_NEAR(engine.time().time - start, 1.7, 0.05);
    EXPECT_EQ(CountFired("DeckShuffle"), 1u);
    ASSERT_EQ(draft->slotDecks.size(), 3u);
    // Gives motion that is still under way time to end before positions, layers and rotations are
    // read.
    engine.RunFor(1.0);
    for (int slot = 0; slot < 3; ++slot) {
        const auto& pile = draft->SlotDeck(slot);
        // slotDecks holds pointers to the slots' own piles, not copies, so a change through either
        // one is seen by both.
        EXPECT_EQ(draft->slotDecks[static_cast<size_t>(slot)], &pile);
        ASSERT_EQ(pile.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            const Card& card = *pile[static_cast<size_t>(i)];
            EXPECT_EQ(card.node().Name(), "Deck card " + std::to_string(i));
            EXPECT_EQ(card.node().Parent(), &draft->draftSlots[static_cast<size_t>(slot)]->node());
            EXPECT_FLOAT_EQ(card.node().localPosition.y, 2.0f * static_cast<float>(i));
            // Layers rise in steps of 3 from 2, so the top card, index 11, lies on 2 + 33 = 35.
            EXPECT_EQ(card.cardUI->currentLayer, 2 + 3 * i);
            EXPECT_TRUE(card.cardUI->cardBack->ActiveSelf());
            EXPECT_FALSE(card.node().collider->enabled);
            EXPECT_GE(card.node().localRotation, -3.0f);
            EXPECT_LE(card.node().localRotation, 2.0f);
        }
        EXPECT_EQ(draft->DeckCounterAmount(slot), 12);
    }
}

// Called without Run, since the piles must be complete as soon as the call returns. The empty
// middle pile must still keep its place among the three.
TEST_F(DraftControllerTest, RestoredPilesHoldTheSavedCounts) {
    draft->RestoreVisibleDecks(5, 0, 12);
    EXPECT_EQ(draft->slotDecks.size(), 3u);
    EXPECT_EQ(draft->slot0Deck.size(), 5u);
    EXPECT_TRUE(draft->slot1Deck.empty());
    EXPECT_EQ(draft->slot2Deck.size(), 12u);
    // Heights follow the same spacing as spawned piles: index 4 lies at 2 * 4 = 8.
    EXPECT_FLOAT_EQ(draft->slot0Deck[4]->node().localPosition.y, 8);
    EXPECT_EQ(draft->slot2Deck[11]->cardUI->currentLayer, 35);
    EXPECT_EQ(draft->slot2Deck[11]->node().Name(), "Deck card 11");
    // 5 + 0 + 12 cards were taken, so the empty pile took none.
    EXPECT_EQ(Pool().TakenCount(Card::kTemplateName), 17u);
}

TEST_F(DraftControllerTest, TheFirstDealFillsEverySlotFromTheFrontOfTheDeck) {
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    // Read before the deal, which removes these cards from the deck.
    const std::vector<CardName> front{draft->deck[0]->cardName, draft->deck[1]->cardName,
                                      draft->deck[2]->cardName};
    Run(draft->CoGenerateVisibleCardDecks(true));
    const double start = engine.time().time;
    Run(draft->CoCreateDraft());
    // Each card: a flip and a landing of 0.25 s each.
    EXPECT_NEAR(engine.time().time - start, 1.5, 0.05);
    EXPECT_TRUE(Log::Contains("Create Draft"));
    EXPECT_EQ(CountFired("CardFlip"), 3u);
    EXPECT_EQ(draft->lastDraftCards, front);

    engine.RunFor(1.0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Card* card = SlotCard(i);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cardName, front[static_cast<size_t>(i)]);
        EXPECT_EQ(card->draftSlotIndex, i);
        EXPECT_EQ(card->cardID, i + 1);
        EXPECT_EQ(card->node().Name(),
                  std::string{ToString(card->cardName)} + " - ID " + std::to_string(i + 1));
        EXPECT_EQ(card->node().Parent(), &draft->draftSlots[static_cast<size_t>(i)]->node());
        EXPECT_FALSE(card->cardUI->cardBack->ActiveSelf());
        EXPECT_FLOAT_EQ(card->node().localScale.x, 1);
        // It lies where the top face-down card lay.
        EXPECT_FLOAT_EQ(card->node().localPosition.y, 22);
        EXPECT_EQ(card->cardUI->currentLayer, 35);
        HexTile* god = card->currentHexTile.Get();
        ASSERT_NE(god, nullptr);
        EXPECT_EQ(god->cardData, card->cardData);
        EXPECT_EQ(god->slotIndex, i);
        EXPECT_EQ(god->hextileValue, card->cardData->cardValue);
        EXPECT_EQ(god->node().Parent(), &card->GodAnchor());
        // The pile loses the face-down card that was turned over, but the counter also includes
        // the open card in the slot, so 11 + 1 still reads 12.
        EXPECT_EQ(draft->SlotDeck(i).size(), 11u);
        EXPECT_EQ(draft->DeckCounterAmount(i), 12);
        const std::vector<CardName> left = NamesOf(draft->deck);
        EXPECT_EQ(std::count(left.begin(), left.end(), card->cardName), 0);
    }
    // Three piles of 11 and three open cards make 36. A turned card left in its pile or not
    // returned would make it more.
    EXPECT_EQ(Pool().TakenCount(Card::kTemplateName), 36u);
    EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), 3u);
}

// dealtSlot is the slot expected to be filled, and bonus is what is added to the value of the god
// on the dealt card.
struct OneCardCase {
    bool canUseAbilityTwice;
    bool lowerPileEmpty;
    int dealtSlot;
    int bonus;
};

class OnlyOneCardDraftTest : public DraftControllerTest, public ::testing::WithParamInterface<OneCardCase> {};

TEST_P(OnlyOneCardDraftTest, DealsIntoTheLowestEmptySlotWithAPileAndGivesTheBonus) {
    const OneCardCase& c = GetParam();
    StartDraft();
    RemoveSlotCard(0);
    RemoveSlotCard(2);
    // Slots 0 and 2 are both free at this point. Without a pile, slot 0 must be passed over and
    // the card go to slot 2.
    if (c.lowerPileEmpty) {
        EmptyPile(0);
    }
    game->onlyOneCardDraft = true;
    game->canUseAbilityTwice = c.canUseAbilityTwice;
    Run(draft->CoCreateDraft());

    const int otherSlot = c.dealtSlot == 0 ? 2 : 0;
    EXPECT_EQ(SlotCard(otherSlot), nullptr);
    Card* dealt = SlotCard(c.dealtSlot);
    ASSERT_NE(dealt, nullptr);
    EXPECT_EQ(dealt->currentHexTile->hextileValue, dealt->cardData->cardValue + c.bonus);
    // The card that was already there keeps its plain value, so the bonus belongs to the new card
    // alone.
    EXPECT_EQ(SlotCard(1)->currentHexTile->hextileValue, SlotCard(1)->cardData->cardValue);
    // Both flags hold for one deal and are cleared by it, otherwise the next deal would be limited
    // or boosted as well.
    EXPECT_FALSE(game->onlyOneCardDraft);
    EXPECT_FALSE(game->canUseAbilityTwice);
    EXPECT_EQ(draft->lastDraftCards.size(), 1u);
}

// The bonus is 5, doubled to 10 when the ability counts twice. The third case moves the deal to
// slot 2.
INSTANTIATE_TEST_SUITE_P(Cases, OnlyOneCardDraftTest,
                         ::testing::Values(OneCardCase{false, false, 0, 5}, OneCardCase{true, false, 0, 10},
                                           OneCardCase{false, true, 2, 5}));

TEST_F(DraftControllerTest, ASlotWhosePileIsEmptyStaysEmpty) {
    StartDraft();
    Card* keptLeft = SlotCard(0);
    Card* keptRight = SlotCard(2);
    EmptyPile(1);
    RemoveSlotCard(1);
    // No pile and no open card: 0 + 0. The counter would read 1 if the card were still in its
    // slot.
    EXPECT_EQ(draft->DeckCounterAmount(1), 0);
    Run(draft->CoCreateDraft());
    EXPECT_EQ(SlotCard(1), nullptr);
    EXPECT_EQ(SlotCard(0), keptLeft);
    EXPECT_EQ(SlotCard(2), keptRight);
    // The names of the previous deal are dropped even when the new deal places nothing.
    EXPECT_TRUE(draft->lastDraftCards.empty());
}

TEST_F(DraftControllerTest, PlayingACardFadesItOutAndEmptiesItsSlot) {
    StartDraft();
    Card* played = SlotCard(1);
    // The handle turns false once the card goes back to the pool, which the raw pointer could not
    // show.
    const Handle<Card> handle(played);
    // Played: its god has gone to the board.
    HexTile* god = played->currentHexTile.Get();
    // The god leaves the card and the link is cleared before the removal. The pool must then still
    // hold it as taken, as a god on the board outlives its card.
    god->node().SetParent(engine.scenes().SceneRoot());
    played->currentHexTile = nullptr;
    Run(draft->CoRemoveCardFromDraft(played));
    EXPECT_FALSE(handle);
    EXPECT_EQ(SlotCard(1), nullptr);
    EXPECT_TRUE(Pool().IsTaken(god->node()));
    EXPECT_EQ(CountFired("CardRemove"), 1u);
    // Only the 11 face-down cards count now that the slot is empty.
    EXPECT_EQ(draft->DeckCounterAmount(1), 11);

    // A card in no slot is left alone.
    Card& stray = *Pool().Take(Card::kTemplateName, engine.scenes().SceneRoot()).GetComponent<Card>();
    Run(draft->CoRemoveCardFromDraft(&stray));
    EXPECT_TRUE(Pool().IsTaken(stray.node()));
    EXPECT_EQ(CountFired("CardRemove"), 1u);
}

// replaced gives, slot by slot, whether the card must have been exchanged. The card in slot 1 is
// the locked one.
struct RefreshCase {
    bool refreshDraft;
    std::array<bool, 3> replaced;
};

class RefreshDraftTest : public DraftControllerTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshDraftTest, LockedCardsStayUnlessEveryCardMustGo) {
    StartDraft();
    std::array<Handle<Card>, 3> before{SlotCard(0), SlotCard(1), SlotCard(2)};
    SlotCard(1)->isLocked = true;
    game->refreshDraft = GetParam().refreshDraft;
    Run(draft->CoRefreshDraftTiles());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(SlotCard(i), nullptr);
        const bool replaced = GetParam().replaced[static_cast<size_t>(i)];
        // A handle to a returned card is false, so its negation means the card was replaced.
        EXPECT_EQ(!before[static_cast<size_t>(i)], replaced);
        // The first deal used the IDs 1 to 3, so a higher number marks a newly dealt card.
        EXPECT_EQ(SlotCard(i)->cardID > 3, replaced);
        // A replacement comes off the slot's own pile, which drops from 11 to 10. A kept card
        // leaves the pile as it was.
        EXPECT_EQ(draft->SlotDeck(i).size(), replaced ? 10u : 11u);
    }
    // Still one god per slot, so the gods of replaced cards went back to the pool with them.
    EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshDraftTest,
                         ::testing::Values(RefreshCase{false, {true, false, true}},
                                           RefreshCase{true, {true, true, true}}));

TEST_F(DraftControllerTest, TheRandomAbilityReactionRunsForLockedCardsThatStay) {
    StartDraft();
    std::vector<Card*> reacted;
    // The lambda captures by reference, which holds because Run finishes the coroutine before the
    // test's locals go away.
    draft->draftGainRandomAbilityOnRefresh = [&](Card& card) -> Co {
        reacted.push_back(&card);
        co_await NextFrame();
    };
    // Both cards carry the ability, but this one is unlocked and leaves with the refresh, so it
    // must not react.
    SlotCard(0)->cardAblilty = CardAblilty::DraftGainRandomAbilityOnRefresh;
    SlotCard(1)->cardAblilty = CardAblilty::DraftGainRandomAbilityOnRefresh;
    SlotCard(1)->isLocked = true;
    Card* locked = SlotCard(1);
    Run(draft->CoRefreshDraftTiles());
    EXPECT_EQ(reacted, std::vector<Card*>{locked});
    EXPECT_EQ(CountLogLines("fire 10"), 1u);
}

TEST_F(DraftControllerTest, TheColourReactionRunsOncePerCardAfterTheWholeDeal) {
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    // Set on the deck's records before the deal, so the cards dealt into slots 0 and 2 bring the
    // ability with them.
    draft->deck[0]->cardAbility = CardAblilty::DraftCreatureInDraftChangeColor;
    draft->deck[2]->cardAbility = CardAblilty::DraftCreatureInDraftChangeColor;
    std::vector<int> filledSlotsSeen;
    draft->draftCreatureInDraftChangeColor = [&]() -> Co {
        // Records how many slots are filled when the reaction starts. A reaction during the deal
        // would see fewer than three.
        filledSlotsSeen.push_back(static_cast<int>(SlotCard(0) != nullptr) + (SlotCard(1) != nullptr) +
                                  (SlotCard(2) != nullptr));
        co_await NextFrame();
    };
    Run(draft->CoGenerateVisibleCardDecks(true));
    Run(draft->CoCreateDraft());
    // Two entries for the two cards with the ability, both made with all three slots filled.
    EXPECT_EQ(filledSlotsSeen, (std::vector<int>{3, 3}));
}

TEST_F(DraftControllerTest, TheHudShowsTheDeckCountersAndTheResetRefreshPrice) {
    // Wired once the turn engine has started, so that it does not start a game of its own.
    game->uIController = &UIController::Build(engine.scenes().SceneRoot(), *game);
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    draft->deck[0]->cardAbility = CardAblilty::DraftRefreshCosts1;
    // Any value other than 1 will do, so that the reset by the dealt card can be seen.
    game->refreshCostCounter = 3;
    draft->RestoreVisibleDecks(5, 0, 12);
    EXPECT_EQ(game->uIController->deck0Text->drawable.text, "5");
    EXPECT_EQ(game->uIController->deck1Text->drawable.text, "0");

    Run(draft->CoCreateDraft());
    EXPECT_EQ(game->refreshCostCounter, 1);
    EXPECT_EQ(game->uIController->refeshText->drawable.text, "-1");
    // Four face-down cards and the dealt one.
    EXPECT_EQ(game->uIController->deck0Text->drawable.text, "5");
    EXPECT_EQ(game->uIController->deck1Text->drawable.text, "0");
    // The twelfth face-down card became the open one: 11 + 1.
    EXPECT_EQ(game->uIController->deck2Text->drawable.text, "12");
    EXPECT_EQ(SlotCard(1), nullptr);
}

// gameEnds is the expected outcome. The tutorial must go on even when nothing can be placed.
struct EndCheckCase {
    bool isTutorial;
    bool placementPossible;
    bool gameEnds;
};

class DealEndCheckTest : public DraftControllerTest, public ::testing::WithParamInterface<EndCheckCase> {};

TEST_P(DealEndCheckTest, ADealAfterWhichNothingCanBePlacedEndsTheGame) {
    StartDraft();
    EXPECT_FALSE(game->gameEnd);
    game->isTutorial = GetParam().isTutorial;
    if (!GetParam().placementPossible) {
        // Every free tile costs something and there is no gem to pay with.
        for (HexTile* tile : board->gridHexTiles) {
            tile->kingdomTypes = {KingdomType::Fire};
        }
        // Abilities are cleared too, since one such as CanPlayAnywhere could still allow a
        // placement.
        for (int i = 0; i < 3; ++i) {
            SlotCard(i)->cardAblilty = CardAblilty::None;
        }
        // Taken out of the deck so that the coming deal cannot bring it into the slot freed below.
        draft->RemoveCardFromDeck(*data->FindCard(CardName::SnowCreature4));
    }
    // Frees a slot so that the deal has a card to place. The end check belongs to the deal, and
    // without it changing the board alone ends nothing.
    RemoveSlotCard(0);
    Run(draft->CoCreateDraft());
    // Leaves time for an ending that comes some while after the deal. In the cases that go on, it
    // also shows that no late ending follows.
    engine.RunFor(5.0);
    EXPECT_EQ(game->gameEnd, GetParam().gameEnds);
}

INSTANTIATE_TEST_SUITE_P(Cases, DealEndCheckTest,
                         ::testing::Values(EndCheckCase{false, true, false}, EndCheckCase{false, false, true},
                                           EndCheckCase{true, false, false}));

struct StartOverCase {
    bool isTutorial;
    bool dealsAgain;
};

class DeckStartOverTest : public DraftControllerTest, public ::testing::WithParamInterface<StartOverCase> {};

// With all slots and piles empty, CoCreateDraft must build new piles by itself. In the tutorial it
// stops there and deals no cards.
TEST_P(DeckStartOverTest, EmptySlotsAndPilesStartTheDeckOverOnNewPiles) {
    game->isTutorial = GetParam().isTutorial;
    StartDraft();
    draft->ClearDraftTiles();
    EXPECT_EQ(Pool().TakenCount(Card::kTemplateName), 0u);
    EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), 0u);
    // StartDraft has already fired this sound, so only the increase counts.
    const size_t shufflesBefore = CountFired("DeckShuffle");

    Run(draft->CoCreateDraft());
    EXPECT_EQ(CountFired("DeckShuffle"), shufflesBefore + 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SlotCard(i) != nullptr, GetParam().dealsAgain);
        // A normal game turns over one card of each new pile, leaving 11. The tutorial leaves the
        // full 12.
        EXPECT_EQ(draft->SlotDeck(i).size(), GetParam().dealsAgain ? 11u : 12u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeckStartOverTest,
                         ::testing::Values(StartOverCase{false, true}, StartOverCase{true, false}));

TEST_F(DraftControllerTest, TheLockSelectionHighlightsTheUnlockedCards) {
    StartDraft();
    SlotCard(2)->isLocked = true;
    Run(draft->CoHighlightLockCards(true));
    // Lets the highlight finish fading before its alpha is read.
    engine.RunFor(1.0);
    EXPECT_EQ(game->gameInteractionState, GameInteractionState::cardLock);
    EXPECT_FLOAT_EQ(SlotCard(0)->cardUI->selectionHighlight->color.a, 1);
    EXPECT_FLOAT_EQ(SlotCard(1)->cardUI->selectionHighlight->color.a, 1);
    // A locked card cannot be chosen again, so it stays dark.
    EXPECT_FLOAT_EQ(SlotCard(2)->cardUI->selectionHighlight->color.a, 0);

    Run(draft->CoHighlightLockCards(false));
    engine.RunFor(1.0);
    EXPECT_EQ(game->gameInteractionState, GameInteractionState::build);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(SlotCard(i)->cardUI->selectionHighlight->color.a, 0);
    }
}

TEST_F(DraftControllerTest, SeededShufflesAreCountedOnlyInTheGameScene) {
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    const int32_t steps = static_cast<int32_t>(draft->deck.size()) - 1;
    EXPECT_EQ(draft->randomSeedCalls, steps);

    // Builds a new controller and draft in the other scene and points game and draft at them, so
    // the pointers from before must not be used after this.
    LoadScene(kMainScene);
    draft->SetupRandomSeed();
    draft->SetupDraftDecks(true);
    // The deck is shuffled here as well, but the counter asks whether the game scene is active and
    // therefore stays at 0.
    EXPECT_EQ(draft->randomSeedCalls, 0);
}

} // namespace
} // namespace tessmoor
