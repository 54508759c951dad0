// The chaos selection screen, driven by fingers as a player drives it.
#include "MenuSceneFixture.h"
#include "chaos/ChaosDeck.h"
#include "chaos/ChaosInteractionController.h"
#include "chaos/ChaosMenuController.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

class ChaosMenuTest : public MenuSceneFixture {
protected:
    ChaosMenuController& Open() {
        menu = &ChaosMenuController::Build(Root());
        menu->Display();
        Wait(0.6f);
        return *menu;
    }
    GodSelectionInfo& Place(int k) { return menu->godSelectionList[static_cast<std::size_t>(k)]; }
    Vec3 GodAt(int k) { return Place(k).hexTile->node().WorldPosition(); }

    // Scrolls the list until the card is well inside its window, and gives its place.
    Vec3 CardInView(Card& card) {
        ScrollView& view = *menu->scrollUI;
        for (int guard = 0; guard < 40; ++guard) {
            const float y = card.node().WorldPosition().y;
            const float middle = (view.viewTop + view.viewBottom) / 2;
            if (std::abs(y - middle) < 300)
                break;
            view.SetScrollPosition(view.ScrollPosition() + (middle - y));
        }
        engine.RunFrame(engine.FixedStep());
        return card.node().WorldPosition();
    }
    Card& ShownCard(std::size_t n) { return *menu->currentDisplayedCards[n]; }

    // Drags the free god of place k onto the card, as a finger does, and lets it settle.
    void DragGodTo(int k, Card& card) {
        menu->UpdateGodsWithIndex(k / 6);
        Wait(0.25f);
        const Vec3 to = CardInView(card);
        Finger().Drag(GodAt(k), to);
        Wait(0.4f);
    }
    std::vector<ChaosDeckInfo>& Stored() { return persistent->generalSaveData.chaosDeck; }

    ChaosMenuController* menu = nullptr;
};

TEST_F(ChaosMenuTest, ThirtySixDragsFillEveryGodAndOnlyThenPlayStartsAChaosGame) {
    Open();
    ASSERT_EQ(menu->godSelectionList.size(), 36u);
    // Every card but WaterCreature7, three to a row.
    ASSERT_EQ(menu->currentDisplayedCards.size(), 63u);
    EXPECT_EQ(menu->currentCardHolders.size(), 21u);
    EXPECT_EQ(menu->ShownCard(CardName::WaterCreature7), nullptr);
    EXPECT_FLOAT_EQ(menu->playButtonText->color.a, 0.2f);

    for (int k = 0; k < 35; ++k)
        DragGodTo(k, ShownCard(static_cast<std::size_t>(62 - k)));
    EXPECT_EQ(menu->GodsOnCards(), 35);
    EXPECT_FLOAT_EQ(menu->playButtonText->color.a, 0.2f);
    menu->Play();
    EXPECT_EQ(Preferences::Get().GetString("gameMode"), "");
    // Each change was stored at once.
    ASSERT_EQ(Stored().size(), 36u);
    EXPECT_TRUE(Stored()[34].isInUse);
    EXPECT_FALSE(Stored()[35].isInUse);

    DragGodTo(35, ShownCard(0));
    EXPECT_FLOAT_EQ(menu->playButtonText->color.a, 1.0f);
    const Result<CardList> deck = BuildChaosDeck(Stored(), data->cardDatabase);
    ASSERT_TRUE(deck.ok()) << deck.error();
    EXPECT_EQ(Stored()[0].cardName, ShownCard(62).cardName);
    EXPECT_EQ(Stored()[12].godName, GodName::Wood0);
    EXPECT_EQ(Stored()[12].godKingdomType, KingdomType::Stone);
    EXPECT_EQ(Stored()[35].cardName, ShownCard(0).cardName);
    // The god stands on its card, drawn above it, and scrolls with it.
    EXPECT_EQ(Place(35).hexTile->node().Parent(), &ShownCard(0).GodAnchor());

    Finger().Tap(menu->playButton->WorldPosition());
    EXPECT_EQ(Preferences::Get().GetString("gameMode"), "chaos");
    engine.RunFrame(engine.FixedStep());
    EXPECT_EQ(engine.scenes().ActiveSceneName(), kGameScene);
}

TEST_F(ChaosMenuTest, ADropOnATakenCardOrBesideTheCardsSendsTheGodHome) {
    Open();
    DragGodTo(0, ShownCard(4));
    const auto before = Stored();
    const Vec3 home = GodAt(1);
    DragGodTo(1, ShownCard(4));
    EXPECT_FALSE(Place(1).currentCard);
    EXPECT_EQ(Place(1).hexTile->node().WorldPosition(), home);
    EXPECT_EQ(Place(0).currentCard.Get(), &ShownCard(4));
    // On the header, above the list.
    Finger().Drag(GodAt(2), menu->headlineText->WorldPosition());
    Wait(0.4f);
    EXPECT_FALSE(Place(2).currentCard);
    EXPECT_EQ(Stored().size(), before.size());
    EXPECT_TRUE(Stored()[0].isInUse);
    EXPECT_FALSE(Stored()[1].isInUse);
    EXPECT_FALSE(Stored()[2].isInUse);
    EXPECT_TRUE(menu->interaction->canDrag);
}

TEST_F(ChaosMenuTest, OnlyAGodHeldStillForALongPressComesOffItsCard) {
    Open();
    DragGodTo(3, ShownCard(2));
    const Vec3 onCard = GodAt(3);
    // Released after one second: it stays.
    Finger().Began(onCard);
    Hold(onCard, 1.0f);
    Finger().Ended(onCard);
    Wait(1.0f);
    EXPECT_TRUE(Place(3).currentCard);
    // Moved by 50 screen units while held: it stays.
    Finger().Began(onCard);
    Hold(onCard, 0.2f);
    Finger().Moved(onCard + Vec3{0, 50 / engine.camera().PixelsPerUnit(), 0});
    Hold(onCard + Vec3{0, 50 / engine.camera().PixelsPerUnit(), 0}, 1.3f);
    Finger().Ended(onCard);
    Wait(0.5f);
    EXPECT_TRUE(Place(3).currentCard);
    EXPECT_TRUE(Stored()[3].isInUse);
    // Held still for 1.3 seconds: it goes home and the stored deck follows.
    Finger().Began(onCard);
    Hold(onCard, 1.35f);
    Finger().Ended(onCard);
    EXPECT_FALSE(Place(3).currentCard);
    EXPECT_EQ(Place(3).hexTile->node().Parent(), Place(3).slot);
    EXPECT_FALSE(Stored()[3].isInUse);
    EXPECT_TRUE(Log::Contains("LONG PRESS"));
    // And it can be put on a card again.
    DragGodTo(3, ShownCard(2));
    EXPECT_TRUE(Stored()[3].isInUse);
}

TEST_F(ChaosMenuTest, TabsShowOneKingdomsFreeGodsAndGodsOnCardsStayShown) {
    Open();
    DragGodTo(0, ShownCard(10));
    menu->UpdateGodsWithIndex(0);
    for (int k = 1; k < 6; ++k)
        EXPECT_TRUE(Place(k).hexTile->node().ActiveSelf()) << k;
    for (int k = 6; k < 36; ++k)
        EXPECT_FALSE(Place(k).hexTile->node().ActiveSelf()) << k;
    Finger().Tap(menu->buttonFrames[4]->WorldPosition());
    Wait(0.3f);
    EXPECT_EQ(menu->currentGodIndex, 4);
    EXPECT_TRUE(Place(0).hexTile->node().ActiveSelf()) << "a god on a card stays";
    EXPECT_FALSE(Place(1).hexTile->node().ActiveSelf());
    EXPECT_TRUE(Place(24).hexTile->node().ActiveSelf());
    EXPECT_FLOAT_EQ(menu->buttonIcons[4]->color.a, 1.0f);
    EXPECT_FLOAT_EQ(menu->buttonIcons[0]->color.a, 0.2f);
}

TEST_F(ChaosMenuTest, ClosingAndOpeningAgainShowsTheSameGodsOnTheSameCards) {
    Open();
    DragGodTo(7, ShownCard(20));
    DragGodTo(30, ShownCard(40));
    menu->Close();
    Wait(1.0f);
    EXPECT_EQ(Root().FindChild(ChaosMenuController::kPanelName), nullptr);
    Open();
    EXPECT_EQ(menu->GodsOnCards(), 2);
    EXPECT_EQ(Place(7).currentCard->cardName, ShownCard(20).cardName);
    EXPECT_EQ(Place(30).currentCard->cardName, ShownCard(40).cardName);
    EXPECT_EQ(Place(30).hexTile->node().Parent(), &ShownCard(40).GodAnchor());
}

TEST_F(ChaosMenuTest, ABadStoredDeckShowsItsValidPartAndClearsTheRestWithALogLine) {
    std::vector<ChaosDeckInfo> stored;
    for (int k = 0; k < 37; ++k)
        stored.push_back({true, static_cast<CardName>(63 - (k % 36)), static_cast<GodName>(k % 36),
                          static_cast<KingdomType>((k % 36) / 6)});
    stored[5].cardName = stored[1].cardName;         // the same card on two gods
    stored[9].cardName = static_cast<CardName>(77);  // no such card
    stored[14].godKingdomType = KingdomType::Fire;   // not the place's kingdom
    Stored() = stored;
    Open();
    EXPECT_EQ(menu->GodsOnCards(), 33);
    for (int k : {5, 9, 14})
        EXPECT_FALSE(Place(k).currentCard) << k;
    EXPECT_EQ(Place(1).currentCard->cardName, static_cast<CardName>(62));
    EXPECT_TRUE(Log::Contains("is cleared"));
    EXPECT_TRUE(Log::Contains("beyond the 36"));
    // The stored deck now holds exactly what the screen shows.
    ASSERT_EQ(Stored().size(), 36u);
    const ChaosDeckReading again = ReadChaosDeck(Stored(), data->cardDatabase);
    EXPECT_TRUE(again.faults.empty());
    EXPECT_EQ(again.FilledPlaces(), 33);
    EXPECT_FALSE(Stored()[9].isInUse);
    EXPECT_FLOAT_EQ(menu->playButtonText->color.a, 0.2f);
}

TEST_F(ChaosMenuTest, TheListScrollsWithTheWheelAFingerAndASwipeThatSlowsDown) {
    Open();
    ScrollView& view = *menu->scrollUI;
    const Vec3 inList{0, (view.viewTop + view.viewBottom) / 2, 0};
    const float ppu = engine.camera().PixelsPerUnit();
    // The wheel turned towards the user shows what is below.
    engine.input().FeedMouse(engine.camera().WorldToScreen(inList), false);
    engine.input().FeedMouseWheel(-2);
    engine.RunFrame(engine.FixedStep());
    EXPECT_FLOAT_EQ(view.ScrollPosition(), 2 * view.wheelStep);
    engine.input().FeedMouseWheel(5);
    engine.RunFrame(engine.FixedStep());
    EXPECT_FLOAT_EQ(view.ScrollPosition(), 0) << "never above the top";

    // A slow drag moves the list with the finger and stops where the finger stops.
    Finger().Drag(inList, inList + Vec3{0, 400, 0}, 40, 20);
    Wait(0.5f);
    EXPECT_NEAR(view.ScrollPosition(), 400 - view.dragThreshold / ppu, 30);
    const float afterDrag = view.ScrollPosition();

    // A quick swipe goes on after the finger lifts and slows down.
    Finger().Drag(inList, inList + Vec3{0, 300, 0}, 4, 0);
    const float atLift = view.ScrollPosition();
    engine.RunFrame(engine.FixedStep());
    const float speed = view.Velocity();
    EXPECT_GT(speed, 1000);
    Wait(0.5f);
    EXPECT_LT(view.Velocity(), speed);
    Wait(3.0f);
    EXPECT_GT(view.ScrollPosition(), atLift + 300);
    EXPECT_GT(atLift, afterDrag);
    EXPECT_EQ(view.Velocity(), 0);
    EXPECT_LE(view.ScrollPosition(), view.MaxScroll());

    // Only the rows in the window are drawn.
    for (Node* row : menu->currentCardHolders) {
        const float y = row->WorldPosition().y;
        EXPECT_EQ(row->ActiveSelf(), y - 255 < view.viewTop && y + 255 > view.viewBottom) << y;
    }

    // A drag that starts on a free god carries the god, not the list.
    const float before = view.ScrollPosition();
    Finger().Drag(GodAt(0), GodAt(0) + Vec3{0, -500, 0});
    Wait(0.5f);
    EXPECT_EQ(view.ScrollPosition(), before);
}

} // namespace
} // namespace tessmoor
