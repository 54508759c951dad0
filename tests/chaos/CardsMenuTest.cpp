// The card library, tapped as a player taps it.
#include "MenuSceneFixture.h"
#include "chaos/CardsMenuController.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "core/view/CardUI.h"
#include "persist/PreferenceKeys.h"
#include "platform/Localization.h"
#include "ui/ScrollView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// Opens the card library in a menu scene, taps its kingdom tabs with a simulated finger and
// compares the cards, gods, colours, labels and sounds that result. The constructor leaves the
// menu displayed on its first tab, so each test starts from there and moves on with TapTab. Shown
// and Clicks turn the menu's state and the audio log into values that can be compared before and
// after a tap. Time passes only through waits and single frames, so each tap or change needs one
// before its result is read.
class CardsMenuTest : public MenuSceneFixture {
protected:
    CardsMenuTest() {
        EXPECT_TRUE(Localization::Load().ok());
        // The ability and pack texts are compared in English, so the language is fixed before the
        // menu builds its labels.
        Localization::SetCurrentLanguage("English");
        menu = &CardsMenuController::Build(Root());
        menu->Display();
        Wait(0.6f);
    }
    std::vector<CardName> Shown() const {
        std::vector<CardName> names;
        for (const Handle<Card>& card : menu->currentDisplayedCards)
            names.push_back(card->cardName);
        return names;
    }
    // The count runs over the whole log of fired events, so only the difference between two calls
    // tells what a tap did.
    long Clicks() const {
        return std::count(AudioEngine::Fired().begin(), AudioEngine::Fired().end(), "event:/Sound/ButtonClick");
    }
    // The index is the kingdom number, 0 to 5 in these tests.
    void TapTab(int i) {
        Finger().Tap(menu->buttonFrames[static_cast<std::size_t>(i)]->WorldPosition());
        Wait(0.3f);
    }

    // Not to be used once the panel has been closed and removed.
    CardsMenuController* menu = nullptr;
};

TEST_F(CardsMenuTest, OpensOnFireAndTheShownTabAgainChangesNothingAndIsSilent) {
    EXPECT_EQ(menu->currentGodIndex, 0);
    // FireCreature1 .. 12 without 4 and 7, in catalogue order: ten cards in rows of 3, 3, 3, 1.
    const std::vector<CardName> fire{CardName::FireCreature1,  CardName::FireCreature2,  CardName::FireCreature3,
                                     CardName::FireCreature5,  CardName::FireCreature6,  CardName::FireCreature8,
                                     CardName::FireCreature9,  CardName::FireCreature10, CardName::FireCreature11,
                                     CardName::FireCreature12};
    EXPECT_EQ(Shown(), fire);
    EXPECT_EQ(menu->currentCardHolders.size(), 4u);
    EXPECT_EQ(menu->currentCardHolders[3]->Children().size(), 1u);
    const long before = Clicks();
    TapTab(0);
    EXPECT_EQ(Clicks(), before);
    EXPECT_EQ(Shown(), fire);
}

TEST_F(CardsMenuTest, AnotherTabClicksShowsItsGodsAndEveryCardButWaterCreature7) {
    const long before = Clicks();
    TapTab(1);
    EXPECT_EQ(Clicks(), before + 1);
    EXPECT_EQ(menu->currentGodIndex, 1);
    const std::vector<CardName> shown = Shown();
    EXPECT_EQ(shown.size(), 11u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), CardName::WaterCreature7), 0);
    ASSERT_EQ(menu->currentDisplayedGods.size(), 6u);
    // Six gods to a kingdom, so Water, kingdom 1, starts at 1 * 6: Water3 is 9.
    for (int i = 0; i < 6; ++i) {
        const HexTile& god = *menu->currentDisplayedGods[static_cast<std::size_t>(i)];
        EXPECT_EQ(god.godName, static_cast<GodName>(6 + i)) << "Water" << i;
        EXPECT_EQ(god.kingdomType, KingdomType::Water);
    }
    // Stone is tab 2, by the kingdom numbers.
    TapTab(2);
    EXPECT_EQ(Shown().front(), CardName::StoneCreature1);
    // Stone0 is number 24 in GodName, not 2 * 6 = 12, so the sum used for Water does not hold for
    // this tab.
    EXPECT_EQ(menu->currentDisplayedGods[0]->godName, GodName::Stone0);
    EXPECT_FLOAT_EQ(menu->buttonIcons[2]->color.a, 1.0f);
    EXPECT_FLOAT_EQ(menu->buttonIcons[1]->color.a, 0.3f);
    EXPECT_NEAR(menu->buttonFrames[1]->color.r, 170 / 255.0f, 1e-4);
}

TEST_F(CardsMenuTest, CardsShowTheirAbilityInTheCurrentLanguageAndTheirPack) {
    TapTab(4);
    const std::vector<CardName> shown = Shown();
    const auto it = std::find(shown.begin(), shown.end(), CardName::SnowCreature10);
    // Stops here if the card is not shown, as n would otherwise index past the end of both lists
    // below.
    ASSERT_NE(it, shown.end());
    const std::size_t n = static_cast<std::size_t>(it - shown.begin());
    const Card& card = *menu->currentDisplayedCards[n];
    // The last card lies below the list's window until the list is scrolled down.
    menu->scrollUI->SetScrollPosition(menu->scrollUI->MaxScroll());
    engine.RunFrame(engine.FixedStep());
    // Outside a game no refresh was made: 0 in place of "#".
    EXPECT_EQ(card.cardUI->abilityDescText->drawable.text, "Gains 1 for each refresh this game (0).");
    // Labels and cards are parallel lists, so n finds the pack label of the same card.
    const Node& pack = *menu->packLabels[n]->Children().front();
    EXPECT_EQ(pack.drawable.text, "Pack 12");
    // No tab is tapped from here on, so card and pack still refer to the same shown objects, whose
    // texts must change in place.
    Localization::SetCurrentLanguage("German");
    engine.RunFrame(engine.FixedStep());
    EXPECT_EQ(pack.drawable.text, "Paket 12");
    EXPECT_EQ(card.cardUI->abilityDescText->drawable.text.find('#'), std::string::npos);
    EXPECT_NE(card.cardUI->abilityDescText->drawable.text, "Gains 1 for each refresh this game (0).");
    Localization::SetCurrentLanguage("English");
}

TEST_F(CardsMenuTest, EachShownCardHasOneLabelWhateverTheTabsShownBefore) {
    // Tab 1 is visited twice with another between, so a label added on every visit without
    // removing the old one would be counted twice.
    for (int i : {1, 4, 1, 0, 2})
        TapTab(i);
    for (const Handle<Card>& card : menu->currentDisplayedCards) {
        int labels = 0;
        for (const auto& child : card->node().Children())
            labels += child->Name() == "PackLabel";
        EXPECT_EQ(labels, 1) << ToString(card->cardName);
    }
}

TEST_F(CardsMenuTest, LookingChangesNoStoredDataAndClosingRemovesThePanel) {
    // Read with the menu already open, so the comparison covers the tab taps and the closing.
    const std::string stored = Preferences::Get().GetString(prefs::persistenData);
    for (int i : {3, 5, 1, 0})
        TapTab(i);
    Finger().Tap(menu->closeButton->WorldPosition());
    Wait(1.0f);
    EXPECT_EQ(Root().FindChild(CardsMenuController::kPanelName), nullptr);
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), stored);
}

} // namespace
} // namespace tessmoor
