/*
 * Builds a crystal with two target tiles in a real engine scene and checks what its setup and UI
 * refresh write to fields, tiles, texts and colours. The tests put values straight into the
 * crystal's public fields, call Setup or start CoUpdateUI, and read the drawables back. Setup
 * clears the bonus state and, when asked, marks the target tiles; CoUpdateUI then derives the
 * visible text from maxProgress and kingdomValue. Fields that Setup resets are therefore set after
 * it wherever a test needs them.
 */
#include "core/KingdomUIController.h"

#include "core/HexTile.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "ui/UIUtility.h"

#include <gtest/gtest.h>
#include <vector>

namespace tessmoor {
namespace {

// One crystal pointing at two board tiles.
class KingdomUIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Node& root = engine.scenes().SceneRoot();
        for (int i = 0; i < 2; ++i) {
            HexTile& tile = BuildHexTile(root.CreateChild("tile"));
            tile.Setup(true);
            tiles.push_back(&tile);
        }
        crystal = &root.CreateChild("crystal").AddComponent<KingdomUIController>();
        crystal->BuildParts();
        crystal->targetHextiles = tiles;
    }

    // The scene behind this engine holds the tiles and the crystal; the raw pointers below only
    // refer to them.
    Engine engine;
    std::vector<HexTile*> tiles;
    KingdomUIController* crystal = nullptr;
};

TEST_F(KingdomUIControllerTest, SetupStartsTheCrystalAfreshAndWritesItsKingdomOntoItsTargets) {
    // Tile 0 starts with a type of its own so that appending can be told from overwriting. The
    // crystal's fields get values other than their reset ones, so each check below proves a write.
    tiles[0]->kingdomTypes = {KingdomType::Fire};
    crystal->kingdomType = KingdomType::Water;
    crystal->kingdomValue = 9;
    crystal->extraValue = 2;
    crystal->currentProgress = 4;
    crystal->bonusActivated = true;
    crystal->bonusExtraValue = 3;
    crystal->crystalHighlightActive = true;
    crystal->valueText->SetActive(false);
    crystal->valueText->drawable.text = "old";

    crystal->Setup(18, true, false);

    EXPECT_EQ(tiles[0]->kingdomTypes, (std::vector<KingdomType>{KingdomType::Fire, KingdomType::Water}));
    EXPECT_EQ(tiles[1]->kingdomTypes, (std::vector<KingdomType>{KingdomType::Water}));
    EXPECT_EQ(crystal->maxProgress, 18);
    EXPECT_EQ(crystal->currentProgress, 0);
    EXPECT_EQ(crystal->kingdomValue, 0);
    EXPECT_EQ(crystal->extraValue, 0);
    EXPECT_FALSE(crystal->bonusActivated);
    EXPECT_FALSE(crystal->crystalHighlightActive);
    EXPECT_EQ(crystal->bonusExtraValue, 0);
    EXPECT_EQ(crystal->bonusValue, 3);
    EXPECT_EQ(crystal->bonusValueText->drawable.text, "+3");

    EXPECT_EQ(crystal->bg->drawable.sprite, "crystalWater");
    EXPECT_TRUE(crystal->valueIcon->ActiveSelf());
    EXPECT_TRUE(crystal->valueText->ActiveSelf());
    EXPECT_TRUE(crystal->bonusValueText->ActiveSelf());
    EXPECT_EQ(crystal->valueText->color, UIUtility::HexToColor("#5EA5E7"));
    // The glow takes a colour one step darker per channel than the text and starts fully
    // transparent, so only its alpha has to change to show it.
    Color glow = UIUtility::HexToColor("#5DA4E6");
    glow.a = 0;
    EXPECT_EQ(crystal->crystalGlow->color, glow);
    // Without canUpdateUI the value is left for a later update.
    EXPECT_EQ(crystal->valueText->drawable.text, "old");

    // A crystal set up again, as an ability that resets it does, leaves its tiles alone.
    crystal->Setup(30, false, false);
    EXPECT_EQ(tiles[1]->kingdomTypes, (std::vector<KingdomType>{KingdomType::Water}));
    // 30 / 6 = 5: the bonus follows the new target even when the tiles are left untouched.
    EXPECT_EQ(crystal->bonusValue, 5);
}

// A target passed to Setup, with the bonus the crystal holds before and after the call.
struct BonusCase {
    float target;
    int32_t bonusBefore;
    int32_t bonusAfter;
};

class CrystalBonusTest : public KingdomUIControllerTest, public ::testing::WithParamInterface<BonusCase> {};

TEST_P(CrystalBonusTest, FollowsTheTargetOfANewBoardAndKeepsItOtherwise) {
    crystal->bonusValue = GetParam().bonusBefore;
    crystal->Setup(GetParam().target, false, false);
    EXPECT_EQ(crystal->bonusValue, GetParam().bonusAfter);
    // The label is rewritten even when the bonus is kept: target 10 with a bonus of 4 still shows
    // "+4".
    EXPECT_EQ(crystal->bonusValueText->drawable.text, "+" + std::to_string(GetParam().bonusAfter));
}

// Multiples of 6 from 6 to 36 give target / 6, replacing an earlier bonus: 36 turns 2 into 6.
// Other targets keep it. 42 shows that the rule stops at 36, and 6.5 that a target is not rounded
// to 6 first.
INSTANTIATE_TEST_SUITE_P(Targets, CrystalBonusTest,
                         ::testing::Values(BonusCase{6, 0, 1}, BonusCase{12, 0, 2}, BonusCase{18, 0, 3},
                                           BonusCase{24, 0, 4}, BonusCase{30, 0, 5}, BonusCase{36, 0, 6},
                                           BonusCase{36, 2, 6}, BonusCase{0, 4, 4}, BonusCase{10, 4, 4},
                                           BonusCase{42, 2, 2}, BonusCase{6.5f, 3, 3}));

TEST_F(KingdomUIControllerTest, BonusTextAddsTheExtraBonus) {
    crystal->Setup(24, false, false);
    // Setup zeroes the extra bonus, so it is set afterwards: 4 from the target plus 2 gives "+6".
    crystal->bonusExtraValue = 2;
    crystal->UpdateBonusUI();
    EXPECT_EQ(crystal->bonusValueText->drawable.text, "+6");
}

TEST_F(KingdomUIControllerTest, UpdateShowsTheRemainingEnergyInItsShortestForm) {
    crystal->kingdomType = KingdomType::Fire;
    crystal->Setup(18, false, true);
    EXPECT_EQ(crystal->valueText->drawable.text, "18");
    EXPECT_EQ(crystal->valueText->color, UIUtility::HexToColor("#EC6B4F"));

    crystal->kingdomValue = 5.5f;
    // No frame is run here: the text must be written before the sequence first waits. 18 - 5.5 =
    // 12.5, while a whole number such as 18 shows no decimals.
    crystal->Start(crystal->CoUpdateUI());
    EXPECT_EQ(crystal->valueText->drawable.text, "12.5");
    // Past the target the remaining energy goes below zero.
    crystal->kingdomValue = 20;
    crystal->Start(crystal->CoUpdateUI());
    EXPECT_EQ(crystal->valueText->drawable.text, "-2");
}

TEST_F(KingdomUIControllerTest, AnActiveCrystalHidesItsValueAndShowsItsSpriteFully) {
    crystal->Setup(12, false, false);
    // Setup clears this flag, so it has to follow the call. With nothing collected, a text update
    // would write "12"; the "3" set below must survive instead.
    crystal->bonusActivated = true;
    crystal->bg->color.a = 0.4f;
    crystal->valueText->drawable.text = "3";
    crystal->Start(crystal->CoUpdateUI());
    EXPECT_FALSE(crystal->valueIcon->ActiveSelf());
    EXPECT_FALSE(crystal->valueText->ActiveSelf());
    EXPECT_FALSE(crystal->bonusValueText->ActiveSelf());
    EXPECT_EQ(crystal->bg->color.a, 1);
    EXPECT_EQ(crystal->valueText->drawable.text, "3");
}

} // namespace
} // namespace tessmoor
