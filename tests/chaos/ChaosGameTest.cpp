// A chaos game on a real game scene: its deck is the stored chaos deck, it is saved, restored
// and counted as a chaos game, and a chaos start without a whole deck plays no chaos game.
#include "ChaosDeckFixture.h"
#include "core/Card.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "sim/ChaosDeckFile.h"
#include "sim/SimGame.h"
#include "state/GameState.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

namespace tessmoor {
namespace {

class ChaosGameTest : public ::testing::Test {
protected:
    ~ChaosGameTest() override {
        Preferences::Use(nullptr);
        Log::Clear();
    }

    std::unique_ptr<sim::SimGame> Boot(const std::vector<ChaosDeckInfo>& stored, int seed = 5) {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        Preferences::Use(nullptr);
        EXPECT_TRUE(sim::StoreChaosDeck(stored).ok());
        sim::Options options;
        options.command = "play";
        options.mode = GameMode::chaos;
        options.chaosDeck = stored;
        auto game = std::make_unique<sim::SimGame>(options, seed);
        const Result<void> booted = game->Boot();
        EXPECT_TRUE(booted.ok()) << booted.error();
        return game;
    }
    static DraftController& Draft() { return *GameController::Instance()->draftController; }

    // The look of every card the game has, by card.
    static std::map<CardName, GodName> Looks(const CardList& cards) {
        std::map<CardName, GodName> looks;
        for (const CardRef& card : cards)
            looks[card->cardName] = card->godName;
        return looks;
    }
};

TEST_F(ChaosGameTest, DealsTheChosenCardsWithTheirLooksAndSavesAndRestoresAsChaos) {
    auto game = Boot(WholeChaosDeck());
    GameController& gc = *GameController::Instance();
    EXPECT_EQ(gc.gameMode, GameMode::chaos);
    const std::map<CardName, GodName> looks = Looks(Draft().generatedNormalModeDeck);
    ASSERT_EQ(looks.size(), 36u);
    // By hand: SnowCreature10 (63) on Fire0, StoneCreature9 (51) on Wood0 of kingdom index Stone,
    // WoodCreature7 (28) on Snow5 of kingdom index Wood.
    EXPECT_EQ(looks.at(CardName::SnowCreature10), GodName::Fire0);
    EXPECT_EQ(looks.at(CardName::StoneCreature9), GodName::Stone0);
    EXPECT_EQ(looks.at(CardName::WoodCreature7), GodName::Wood5);
    // Three dealt, the rest waiting; the dealt gods carry their looks.
    EXPECT_EQ(Draft().deck.size(), 33u);
    for (int i = 0; i < DraftController::kSlotCount; ++i) {
        const Card* card = Draft().SlotCard(i);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->currentHexTile->godName, looks.at(card->cardName));
    }
    // Not the order of the places: the deck is shuffled.
    const std::vector<CardName> dealt{Draft().SlotCard(0)->cardName, Draft().SlotCard(1)->cardName,
                                      Draft().SlotCard(2)->cardName};
    EXPECT_NE(dealt, (std::vector<CardName>{WholeDeckCard(0), WholeDeckCard(1), WholeDeckCard(2)}));

    sim::GameReport report;
    ASSERT_TRUE(game->Step(report));
    const nlohmann::json saved = nlohmann::json::parse(GameSaveManager::StoredText());
    EXPECT_EQ(saved["gameMode"], "chaos");
    EXPECT_EQ(saved["weekDayIndex"], 0);
    ASSERT_EQ(saved["generatedDeck"].size(), 36u);
    const std::string before = GameSaveManager::StoredText();
    ASSERT_TRUE(game->ReloadGameScene().ok());
    EXPECT_EQ(GameController::Instance()->gameMode, GameMode::chaos);
    EXPECT_EQ(WriteGameState(GameSaveManager::CaptureGameState(*GameController::Instance())), before);
    EXPECT_EQ(Looks(Draft().generatedNormalModeDeck), looks);

    // Played to its end on the restored game, it clears its record.
    while (game->Step(report)) {
    }
    game->Finish(report);
    ASSERT_FALSE(report.failure) << *report.failure;
    EXPECT_EQ(GameSaveManager::StoredText(), "");
}

TEST_F(ChaosGameTest, TheDeckStartsOverWithTheSameCardsAndLooksOnceAllPilesAreEmpty) {
    auto game = Boot(WholeChaosDeck(), 9);
    const std::map<CardName, GodName> looks = Looks(Draft().generatedNormalModeDeck);
    Draft().deck.clear();
    const CardRef next = Draft().GetCardFromDecks();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Draft().deck.size(), 35u);
    EXPECT_EQ(Looks(Draft().deck).size(), 35u);
    EXPECT_EQ(next->godName, looks.at(next->cardName));
    for (const CardRef& card : Draft().deck)
        EXPECT_EQ(card->godName, looks.at(card->cardName));
}

TEST_F(ChaosGameTest, AChaosStartWithoutAWholeDeckLogsItAndPlaysANormalGame) {
    std::vector<ChaosDeckInfo> stored = WholeChaosDeck();
    stored[20].cardName = stored[2].cardName;
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    Preferences::Use(nullptr);
    ASSERT_TRUE(sim::StoreChaosDeck(stored).ok());
    sim::Options options;
    options.command = "play";
    options.mode = GameMode::chaos;
    sim::SimGame game(options, 3);
    // The start check of the simulator reports the mode it got.
    const Result<void> booted = game.Boot();
    ASSERT_FALSE(booted.ok());
    EXPECT_NE(booted.error().find("mode normal"), std::string::npos) << booted.error();
    EXPECT_EQ(GameController::Instance()->gameMode, GameMode::normal);
    EXPECT_TRUE(Log::Contains("already holds")) << "the fault is logged";
    EXPECT_EQ(Draft().deck.size() + 3, Draft().generatedNormalModeDeck.size());
}

} // namespace
} // namespace tessmoor
