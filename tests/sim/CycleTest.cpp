// Games that could go on for ever by coming back to a state they were in: the bots refuse
// the move that would bring a state back, the "did not end" check names such a cycle, and
// the cycle search finds and prints it.
#include "core/GameController.h"
#include "persist/GameSaveManager.h"
#include "platform/PreferenceStore.h"
#include "sim/SimGame.h"
#include "sim/SimProcess.h"
#include "sim/StateKey.h"
#include "state/GameState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace tessmoor::sim {
namespace {

// Boots a headless game on fresh preferences, so nothing saved by an earlier test leaks in. The
// boot is checked with EXPECT because ASSERT needs a void function; a failed boot is recorded and
// the game is still returned.
std::unique_ptr<SimGame> BootGame(const std::string& bot, int seed, bool avoidRepeats) {
    Preferences::Use(nullptr);
    Options options;
    options.command = "play";
    options.bot = bot;
    options.avoidRepeats = avoidRepeats;
    auto game = std::make_unique<SimGame>(options, seed);
    const auto booted = game->Boot();
    EXPECT_TRUE(booted.ok()) << booted.error();
    return game;
}

// Takes the state through the same capture the game's saves use, as the JSON text the key
// functions read.
std::string RecordNow(const SimGame& game) {
    return WriteGameState(GameSaveManager::CaptureGameState(game.Controller()));
}

// Seeds on which the bot, left to itself, plays two gods that send each other back to the
// draft, for ever: the greedy one by chance, the cycle search's bot on purpose.
struct LoopingGame {
    const char* bot;
    int seed;
};

class LoopingGameTest : public ::testing::TestWithParam<LoopingGame> {};

TEST_P(LoopingGameTest, EndsWithoutEverComingBackToAStateItWasIn) {
    auto game = BootGame(GetParam().bot, GetParam().seed, true);
    // The starting state goes in before the first action, so coming back to it counts as a repeat
    // too.
    std::set<std::string> seen{FullStateKey(RecordNow(*game))};
    GameReport report;
    // Steps by hand instead of calling Play, so that the state can be looked at after every
    // action. insert() reports false in its second member when the key was already there. The
    // bound of 400 stops a game that would otherwise run on.
    for (int action = 1; action <= 400 && game->Step(report); ++action)
        ASSERT_TRUE(seen.insert(FullStateKey(RecordNow(*game))).second)
            << "the state after action " << action << " (" << game->Moves().back() << ") was there before";
    game->Finish(report);
    EXPECT_FALSE(report.failure) << *report.failure;
    EXPECT_TRUE(game->Controller().gameEnd);
    // Without this the test would also pass on a seed where the bot never met a repeating move,
    // and would prove nothing about refusing one.
    EXPECT_GE(report.movesTakenBack, 1) << "this game had a move that brings a state back";
    EXPECT_LT(report.actions, 200);
}

// The generator names the cases by bot and seed, such as greedy700063 and cycle27. Test names must
// be unique and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Seeds, LoopingGameTest,
                         ::testing::Values(LoopingGame{"greedy", 700063}, LoopingGame{"cycle", 27},
                                           LoopingGame{"cycle", 174}),
                         [](const auto& info) { return std::string(info.param.bot) + std::to_string(info.param.seed); });

// The same bot and seed as the first looping case, but with repeats allowed, so the loop really
// happens and Play has to report it.
TEST(CycleTest, AGameLeftToLoopIsReportedAsACycleOfItsMoves) {
    auto game = BootGame("greedy", 700063, false);
    const GameReport report = game->Play();
    ASSERT_TRUE(report.failure);
    EXPECT_NE(report.failure->find("the game did not end: after 15 actions it came back to the state it was in "
                                   "after 13 (a cycle of 2 actions)"),
              std::string::npos)
        << *report.failure;
    ASSERT_TRUE(game->FirstCycle());
    // The state after action 13 returns after action 15, so the cycle consists of actions 14 and
    // 15, both placements.
    EXPECT_EQ(game->FirstCycle()->moves, (std::vector<std::string>{"place 2 1 4", "place 2 2 4"}));
}

TEST(CycleTest, TheFullKeyIgnoresTheTurnAndTheShapeKeyAlsoTheValues) {
    auto game = BootGame("greedy", 5, true);
    GameReport report;
    // A few actions put a god on the board, since the edits below need a tile in gameHexTiles and
    // a draft card. Indexing past the end of a mutable JSON array would add an element instead of
    // changing one.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(game->Step(report));
    const nlohmann::json record = nlohmann::json::parse(RecordNow(*game));
    ASSERT_FALSE(record["gameHexTiles"].empty());
    ASSERT_FALSE(record["currentDraftCards"].empty());
    // Edits a copy, so each variant differs from the record in one place only.
    const auto changed = [&](auto change) {
        nlohmann::json copy = record;
        change(copy);
        return copy.dump();
    };
    // The original is dumped by the same library as the variants, so that formatting or member
    // order cannot be what tells them apart.
    const std::string original = record.dump();
    const std::string laterTurn = changed([](nlohmann::json& j) { j["turn"] = 99; });
    const std::string godValue = changed([](nlohmann::json& j) { j["gameHexTiles"][0]["hexTileValue"] = 77; });
    const std::string crystal = changed([](nlohmann::json& j) { j["powerCrystalDataList"][1]["kingdomValue"] = 50.0; });
    const std::string locked = changed([](nlohmann::json& j) {
        // Flipped rather than set, so the variant differs whether or not the card was locked.
        j["currentDraftCards"][0]["isLocked"] = !j["currentDraftCards"][0]["isLocked"].get<bool>();
    });
    const std::string gem = changed([](nlohmann::json& j) { j["manaGemPile"].push_back(1); });

    // A placement raises the turn, so a key that included it could never match again within a loop
    // of placements.
    EXPECT_EQ(FullStateKey(laterTurn), FullStateKey(original));
    EXPECT_NE(FullStateKey(godValue), FullStateKey(original));
    EXPECT_NE(FullStateKey(crystal), FullStateKey(original));
    EXPECT_EQ(ShapeStateKey(godValue), ShapeStateKey(original));
    EXPECT_EQ(ShapeStateKey(crystal), ShapeStateKey(original));
    // Dropping the values does not make the shape key blind: a lock or one more gem in the pile
    // still changes it.
    EXPECT_NE(ShapeStateKey(locked), ShapeStateKey(original));
    EXPECT_NE(ShapeStateKey(gem), ShapeStateKey(original));
}

TEST(CycleTest, TheSearchCommandPrintsTheCycleItFindsAndASummary) {
    const SimRun run = RunSim("cycles --games 1 --seed 700063 --bot greedy");
    ASSERT_EQ(run.status, 0) << run.out;
    // Start 13 and length 2 are the same loop that Play reports for this seed.
    EXPECT_NE(run.out.find("{\"cycle\":{\"mode\":\"normal\",\"seed\":700063,\"bot\":\"greedy\",\"kind\":\"exact\","
                           "\"fromAction\":13,\"length\":2,\"gainPerRound\":0"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"games\":2,\"bot\":\"greedy\",\"cycles\":1,\"exact\":1,\"gaining\":0"),
              std::string::npos)
        << run.out;
    // Zero weeks is refused as a bad command line, with the status the resume command also gives
    // for malformed arguments.
    EXPECT_EQ(RunSim("cycles --games 1 --weeks 0").status, 2);
}

} // namespace
} // namespace tessmoor::sim
