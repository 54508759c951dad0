/*
 * Plays the mana bar through whole games: dealing a row of four gems from a pile, changing and
 * destroying gems, refilling the row and giving the gems back to the pool. Place 3 holds the
 * current gem at the castle and places 0 to 2 the waiting ones. Removal only empties a place;
 * CoAddManaGemItem then moves the survivors towards the castle and draws the rest from the front
 * of the pile. Tests run a sequence to its end before checking the row, and let the tweens finish
 * before checking where moved gems stand.
 */
#include "core/GamePool.h"
#include "core/ManaGemController.h"

#include "core/GameController.h"
#include "core/SceneNames.h"
#include "core/SeededRandom.h"
#include "core/Shuffle.h"
#include "platform/AudioEngine.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "ui/UIUtility.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tessmoor {
namespace {

const Color kWhite = UIUtility::HexToColor("#FFFFFF");

// Compares within a small tolerance, since positions and scales are floats that tweens and parent
// transforms may have worked on.
void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A game scene with nothing but the mana bar and the gem template in the pool "Game". No
// turn engine runs, so the controller plays in normal mode and shakes no board.
class ManaGemControllerTest : public ::testing::Test {
protected:
    // Log, sounds and random numbers are reached through static calls and outlive a test, so they
    // are reset first. The scene must be registered before it is loaded, because loading runs the
    // callback that sets bar, and the gem template must be in the pool before a Setup takes gems
    // from it.
    void SetUp() override {
        Log::SetEnabled(true);
        Log::Clear();
        AudioEngine::ClearFired();
        EngineRandom::SeedForTesting(7);
        engine.scenes().RegisterScene(kGameScene, [this](Node& root) { bar = &BuildManaBar(root); });
        engine.scenes().LoadSceneNow(kGameScene);
        RegisterManaGemTemplates(Pool());
        ASSERT_EQ(GameController::Instance(), nullptr);
    }
    void TearDown() override {
        Log::Clear();
        Log::SetEnabled(false);
    }

    ObjectPool& Pool() { return GamePool(); }
    std::size_t GemsTaken() { return Pool().TakenCount(ManaGemItemController::kTemplateName); }

    // Runs a sequence of the controller to its end.
    void Run(Co sequence) {
        // Sequences do their work over engine frames, so the engine is stepped until this one
        // ends. A failed ASSERT returns from the helper only; the calling test goes on.
        SequenceRef ref = bar->Start(std::move(sequence));
        ASSERT_TRUE(engine.RunUntil([&] { return !ref.Running(); }));
    }
    // Lets every running tween finish.
    void Settle() {
        // Tweens can still be running when the sequence that started them has ended, so Run alone
        // is not enough before a check of positions.
        ASSERT_TRUE(engine.RunUntil([&] { return engine.tweens().ActiveCount() == 0; }));
    }

    Vec3 PlaceAt(int place) {
        return bar->manaGemSlotPositions[static_cast<std::size_t>(place)]->WorldPosition();
    }
    // Gives null for an empty place.
    ManaGemItemController* Gem(int place) { return bar->manaGems[static_cast<std::size_t>(place)].Get(); }

    // The gem values in drawing order: the current gem, places 0, 1, 2, then the pile.
    std::vector<int32_t> DrawOrder() {
        // An empty place is entered as -1, so the row takes four entries even when it has gaps.
        std::vector<int32_t> order;
        for (int place : {3, 0, 1, 2})
            order.push_back(Gem(place) ? Gem(place)->value : -1);
        order.insert(order.end(), bar->manaGemPile.begin(), bar->manaGemPile.end());
        return order;
    }

    // Leaves out the position, which depends on the place; callers compare it with PlaceAt.
    void ExpectWaitingLooks(const ManaGemItemController& gem) {
        EXPECT_EQ(gem.costText->color, UIUtility::HexToColor("#202555"));
        EXPECT_EQ(gem.icon->color, UIUtility::HexToColor("#B9BAF1"));
        ExpectNear(gem.node().localScale, {1, 1, 1});
    }
    // The current gem is white, a tenth larger than a waiting one, and stands on the castle slot.
    void ExpectCurrentLooks(const ManaGemItemController& gem) {
        EXPECT_EQ(gem.costText->color, kWhite);
        EXPECT_EQ(gem.icon->color, kWhite);
        ExpectNear(gem.node().localScale, {1.1f, 1.1f, 1.1f});
        ExpectNear(gem.node().WorldPosition(), bar->castleSlot->WorldPosition());
    }

    Engine engine;
    ManaGemController* bar = nullptr;
};

TEST_F(ManaGemControllerTest, SetupDrawsTheCurrentGemAndThreeWaitingGemsFromThe17GemPile) {
    EXPECT_EQ(ManaGemController::StartingPile(),
              (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}));
    bar->Setup();

    // 17 gems less the four dealt to the row leave 13.
    ASSERT_EQ(bar->manaGemPile.size(), 13u);
    // Pile and row are put together and sorted below. StartingPile is in ascending order, so
    // equality proves that dealing neither lost nor doubled a gem.
    std::vector<int32_t> all = bar->manaGemPile;
    const std::set<std::string> gemSprites{"managem0", "managem1", "managem2"};
    for (int place = 0; place < 4; ++place) {
        SCOPED_TRACE("place " + std::to_string(place));
        ManaGemItemController* gem = Gem(place);
        ASSERT_NE(gem, nullptr);
        all.push_back(gem->value);
        EXPECT_EQ(gem->slotPosition, place);
        EXPECT_EQ(gem->costText->drawable.text, std::to_string(gem->value));
        EXPECT_EQ(gemSprites.count(gem->icon->drawable.sprite), 1u) << gem->icon->drawable.sprite;
        EXPECT_EQ(gem->icon->sortingOrder, 35);
        // The number is sorted one above the icon, so the icon cannot cover it.
        EXPECT_EQ(gem->costText->sortingOrder, 36);
        // Waiting gems must have their final place and looks as soon as Setup returns. The current
        // gem is checked at the end, once the tweens have run.
        if (place < 3) {
            ExpectWaitingLooks(*gem);
            ExpectNear(gem->node().WorldPosition(), PlaceAt(place));
        }
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, ManaGemController::StartingPile());
    EXPECT_EQ(bar->currentManaGem.Get(), Gem(3));
    EXPECT_EQ(GemsTaken(), 4u);

    EXPECT_EQ(bar->manaGemsLeftAmountText->drawable.text, "13");
    ASSERT_EQ(bar->bagGems.size(), 4u);
    for (Node* bagGem : bar->bagGems)
        EXPECT_TRUE(bagGem->ActiveSelf());

    Settle();
    ExpectCurrentLooks(*Gem(3));
}

TEST_F(ManaGemControllerTest, ChangingTheCurrentGemActsAtOnceAndNeverGoesBelowZero) {
    struct Case {
        int32_t start, change, expected;
    };
    // The change is added and the result held at zero: 2 - 3 gives 0, and 0 - 2 stays 0. The last
    // case raises the gem from 2 to 4.
    for (const Case c : {Case{2, -3, 0}, Case{3, -1, 2}, Case{1, -1, 0}, Case{0, -2, 0}, Case{2, 2, 4}}) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.change));
        bar->Setup();
        ManaGemItemController* current = bar->currentManaGem.Get();
        ASSERT_NE(current, nullptr);
        // Written past the controller, so the number on the gem is stale until the change below
        // rewrites it.
        current->value = c.start;
        AudioEngine::ClearFired();

        SequenceRef ref = bar->Start(bar->CoChangeCurrentManaGem(c.change));
        // Value, text and sound are checked before a frame has run, so they must come ahead of the
        // sequence's first wait. The raise by 2 plays the same sound.
        EXPECT_EQ(current->value, c.expected);
        EXPECT_EQ(current->costText->drawable.text, std::to_string(c.expected));
        EXPECT_EQ(AudioEngine::Fired(), std::vector<std::string>{"event:/Sound/ManaGemReduce"});
        ASSERT_TRUE(engine.RunUntil([&] { return !ref.Running(); }));
        Settle();
        // The shake leaves the gem where it stood.
        ExpectNear(current->node().WorldPosition(), bar->castleSlot->WorldPosition());
        // A gem brought down to zero stays in the row; taking it away is a separate call.
        EXPECT_EQ(bar->currentManaGem.Get(), current);
    }
}

TEST_F(ManaGemControllerTest, DestroyingTheCurrentGemWithTwoWaitingAndNoPileMovesBothUp) {
    bar->Setup();
    Run(bar->CoRemoveManaGem(0));
    // With no pile the refill can only move gems, which makes the shift visible on its own.
    bar->manaGemPile.clear();
    ManaGemItemController* atOne = Gem(1);
    ManaGemItemController* atTwo = Gem(2);
    // The first removal left a sound and a log line; both are cleared so the checks below see only
    // what follows.
    AudioEngine::ClearFired();
    Log::Clear();

    Run(bar->CoRemoveCurrentCostItem());
    // Removal does not pull the next gem up; the place stays empty until the refill.
    EXPECT_EQ(Gem(3), nullptr);
    EXPECT_FALSE(bar->currentManaGem);
    EXPECT_EQ(AudioEngine::Fired(), std::vector<std::string>{"event:/Sound/ManaGemDestroy"});
    // Four dealt, less the one from place 0 and the current one.
    EXPECT_EQ(GemsTaken(), 2u);

    Run(bar->CoAddManaGemItem());
    EXPECT_TRUE(Log::Contains("add cost item"));
    // The order towards the castle is kept: place 2 moves to 3 and place 1 to 2, leaving the gap
    // at the far end.
    EXPECT_EQ(Gem(3), atTwo);
    EXPECT_EQ(bar->currentManaGem.Get(), atTwo);
    EXPECT_EQ(Gem(2), atOne);
    EXPECT_EQ(Gem(1), nullptr);
    EXPECT_EQ(Gem(0), nullptr);
    EXPECT_EQ(atTwo->slotPosition, 3);
    EXPECT_EQ(atOne->slotPosition, 2);

    Settle();
    ExpectCurrentLooks(*atTwo);
    ExpectWaitingLooks(*atOne);
    ExpectNear(atOne->node().WorldPosition(), PlaceAt(2));
}

TEST_F(ManaGemControllerTest, RefillEndsWithAFullRowOrAnEmptyPile) {
    // The places to empty, in that order, and the number of gems left in the pile.
    struct Case {
        const char* name;
        std::vector<int> removed;
        std::size_t pileSize;
    };
    const std::vector<Case> cases{
        {"current gone, pile of 13", {3}, 13},     {"current and place 0 gone, pile of 13", {3, 0}, 13},
        {"waiting gem gone, pile of 1", {1}, 1},   {"row empty, pile of 6", {0, 1, 2, 3}, 6},
        {"row empty, pile of 2", {0, 1, 2, 3}, 2}, {"two gone, empty pile", {3, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs over the row of the case before. The count of taken gems near the end of the loop
        // only fits if Setup gives the old gems back first.
        bar->Setup();
        // Setup leaves 13 gems and no case asks for more, so this only cuts the tail and keeps the
        // front that is drawn next.
        bar->manaGemPile.resize(c.pileSize);
        bar->UpdateUI();
        for (int place : c.removed)
            Run(bar->CoRemoveManaGem(place));

        // Survivors keep their order towards the castle; new gems follow in pile order.
        std::vector<ManaGemItemController*> survivors;
        // Must be worked out before the refill, which uses up the pile. With places 3 and 0 gone,
        // it holds the gems from places 2 and 1, then the first two of the pile.
        std::vector<int32_t> expected;
        for (int place = 3; place >= 0; --place)
            if (Gem(place)) {
                survivors.push_back(Gem(place));
                expected.push_back(Gem(place)->value);
            }
        expected.insert(expected.end(), bar->manaGemPile.begin(), bar->manaGemPile.end());
        if (expected.size() > 4)
            expected.resize(4);

        Run(bar->CoAddManaGemItem());
        const bool rowFull = std::all_of(bar->manaGems.begin(), bar->manaGems.end(),
                                         [](const auto& gem) { return static_cast<bool>(gem); });
        EXPECT_TRUE(rowFull || bar->manaGemPile.empty());

        std::vector<int32_t> row;
        for (int place = 3; place >= 0; --place) {
            ManaGemItemController* gem = Gem(place);
            // Distance from the castle, which is also the index in expected: place 3 is 0 and
            // place 0 is 3. With an empty row and a pile of 2, places 3 and 2 are filled and 1 and
            // 0 stay empty.
            const auto fromCastle = static_cast<std::size_t>(3 - place);
            if (fromCastle < expected.size()) {
                ASSERT_NE(gem, nullptr) << "place " << place;
                EXPECT_EQ(gem->slotPosition, place);
                row.push_back(gem->value);
                if (fromCastle < survivors.size()) {
                    // A survivor must be the same object moved along, not a new gem of equal
                    // value.
                    EXPECT_EQ(gem, survivors[fromCastle]);
                }
            } else {
                EXPECT_EQ(gem, nullptr) << "place " << place;
            }
        }
        EXPECT_EQ(row, expected);
        EXPECT_EQ(bar->currentManaGem.Get(), Gem(3));
        EXPECT_EQ(bar->manaGemsLeftAmountText->drawable.text, std::to_string(bar->manaGemPile.size()));
        EXPECT_EQ(GemsTaken(), expected.size());

        Settle();
        for (int place = 0; place < 3; ++place)
            if (ManaGemItemController* gem = Gem(place)) {
                ExpectWaitingLooks(*gem);
                ExpectNear(gem->node().WorldPosition(), PlaceAt(place));
            }
        if (Gem(3))
            ExpectCurrentLooks(*Gem(3));
    }
}

TEST_F(ManaGemControllerTest, DestroyingAWaitingGemLeavesTheCurrentGemAndAwaitsTheReactions) {
    bar->Setup();
    ManaGemItemController* current = bar->currentManaGem.Get();
    ManaGemItemController* atZero = Gem(0);
    ManaGemItemController* atTwo = Gem(2);
    int reactions = 0;
    bool reactionsDone = false;
    // The coroutine reaches its captures through the lambda kept in onGemDestroyed, so that must
    // not be replaced while a reaction is waiting.
    bar->onGemDestroyed = [&]() -> Co {
        ++reactions;
        co_await Wait(1.0f);
        reactionsDone = true;
    };
    AudioEngine::ClearFired();

    // Read before the removal, after which place 1 has no gem to ask.
    const Vec3 removedAt = Gem(1)->node().WorldPosition();
    // Started without Run, so the state between the first step and the end can be checked.
    SequenceRef removal = bar->Start(bar->CoRemoveManaGem(1));
    // The gem is gone in the first step; the removal then waits for the reactions.
    EXPECT_EQ(Gem(1), nullptr);
    Node* particle = bar->node().FindChild("ManaGemParticle");
    ASSERT_NE(particle, nullptr);
    ExpectNear(particle->WorldPosition(), removedAt);
    EXPECT_EQ(reactions, 1);
    EXPECT_TRUE(removal.Running());
    ASSERT_TRUE(engine.RunUntil([&] { return !removal.Running(); }));
    // The reaction waits a second before setting this, so the removal cannot have ended ahead of
    // it.
    EXPECT_TRUE(reactionsDone);

    EXPECT_TRUE(Log::Contains("remove 1"));
    EXPECT_EQ(AudioEngine::Fired(), std::vector<std::string>{"event:/Sound/ManaGemDestroy"});
    // Destroying a waiting gem leaves a gap at place 1; its neighbours do not move until a refill.
    EXPECT_EQ(bar->currentManaGem.Get(), current);
    EXPECT_EQ(Gem(3), current);
    EXPECT_EQ(Gem(0), atZero);
    EXPECT_EQ(Gem(2), atTwo);
    EXPECT_EQ(GemsTaken(), 3u);

    // The current gem's removal raises the reactions too; with place 3 empty nothing happens.
    Run(bar->CoRemoveCurrentCostItem());
    EXPECT_EQ(reactions, 2);
    AudioEngine::ClearFired();
    Run(bar->CoRemoveCurrentCostItem());
    EXPECT_EQ(reactions, 2);
    EXPECT_TRUE(AudioEngine::Fired().empty());
}

// Sprite i is shown when the pile size plus i is at least 4. With a pile of 2, sprites 0 and 1 are
// hidden and 2 and 3 stay.
TEST_F(ManaGemControllerTest, BagShowsTheLastSpritesForAnAlmostEmptyPile) {
    struct Case {
        std::size_t pileSize;
        std::vector<bool> shown;
    };
    bar->Setup();
    for (const Case& c : {Case{13, {true, true, true, true}}, Case{4, {true, true, true, true}},
                          Case{3, {false, true, true, true}}, Case{2, {false, false, true, true}},
                          Case{1, {false, false, false, true}}, Case{0, {false, false, false, false}}}) {
        SCOPED_TRACE("pile of " + std::to_string(c.pileSize));
        bar->manaGemPile.assign(c.pileSize, 2);
        bar->UpdateUI();
        std::vector<bool> shown;
        for (Node* bagGem : bar->bagGems)
            shown.push_back(bagGem->ActiveSelf());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(bar->manaGemsLeftAmountText->drawable.text, std::to_string(c.pileSize));
    }
}

TEST_F(ManaGemControllerTest, WeeklyPileFollowsTheSeedAndCountsItsSteps) {
    int32_t counter = 0;
    SeededDrawCounter::Attach(&counter);
    // Steps are counted only while this check says the game scene is active, which SetUp has
    // loaded.
    SeededDrawCounter::SetInGameScene(IsGameSceneActive);

    bar->Setup(GameMode::weekly, 2026325);
    // Shuffling 17 gems takes 16 steps. The count runs on across games, so each further weekly
    // setup adds 16.
    EXPECT_EQ(counter, 16);
    const std::vector<int32_t> first = DrawOrder();
    bar->Setup(GameMode::weekly, 2026325);
    EXPECT_EQ(counter, 32);
    EXPECT_EQ(DrawOrder(), first);
    bar->Setup(GameMode::weekly, 2026326);
    EXPECT_EQ(counter, 48);
    EXPECT_NE(DrawOrder(), first);

    // Normal games, also the one made without a turn engine, take the uncounted app-wide shuffle.
    bar->Setup(GameMode::normal, 2026325);
    bar->Setup();
    EXPECT_EQ(counter, 48);

    // The counter is a local whose address is held statically, so it must be detached before the
    // test returns.
    SeededDrawCounter::Detach(&counter);
    SeededDrawCounter::SetInGameScene(nullptr);
    // The current gem is drawn first, then places 0, 1 and 2.
    std::vector<int32_t> shuffled = ManaGemController::StartingPile();
    // Rebuilds the deal from the starting pile and the seed alone, which fixes both the shuffle
    // and the order of dealing.
    SeededRandom random(2026325);
    ShuffleWithSeed(shuffled, random);
    EXPECT_EQ(first, shuffled);
}

TEST_F(ManaGemControllerTest, ClearTaxReturnsEveryGemTakenFromThePool) {
    bar->Setup();
    // Brings the gem to zero without removing it, so the row goes through a change, a removal and
    // a refill before it is cleared.
    Run(bar->CoChangeCurrentManaGem(-10));
    Run(bar->CoRemoveCurrentCostItem());
    Run(bar->CoAddManaGemItem());
    EXPECT_EQ(GemsTaken(), 4u);

    bar->ClearTax();
    EXPECT_EQ(GemsTaken(), 0u);
    for (int place = 0; place < 4; ++place)
        EXPECT_EQ(Gem(place), nullptr);
    EXPECT_FALSE(bar->currentManaGem);

    // A new game reuses the returned items, with none of their old looks.
    const std::size_t pooledObjects = Pool().TakenCount() + Pool().FreeCount();
    bar->Setup();
    EXPECT_EQ(GemsTaken(), 4u);
    EXPECT_EQ(Pool().TakenCount() + Pool().FreeCount(), pooledObjects);
    Settle();
    // A gem that was white and enlarged as the current one may come back as a waiting one, so its
    // colours and scale must be set anew.
    for (int place = 0; place < 3; ++place)
        ExpectWaitingLooks(*Gem(place));
    ExpectCurrentLooks(*Gem(3));
}

} // namespace
} // namespace tessmoor
