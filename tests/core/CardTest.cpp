/*
 * Checks a pooled card through its life: the template, set-up from a record, growth, the lock
 * overlay, its number and its return. Most tests take a card and a god separately, link them
 * through currentHexTile, call Setup and then read the state of the card, its god and their nodes.
 * Fades and other sequences only advance when a test runs the engine, so a check on alpha has to
 * follow a RunFor or RunFrame.
 */
#include "core/Card.h"

#include "DraftSceneFixture.h"
#include "core/view/CardUI.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

class CardTest : public DraftSceneFixture {
protected:
    // A card taken from the pool with a god attached, as the draft deals it.
    Card& TakeCardAndGod(Node& parent) {
        Card& card = *Pool().Take(Card::kTemplateName, parent).GetComponent<Card>();
        HexTile& god =
            *Pool().Take(HexTile::kTemplateName, engine.scenes().SceneRoot()).GetComponent<HexTile>();
        // The link has to exist before Setup, which finds the god through it and moves it from the
        // scene root onto the card. Setup itself is left to the caller, so a test can change the
        // card or god first.
        card.currentHexTile = &god;
        return card;
    }

    // A clone lets a test change its record without touching the catalogue that the other lookups
    // read. The name must be in the loaded catalogue, as the result of FindCard is dereferenced at
    // once.
    CardRef Record(CardName name) const { return Clone(*data->FindCard(name)); }
};

TEST_F(CardTest, TemplateIsATouchableCardWithItsLook) {
    Node& node = Pool().Take(Card::kTemplateName, engine.scenes().SceneRoot());
    EXPECT_EQ(node.Tag(), "card");
    // ASSERT rather than EXPECT, because the next lines dereference the collider; the pointers
    // below are guarded the same way.
    ASSERT_TRUE(node.collider.has_value());
    EXPECT_EQ(node.collider->shape, ColliderShape::Box);
    EXPECT_FLOAT_EQ(node.collider->size.x, CardUI::kCardSize.x);
    EXPECT_FLOAT_EQ(node.collider->size.y, CardUI::kCardSize.y);
    const Card* card = node.GetComponent<Card>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->cardUI, nullptr);
    EXPECT_EQ(card->cardUI->godAnchor->Parent(), &node);
}

TEST_F(CardTest, ATallerCardGrowsDownwardsWithItsTouchAreaAndTextBox) {
    Node& node = Pool().Take(Card::kTemplateName, engine.scenes().SceneRoot());
    CardUI& look = *node.GetComponent<Card>()->cardUI;
    // Copies taken before the card grows, to compare with afterwards.
    const Vec3 top = look.cardIcon->localPosition, god = look.godAnchor->localPosition;
    look.SetExtraHeight(200);
    // 380 x 720 now, from 260 above the origin to 460 below it.
    EXPECT_TRUE(node.collider->Contains({0, -450}));
    EXPECT_TRUE(node.collider->Contains({0, 255}));
    EXPECT_FALSE(node.collider->Contains({0, 265}));
    // The position is the middle of the frame. With the top fixed at 260 and a height of 720, the
    // middle drops by half of the extra 200 to -100, and -100 - 360 gives -460.
    EXPECT_FLOAT_EQ(look.cardFrame->localPosition.y - look.cardFrame->drawable.size.y / 2, -460);
    EXPECT_FLOAT_EQ(look.cardFrame->localPosition.y + look.cardFrame->drawable.size.y / 2, 260);
    // The band and the god stay; the text box takes the extra height (168 + 200 high, its
    // top where it was, 56 under the origin).
    EXPECT_EQ(look.cardIcon->localPosition, top);
    EXPECT_EQ(look.godAnchor->localPosition, god);
    EXPECT_FLOAT_EQ(look.abilityDescText->drawable.size.y, 368);
    // 184 is half of 368, so the box's middle is now at -240.
    EXPECT_FLOAT_EQ(look.abilityDescText->localPosition.y + 184, -56);
    // The extra height is counted from the template's size and does not add up over calls: 0
    // brings the lower edge back to -260, between the two points tested.
    look.SetExtraHeight(0);
    EXPECT_FALSE(node.collider->Contains({0, -270}));
    EXPECT_TRUE(node.collider->Contains({0, -255}));
    EXPECT_FLOAT_EQ(look.abilityDescText->drawable.size.y, 168);
}

TEST_F(CardTest, SetupCopiesTheRecordAndPutsTheGodOnTheCard) {
    CardRef record = Record(CardName::SnowCreature6);
    record->godName = GodName::Snow3;
    Card& card = TakeCardAndGod(engine.scenes().SceneRoot());
    HexTile& god = *card.currentHexTile;
    // These three start at the opposite of what Setup must leave, so the checks below fail if it
    // skips one.
    god.isBoardHex = true;
    card.isLocked = true;
    card.cardIsVisible = false;

    card.Setup(record);

    EXPECT_EQ(card.cardData, record);
    EXPECT_EQ(card.cardName, CardName::SnowCreature6);
    EXPECT_EQ(card.kingdomType, KingdomType::Snow);
    EXPECT_EQ(card.cardValue, record->cardValue);
    EXPECT_EQ(card.kingdomAffinity, record->kingdomAffinity);
    EXPECT_EQ(card.cardAblilty, CardAblilty::OnlyOneCardNextTurnItGains5);
    EXPECT_EQ(card.abilityDesc, record->abilityDesc);
    EXPECT_FALSE(card.isLocked);
    EXPECT_TRUE(card.cardIsVisible);

    EXPECT_EQ(god.node().Parent(), &card.GodAnchor());
    EXPECT_EQ(god.node().localPosition, Vec3{});
    EXPECT_FALSE(god.isBoardHex);
    EXPECT_EQ(god.hextileValue, record->cardValue);
    EXPECT_EQ(god.kingdomType, KingdomType::Snow);
    EXPECT_EQ(god.godName, GodName::Snow3);
    ASSERT_TRUE(god.node().collider.has_value());
    // The god keeps its collider while it rides on the card, but switched off.
    EXPECT_FALSE(god.node().collider->enabled);

    // Abilities change the card's own ability, never the record's.
    card.cardAblilty = CardAblilty::None;
    EXPECT_EQ(record->cardAbility, CardAblilty::OnlyOneCardNextTurnItGains5);
}

TEST_F(CardTest, TakingACardWithItsGodWiresThemAndSetsTheCardUp) {
    Node& slot = engine.scenes().SceneRoot().CreateChild("slot");
    const CardRef record = Record(CardName::WaterCreature2);
    // No Setup call follows: this function links the god, sets the card up and, given the last
    // argument, stores the slot index in the god.
    Card& card = tessmoor::TakeCardWithGod(Pool(), slot, {3, 4, 0}, record, 2);
    EXPECT_EQ(card.node().Parent(), &slot);
    EXPECT_EQ(card.node().localPosition, (Vec3{3, 4, 0}));
    EXPECT_EQ(card.cardData, record);
    HexTile* god = card.currentHexTile.Get();
    ASSERT_NE(god, nullptr);
    EXPECT_EQ(god->node().Parent(), &card.GodAnchor());
    EXPECT_EQ(god->cardData, record);
    EXPECT_EQ(god->slotIndex, 2);
    EXPECT_EQ(god->hextileValue, record->cardValue);
    EXPECT_EQ(Pool().TakenCount(Card::kTemplateName), 1u);
    EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), 1u);
    // Without a slot the god keeps the one it had.
    god->slotIndex = 1;
    // The god goes back with its card, so the next take gets the same god, and its slotIndex of 1
    // survives both the return and the new set-up.
    Pool().Return(card.node());
    Card& again = tessmoor::TakeCardWithGod(Pool(), slot, {}, record);
    EXPECT_EQ(again.currentHexTile->slotIndex, 1);
    EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), 1u);
}

TEST_F(CardTest, CardNumbersComeFromTheBoardInTheGameSceneOnly) {
    Card& first = TakeCardAndGod(engine.scenes().SceneRoot());
    Card& second = TakeCardAndGod(engine.scenes().SceneRoot());
    first.Setup(Record(CardName::FireCreature3));
    second.Setup(Record(CardName::WaterCreature2));
    // Setup raises the board's counter and takes the new value, so numbers follow the order of the
    // Setup calls, not of the takes.
    EXPECT_EQ(first.cardID, 1);
    EXPECT_EQ(second.cardID, 2);
    EXPECT_EQ(board->currentCardID, 2);
    EXPECT_EQ(second.node().Name(), "WaterCreature2 - ID 2");

    // Elsewhere (the card library, for one) a card keeps the number it has.
    LoadScene(kMainScene);
    Card& shown = TakeCardAndGod(engine.scenes().SceneRoot());
    shown.cardID = 7;
    shown.Setup(Record(CardName::StoneCreature4));
    EXPECT_EQ(shown.cardID, 7);
    // LoadScene has pointed board at a newly built one, so 0 means that this Setup did not count.
    EXPECT_EQ(board->currentCardID, 0);
    EXPECT_EQ(shown.node().Name(), "StoneCreature4 - ID 7");
}

TEST_F(CardTest, AReusedCardShowsNothingOfItsLastUse) {
    Card& card = TakeCardAndGod(engine.scenes().SceneRoot());
    card.Setup(Record(CardName::FireCreature3));
    card.isLocked = true;
    // The second argument asks for the sound, which is counted below.
    card.cardUI->ShowLock(true, true);
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(card.cardUI->lockOverlay->color.a, CardUI::kLockOverlayAlpha);
    EXPECT_EQ(CountFired("CardLock"), 1u);
    card.Start(card.CoFadeOutCard(0.3f));
    engine.RunFor(1.0);
    EXPECT_FLOAT_EQ(card.node().color.a, 0);
    Pool().Return(card.node());

    Card& again = TakeCardAndGod(engine.scenes().SceneRoot());
    // The checks that follow only say something about reuse if the pool hands out the same card
    // again.
    ASSERT_EQ(&again, &card);
    again.Setup(Record(CardName::WoodCreature2));
    // Gives anything still running from the last use time to show itself before the checks.
    engine.RunFor(0.5);
    EXPECT_FALSE(again.isLocked);
    EXPECT_FLOAT_EQ(again.node().color.a, 1);
    EXPECT_FLOAT_EQ(again.node().localScale.x, 1);
    EXPECT_FLOAT_EQ(again.cardUI->lockOverlay->color.a, 0);
    EXPECT_FALSE(again.cardUI->cardBack->ActiveSelf());
    EXPECT_TRUE(again.node().collider->enabled);
    // Unlocking at set-up is silent.
    EXPECT_EQ(CountFired("CardLock"), 1u);
}

TEST_F(CardTest, TheLockOverlayFadesInAndOutOverItsTime) {
    Card& card = TakeCardAndGod(engine.scenes().SceneRoot());
    card.Setup(Record(CardName::FireCreature3));
    card.cardUI->ShowLock(true, false);
    // Half of the fade's time after it began.
    engine.RunFrame(0.01f);
    // Ends inside the fade, so the alpha must lie strictly between its two ends.
    engine.RunFrame(0.15f);
    EXPECT_GT(card.cardUI->lockOverlay->color.a, 0);
    EXPECT_LT(card.cardUI->lockOverlay->color.a, CardUI::kLockOverlayAlpha);
    engine.RunFor(1.0);
    EXPECT_FLOAT_EQ(card.cardUI->lockOverlay->color.a, CardUI::kLockOverlayAlpha);
    EXPECT_FLOAT_EQ(card.cardUI->lockIcon->color.a, 1);
    EXPECT_EQ(CountFired("CardLock"), 0u);
    card.cardUI->ShowLock(false, true);
    engine.RunFor(1.0);
    EXPECT_FLOAT_EQ(card.cardUI->lockOverlay->color.a, 0);
    // Unlocking does not fire this sound even when sound is asked for.
    EXPECT_EQ(CountFired("CardLock"), 0u);
}

TEST_F(CardTest, ReturningACardReturnsTheGodItCarries) {
    // A god riding on the card, and one that has left the card for the board's anchor while
    // it is dragged: both go back with their card.
    for (const bool godHasLeftTheCard : {false, true}) {
        SCOPED_TRACE(godHasLeftTheCard);
        Card& card = TakeCardAndGod(engine.scenes().SceneRoot());
        card.Setup(Record(CardName::DesertCreature1));
        // Kept in a local because returning the card clears its link to the god.
        HexTile* god = card.currentHexTile.Get();
        if (godHasLeftTheCard) {
            // Only the parent changes; currentHexTile still names the god, and that link is what
            // brings it back.
            god->node().SetParent(engine.scenes().SceneRoot());
        }
        // On the second pass this also shows that the first left no god taken.
        ASSERT_EQ(Pool().TakenCount(HexTile::kTemplateName), 1u);
        Pool().Return(card.node());
        EXPECT_FALSE(Pool().IsTaken(god->node()));
        EXPECT_EQ(Pool().TakenCount(HexTile::kTemplateName), 0u);
        EXPECT_FALSE(card.currentHexTile);
    }
}

TEST_F(CardTest, ACardWhoseGodWasPlayedReturnsAlone) {
    Card& card = TakeCardAndGod(engine.scenes().SceneRoot());
    card.Setup(Record(CardName::DesertCreature1));
    HexTile* god = card.currentHexTile.Get();
    // Played: the god stands on the board and the card no longer carries it.
    god->node().SetParent(engine.scenes().SceneRoot());
    // Clearing the link is what separates this case from the dragged god above, which has the same
    // parent but is still returned.
    card.currentHexTile = nullptr;
    Pool().Return(card.node());
    EXPECT_TRUE(Pool().IsTaken(god->node()));
}

} // namespace
} // namespace tessmoor
