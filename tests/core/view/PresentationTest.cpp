// The looks of the game scene: god figures and their idle loops, card faces and texts,
// the HUD's layout on tall screens and tablets, and the device classification.
#include "core/DraftSceneFixture.h"
#include "core/view/CardUI.h"
#include "core/view/Effects.h"
#include "core/view/HexTileUI.h"
#include "core/view/Palette.h"
#include "core/view/UIController.h"
#include "platform/Localization.h"
#include "platform/SkeletonAnimation.h"
#include "ui/ScreenShape.h"
#include "ui/UIUtility.h"

namespace tessmoor {
namespace {

class PresentationTest : public DraftSceneFixture {
protected:
    void SetUp() override {
        const Result<bool> loaded = Localization::Load();
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        Localization::SetCurrentLanguage("English");
    }

    HexTileUI& NewGod() {
        Node& n = Pool().Take(HexTile::kTemplateName, engine.scenes().SceneRoot());
        n.GetComponent<HexTile>()->Setup(false);
        return *n.GetComponent<HexTileUI>();
    }
};

TEST_F(PresentationTest, GodFiguresPlayTheirKingdomsIdleLoop) {
    struct Case {
        KingdomType kingdom;
        GodName look;
        const char* skeleton;
        const char* animation;
    } cases[] = {
        {KingdomType::Fire, GodName::Fire5, "FireGodsAnimation", "Fire5Idle"},
        {KingdomType::Wood, GodName::Wood3, "ForrestGodsAnimation", "Wood3Idle"},
        // A god an ability turned into Water keeps its Fire look: the Water figure's look 0.
        {KingdomType::Water, GodName::Fire2, "WaterGodsAnimation", "Water0Idle"},
        {KingdomType::Snow, GodName::Snow0, "SnowGodsAnimation", "Snow0Idle"},
    };
    for (const Case& c : cases) {
        HexTileUI& god = NewGod();
        god.SetupGod(c.kingdom, c.look, 4);
        const auto* player = god.currentGodAnimation->GetComponent<SkeletonAnimation>();
        EXPECT_EQ(player->Skeleton(), c.skeleton);
        EXPECT_EQ(player->CurrentAnimation(), c.animation);
        EXPECT_TRUE(player->Loop());
        EXPECT_EQ(god.currentGodAnimation->drawable.kind, DrawKind::Animation);
        EXPECT_EQ(god.currentGodAnimation->drawable.animation, c.animation);
        EXPECT_EQ(god.valueText->drawable.text, "4");
    }
}

TEST_F(PresentationTest, IdleLoopStartsAnywhereAndWraps) {
    HexTileUI& god = NewGod();
    god.SetupGod(KingdomType::Desert, GodName::Desert1, 2);
    auto* player = god.currentGodAnimation->GetComponent<SkeletonAnimation>();
    EXPECT_GE(player->trackTime, 0);
    EXPECT_LT(player->trackTime, HexTileUI::kIdleSeconds);
    for (int frame = 0; frame < 500; ++frame) {
        engine.RunFrame(1.0f / 60);
        ASSERT_LT(god.currentGodAnimation->drawable.animationTime, HexTileUI::kIdleSeconds);
    }
    // Its kingdom changes: a new figure; the same kingdom again: the figure stays.
    god.SetupGod(KingdomType::Stone, GodName::Desert1, 2);
    EXPECT_EQ(player->Skeleton(), "StoneGodsAnimation");
    player->trackTime = 1.25f;
    god.SetupGod(KingdomType::Stone, GodName::Desert1, 7);
    EXPECT_FLOAT_EQ(player->trackTime, 1.25f);
    EXPECT_EQ(god.valueText->drawable.text, "7");
}

TEST_F(PresentationTest, GodPartsFollowItsLayerBackAndForth) {
    HexTileUI& god = NewGod();
    god.SetupGod(KingdomType::Fire, GodName::Fire1, 3);
    struct Step {
        int layer;
        int shadow, board, figure, icon, price;
    } steps[] = {
        {40, 39, 41, 42, 43, 48},
        {40, 39, 41, 42, 43, 48}, // the same layer again
        {75, 74, 76, 77, 78, 83},
        {40, 39, 41, 42, 43, 48}, // back to a layer it had before
    };
    for (const Step& s : steps) {
        god.MoveToLayer(s.layer);
        EXPECT_EQ(god.node().sortingOrder, s.layer);
        EXPECT_EQ(god.currentLayer, s.layer);
        EXPECT_EQ(god.hexTileShadow->sortingOrder, s.shadow);
        EXPECT_EQ(god.boardHex->sortingOrder, s.board);
        EXPECT_EQ(god.godFigure->sortingOrder, s.figure);
        EXPECT_EQ(god.kingdomIcons.back().back()->sortingOrder, s.icon);
        EXPECT_EQ(god.priceText->sortingOrder, s.price);
    }
}

TEST_F(PresentationTest, CardFaceTakesKingdomAndAffinityColoursAndItsText) {
    StartDraft();
    for (int i = 0; i < 3; ++i) {
        Card* card = SlotCard(i);
        ASSERT_NE(card, nullptr);
        const CardUI& look = *card->cardUI;
        const KingdomPalette& own = PaletteOf(card->kingdomType);
        EXPECT_EQ(look.cardBg->color, own.cardBackground);
        EXPECT_EQ(look.cardBgL->color, own.cardLeftBackground);
        EXPECT_EQ(look.cardBgR->color, PaletteOf(card->kingdomAffinity).rightBackground);
        EXPECT_EQ(look.godBgGradient->color, own.cardIconTint);
        EXPECT_EQ(look.abilityDescText->color, own.abilityText);
        EXPECT_EQ(look.cardAffinityIcon->drawable.sprite,
                  std::string(ToString(card->kingdomAffinity)) + "IconSmall");
        EXPECT_EQ(look.abilityDescText->drawable.text,
                  CardUI::AbilityText(card->cardAblilty, game->amountOfRefreshes));
        EXPECT_FALSE(look.cardBack->ActiveSelf());
        // The face is drawn above the pile's top back.
        EXPECT_GT(look.cardBg->sortingOrder, look.currentLayer);
    }
}

TEST_F(PresentationTest, AbilityTextsShowIconsAndTheRefreshCount) {
    EXPECT_EQ(CardUI::AbilityText(CardAblilty::Gain1ForEachRefreshThisGame, 4),
              "Gains 1 for each refresh this game (4).");
    EXPECT_NE(CardUI::AbilityText(CardAblilty::Summon3ValueWaterCreatureOnAdjacentTiles, 0)
                  .find("<sprite=\"kingdomIcons\" index=1 tint=1>"),
              std::string::npos);
    Localization::SetCurrentLanguage("German");
    EXPECT_EQ(CardUI::AbilityText(CardAblilty::Gain1ForEachRefreshThisGame, 2),
              "Erhält 1 für jedes Auffrischen in diesem Spiel (2).");
    Localization::SetCurrentLanguage("English");

    // On a dealt card the count is the game's.
    StartDraft();
    game->amountOfRefreshes = 3;
    Card* card = SlotCard(0);
    card->cardUI->UpdateCardDesc(CardAblilty::Gain1ForEachRefreshThisGame);
    EXPECT_EQ(card->cardUI->abilityDescText->drawable.text, "Gains 1 for each refresh this game (3).");

    // A switch of language while the card lies in the draft shows it in the new one at once.
    game->amountOfRefreshes = 5;
    Localization::SetCurrentLanguage("German");
    engine.RunFrame();
    EXPECT_EQ(card->cardUI->abilityDescText->drawable.text, "Erhält 1 für jedes Auffrischen in diesem Spiel (5).");
    Localization::SetCurrentLanguage("English");
}

TEST_F(PresentationTest, FloaterSignsAreDrawnSmaller) {
    EXPECT_EQ(FloaterMarkup("+5"), "<size=75%>+<size=100%>5");
    EXPECT_EQ(FloaterMarkup("-12"), "<size=75%>-<size=100%>12");
    EXPECT_EQ(FloaterMarkup("7"), "7");
}

TEST_F(PresentationTest, HudLayoutUsesTheExtraHeightAndTabletWidth) {
    UIController& ui = UIController::Build(engine.scenes().SceneRoot(), *game);
    ui.GameBoard = &board->node();
    ui.DraftArea = &draft->node();
    const Vec3 score = ui.ScoreUI->localPosition, boardAt = ui.GameBoard->localPosition;
    const Vec3 draftAt = ui.DraftArea->localPosition, lockFrame = ui.buttonFrameL->localPosition;
    const Vec2 frame = ui.frame->drawable.size;

    // 600 units taller than the canvas (2872 units high): each piece grows as far as the
    // 1500 units of width between the side margins let it: the score row, whose far side
    // ends 715 from the middle, by 750 / 715; the board (1460 wide) by 1500 / 1460; the
    // cards with their frame (1340) by 1500 / 1340, and they are 240 taller. That leaves
    // 2872 - 170 x 750/715 - 1188 x 1500/1460 - 830 x 1500/1340 - 232 = 312.03 for the gaps:
    // L between each two pieces, L / 2 above the score and the canvas' 45 under the mana
    // bar (L / 2 would be less): 3.5 L + 45 = 312.03.
    const Vec3 deckAt = ui.deckUI->localPosition;
    ui.ApplyLayout(PlanGameLayout(ScreenShape::TallPhone, {1536, 2872, 0.5f}, 600));
    const float hud = 750.0f / 715, boardScale = 1500.0f / 1460, cards = 1500.0f / 1340;
    const float heights = 170 * hud + 1188 * boardScale + 830 * cards + 232;
    const float gap = (2872 - heights - 45) / 3.5f;
    const float scoreY = 1436 - gap / 2 - 170 * hud / 2;
    const float boardY = scoreY - 170 * hud / 2 - gap - 1188 * boardScale / 2;
    const float cardsY = boardY - 1188 * boardScale / 2 - gap - 830 * cards / 2;
    const float tableY = -1436 + 45 + 116;
    EXPECT_NEAR(ui.ScoreUI->localPosition.y, scoreY, 0.01f);
    EXPECT_NEAR(ui.ScoreUI->localScale.x, hud, 1e-5f);
    // The board's centre on the canvas is at 370; the cards' (240 taller) at -570 - 120.
    EXPECT_NEAR(ui.GameBoard->localPosition.y, boardY + (boardAt.y - 370) * boardScale, 0.01f);
    EXPECT_NEAR(ui.DraftArea->localScale.x, cards, 1e-5f);
    EXPECT_NEAR(ui.DraftArea->localPosition.y, cardsY + (draftAt.y + 690) * cards, 0.01f);
    EXPECT_FLOAT_EQ(ui.cardExtraHeight, 240);
    // The deck counters follow the cards' bottoms down.
    EXPECT_NEAR(ui.deckUI->localPosition.y, cardsY + (deckAt.y - 240 + 690) * cards, 0.01f);
    EXPECT_NEAR(ui.buttonFrameL->localPosition.y, tableY + (lockFrame.y + 975), 0.01f);
    // The table stretches from just under the card tops (400 above their centre) down to
    // 145 under the mana bar, and stays as wide as the canvas allows.
    EXPECT_NEAR(ui.frame->drawable.size.y, (cardsY + 400 * cards) - (tableY - 145), 0.01f);
    EXPECT_FLOAT_EQ(ui.frame->drawable.size.x, frame.x);

    // Back to the canvas' shape on a broad screen 1704 units wide: everything home and the
    // frames 150 wider, which leaves the button frames' outer edges (638 + 116 + 75 = 829)
    // inside the screen's half width of 852.
    ui.ApplyLayout(PlanGameLayout(ScreenShape::Tablet, {1704, 2272, 0.9f}, 0));
    EXPECT_EQ(ui.ScoreUI->localPosition, score);
    EXPECT_EQ(ui.DraftArea->localPosition, draftAt);
    EXPECT_FLOAT_EQ(ui.DraftArea->localScale.x, 1);
    EXPECT_EQ(ui.deckUI->localPosition, deckAt);
    EXPECT_FLOAT_EQ(ui.cardExtraHeight, 0);
    EXPECT_FLOAT_EQ(ui.frame->drawable.size.y, frame.y);
    EXPECT_FLOAT_EQ(ui.frame->drawable.size.x, frame.x + 150);
    EXPECT_FLOAT_EQ(ui.buttonFrameR->drawable.size.x, 232 + 150);
    // A broad screen only 1600 units wide leaves room for 2 x (800 - 18 - 754) = 56.
    ui.ApplyLayout(PlanGameLayout(ScreenShape::Tablet, {1600, 2272, 0.9f}, 0));
    EXPECT_FLOAT_EQ(ui.buttonFrameR->drawable.size.x, 232 + 56);
}

TEST_F(PresentationTest, HudCaptionsFollowALanguageSwitch) {
    UIController& ui = UIController::Build(engine.scenes().SceneRoot(), *game);
    Node& score = *ui.ScoreUI->FindChild("scoreCaption");
    Node& turn = *ui.ScoreUI->FindChild("turnCaption");
    EXPECT_EQ(score.drawable.text, "Score");
    EXPECT_EQ(turn.drawable.text, "Turn");
    Localization::SetCurrentLanguage("German");
    engine.RunFrame();
    EXPECT_EQ(score.drawable.text, "Punkte");
    EXPECT_EQ(turn.drawable.text, "Runde");
    Localization::SetCurrentLanguage("English");
}

TEST(DeviceType, TabletsAreWideAndLarge) {
    struct Case {
        int width, height;
        float dpi;
        UIUtility::DeviceType type;
    } cases[] = {
        {1080, 2340, 400, UIUtility::DeviceType::Phone},  // aspect 2: a phone, whatever its size
        {1536, 2048, 264, UIUtility::DeviceType::Tablet}, // 9.7 inches
        {640, 1136, 326, UIUtility::DeviceType::Phone},   // 4 inches
        {1600, 900, 96, UIUtility::DeviceType::Tablet},   // a desktop window
        {900, 1600, 400, UIUtility::DeviceType::Phone},   // 4.6 inches
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIUtility::DeviceTypeOf(c.width, c.height, c.dpi), c.type) << c.width << "x" << c.height;
    EXPECT_NEAR(UIUtility::DeviceDiagonalSizeInInches(1536, 2048, 264), 9.697f, 0.01f);
}

TEST(ScreenShape, AWindowIsJudgedByItsPixels) {
    struct Case {
        int width, height;
        ScreenShape shape;
    } cases[] = {
        {1080, 1920, ScreenShape::Phone},     // 1.78: at 96 dpi once a "tablet" of 23 inches
        {1080, 2340, ScreenShape::TallPhone}, // 2.17
        {1000, 1900, ScreenShape::TallPhone}, // exactly 1.9
        {1536, 2048, ScreenShape::Tablet},    // 1.33
        {1000, 1000, ScreenShape::Tablet},    // square: portrait, broad
        {1600, 900, ScreenShape::Landscape},  {801, 800, ScreenShape::Landscape},
        {200, 300, ScreenShape::Phone},       {4000, 800, ScreenShape::Landscape},
        {0, 0, ScreenShape::Phone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyScreen(c.width, c.height), c.shape) << c.width << "x" << c.height;
}

// The drift of idle tiles, the flicker of lights, the bounce of a tile and the trails are looks
// only: they run where the looks are seen and are not made in a headless game, where nobody
// sees them.
TEST_F(PresentationTest, PassingAndIdleLooksRunOnlyWhereTheLooksAreSeen) {
    RegisterEffectTemplates(Pool());
    for (const bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "seen" : "headless");
        engine.tweens().SetLooksSeen(seen);
        Node& parent = engine.scenes().SceneRoot().CreateChild("parent");
        Node& tile = parent.CreateChild("tile");
        tile.localPosition = {40, 60, 0};
        StartFloat(tile);
        Node& light = parent.CreateChild("light");
        light.color.a = 1;
        light.AddComponent<Flicker>();
        Node& bouncing = parent.CreateChild("bouncing");
        bouncing.localPosition = {-40, 20, 0};
        BounceTile(bouncing);
        SpawnTrail({-400, -500}, {300, 900}, KingdomType::Fire, parent);
        EXPECT_EQ(Pool().TakenCount(kTrailTemplate), seen ? 1u : 0u);
        Node* anchor = tile.Parent();
        ASSERT_NE(anchor, &parent);
        float farthest = 0, lowestAlpha = 1, lowestBounce = 20;
        for (int frame = 0; frame < 240; ++frame) { // four seconds
            engine.RunFrame(1.0f / 60);
            farthest = std::max(farthest, std::fabs(anchor->localPosition.y - 60));
            lowestAlpha = std::min(lowestAlpha, light.color.a);
            lowestBounce = std::min(lowestBounce, bouncing.localPosition.y);
        }
        // The drift goes 3 to 7 units each way; the light fades to 0.8 or lower; the bounce
        // goes 15 units down and ends at home.
        EXPECT_EQ(anchor->localPosition.x, 40);
        EXPECT_EQ(bouncing.localPosition, (Vec3{-40, 20, 0}));
        if (seen) {
            EXPECT_GT(farthest, 1.0f);
            EXPECT_LE(lowestAlpha, 0.8f);
            EXPECT_FLOAT_EQ(lowestBounce, 5.0f);
        } else {
            EXPECT_EQ(farthest, 0.0f);
            EXPECT_EQ(lowestAlpha, 1.0f);
            EXPECT_EQ(lowestBounce, 20.0f);
        }
        Engine::DestroyImmediate(parent.DetachFromParent());
    }
    engine.tweens().SetLooksSeen(true);
}

} // namespace
} // namespace tessmoor

namespace tessmoor {
namespace {

TEST_F(PresentationTest, TrailFliesFromStartToEndAlongItsCurve) {
    RegisterEffectTemplates(Pool());
    const Vec3 from{-400, -500}, to{300, 900};
    Node& trail = Pool().Take(kTrailTemplate, engine.scenes().SceneRoot());
    auto* path = trail.GetComponent<PathTrailController>();
    path->Start(path->CoMovePathBetweenPositons(from, to, KingdomType::Fire, false));
    engine.RunFrame(1.0f / 64);
    float farthestOff = 0;
    for (int frame = 0; frame < 40; ++frame) { // 0.625 s: longer than the longest flight
        engine.RunFrame(1.0f / 64);
        const Vec3 at = trail.WorldPosition();
        // Never beyond the box of the two ends and the sideways pushes.
        ASSERT_GT(at.x, -400 - 260);
        ASSERT_LT(at.x, 300 + 260);
        ASSERT_GT(at.y, -500 - 1);
        ASSERT_LT(at.y, 900 + 1);
        farthestOff = std::max(
            farthestOff, std::fabs(at.x - (from.x + (to.x - from.x) * (at.y - from.y) / (to.y - from.y))));
    }
    EXPECT_NEAR(trail.WorldPosition().x, to.x, 0.01f);
    EXPECT_NEAR(trail.WorldPosition().y, to.y, 0.01f);
    // The flight is mostly vertical, so the curve bends sideways on the way.
    EXPECT_GT(farthestOff, 20);
}

} // namespace
} // namespace tessmoor
