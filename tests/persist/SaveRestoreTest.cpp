// A game saved at every save point and restored at once plays on exactly as the same game
// never interrupted; and the restore decision and the corrupt-record rule, on real scenes.
#include "chaos/ChaosDeckFixture.h"
#include "core/BoardController.h"
#include "core/Card.h"
#include "core/HexTile.h"
#include "core/DraftController.h"
#include "core/GameController.h"
#include "core/ManaGemController.h"
#include "persist/GameSaveManager.h"
#include "persist/PersistentDataManager.h"
#include "platform/Assets.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "sim/ChaosDeckFile.h"
#include "sim/SimGame.h"
#include "state/GameState.h"
#include "weekly/WeeklyChallengeManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessmoor {
namespace {

// What one run leaves for comparison: its stored records in order, its final score, and the
// restores that lost something. A run without restores leaves unfaithful empty.
struct PlayedGame {
    std::vector<std::string> saves;
    int score = 0;
    // Restores whose game, captured again, was not the record restored.
    std::vector<std::string> unfaithful;
};

// Builds the same options for the same arguments, so the interrupted and the uninterrupted run
// start from one setup.
sim::Options GameOptions(GameMode mode, int seed, const char* bot = "random") {
    sim::Options options;
    options.command = "play";
    options.mode = mode;
    // The random bot also locks, unlocks and refreshes; the greedy one only places.
    options.bot = bot;
    if (mode == GameMode::chaos)
        options.chaosDeck = WholeChaosDeck();
    if (mode == GameMode::weekly) {
        // A fixed Monday keeps the weekly game independent of the day on which the test runs.
        options.monday = sim::Date{2026, 12, 21};
        // Spreads the seeds over days 1 to 6: seed 5 gives 1 + 5 = 6, and seed 6 gives 1 + 0 = 1.
        options.day = 1 + seed % 6;
    }
    return options;
}

// Builds the record from the live game and not from the stored text, so comparing the two shows
// whether a restore brought everything back.
std::string CaptureText() {
    return WriteGameState(GameSaveManager::CaptureGameState(*GameController::Instance()));
}

// Plays one seeded game; with restoreAtEverySave the game scene is left and entered again
// after every save, so that the rest of the game is played on the restored game.
PlayedGame Play(GameMode mode, const char* bot, int seed, bool restoreAtEverySave) {
    // The asset root and the store must be in place before Boot. The chaos deck is stored after
    // the store is replaced, or it would be lost with the old one.
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    Preferences::Use(nullptr);
    if (mode == GameMode::chaos) {
        EXPECT_TRUE(sim::StoreChaosDeck(WholeChaosDeck()).ok());
    }
    PlayedGame played;
    sim::SimGame game(GameOptions(mode, seed, bot), seed);
    const Result<void> booted = game.Boot();
    EXPECT_TRUE(booted.ok()) << booted.error();
    // The empty result then fails the caller's check for at least ten saves, so a failed boot
    // cannot pass as two equal games.
    if (!booted)
        return played;
    sim::GameReport report;
    std::string last;
    // The bound keeps a game that never reaches its end from running on forever.
    for (int action = 0; action < 400; ++action) {
        // Saves are noticed by looking at the stored text before each step. Equal texts in a row
        // count as one save, and an empty text means that no game is stored.
        const std::string text = GameSaveManager::StoredText();
        if (!text.empty() && text != last) {
            played.saves.push_back(text);
            last = text;
            if (restoreAtEverySave) {
                const Result<void> reloaded = game.ReloadGameScene();
                EXPECT_TRUE(reloaded.ok()) << reloaded.error();
                // Compared before the next step is played, so a difference comes from the restore
                // itself. It is collected instead of ending the run, and the test reports the
                // first one.
                if (CaptureText() != text)
                    played.unfaithful.push_back("after save " + std::to_string(played.saves.size()) + ":\n" +
                                                text + "\n" + CaptureText());
            }
        }
        // The engine's own random range (looks, and abilities that draw from it) is not part of
        // a saved game; both runs draw the same values from here on.
        EngineRandom::SeedForTesting(static_cast<std::uint32_t>(seed * 1000 + action));
        if (!game.Step(report))
            break;
    }
    game.Finish(report);
    // The streamed text is evaluated only when the check fails, so failure is never dereferenced
    // while it is empty.
    EXPECT_FALSE(report.failure.has_value()) << *report.failure;
    // The game-over sequence clears the saved game and counts the game, in one save.
    EXPECT_EQ(GameSaveManager::StoredText(), "");
    // The store was new, so one finished game gives 1. Leaving and entering the scene again must
    // not add to the count.
    EXPECT_EQ(PersistentDataManager::Instance()->generalSaveData.totalGamesPlayed, 1);
    played.score = report.score;
    return played;
}

// Where two record texts part, with some text of each from there.
std::string FirstDifference(const std::string& a, const std::string& b) {
    // If one text is the beginning of the other, at stops at the shorter length. It never passes
    // either size, so both substr calls below start in range.
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Shows up to 80 bytes of shared text before the difference: at 200 gives 120, and at 50 gives
    // 0, because the unsigned subtraction would otherwise wrap around.
    const std::size_t from = at > 80 ? at - 80 : 0;
    return "from byte " + std::to_string(at) + ":\n  " + a.substr(from, 300) + "\n  " + b.substr(from, 300);
}

struct Players {
    GameMode mode;
    const char* bot;
};

class SaveRestoreTest : public ::testing::TestWithParam<Players> {
protected:
    // Play leaves the store and log of its last game in process-wide state, so they are cleared
    // for the tests that follow.
    ~SaveRestoreTest() override {
        Preferences::Use(nullptr);
        Log::Clear();
    }
};

TEST_P(SaveRestoreTest, ARestoreAtEverySaveGivesTheUninterruptedGame) {
    for (int seed = 1; seed <= 20; ++seed) {
        const PlayedGame straight = Play(GetParam().mode, GetParam().bot, seed, false);
        const PlayedGame restored = Play(GetParam().mode, GetParam().bot, seed, true);
        // A save at the start and after every turn and refresh: a whole game makes many.
        ASSERT_GE(straight.saves.size(), 10u) << "seed " << seed;
        // front() is evaluated only when the list is not empty, because the message is built only
        // on failure.
        EXPECT_TRUE(restored.unfaithful.empty()) << "seed " << seed << " " << restored.unfaithful.front();
        // The texts are compared before the counts, so a run that drifts apart is reported at its
        // first differing save. The count check afterwards is still needed, as this loop ignores
        // saves beyond the shorter list.
        for (std::size_t i = 0; i < std::min(straight.saves.size(), restored.saves.size()); ++i) {
            ASSERT_EQ(straight.saves[i], restored.saves[i])
                << "seed " << seed << ", save " << i << ": "
                << FirstDifference(straight.saves[i], restored.saves[i]);
        }
        ASSERT_EQ(straight.saves.size(), restored.saves.size()) << "seed " << seed;
        EXPECT_EQ(straight.score, restored.score) << "seed " << seed;
    }
}

// The test name joins mode and bot, since normal and weekly each appear with both bots and the
// names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Modes, SaveRestoreTest,
    ::testing::Values(Players{GameMode::normal, "random"}, Players{GameMode::weekly, "random"},
                      Players{GameMode::normal, "greedy"}, Players{GameMode::weekly, "greedy"},
                      Players{GameMode::chaos, "random"}),
    [](const auto& info) { return std::string(ToString(info.param.mode)) + "_" + info.param.bot; });

// A booted game whose stored record the tests change before the scene is entered again.
class StoredGameTest : public ::testing::Test {
protected:
    // game is constructed before this body runs, so the asset root and the store are set ahead of
    // Boot, which is the step that loads the scene. The fixed seed gives all tests of this fixture
    // the same starting setup.
    StoredGameTest() : game(GameOptions(GameMode::normal, 3), 3) {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        Preferences::Use(nullptr);
        const Result<void> booted = game.Boot();
        EXPECT_TRUE(booted.ok()) << booted.error();
    }
    ~StoredGameTest() override {
        Preferences::Use(nullptr);
        Log::Clear();
    }

    // Needs a stored game: parse throws on an empty text.
    nlohmann::json Stored() const { return nlohmann::json::parse(GameSaveManager::StoredText()); }
    // Changes the manager's data in memory without calling Save. ReloadGameScene picks the record
    // up from there.
    void Store(const std::string& text) {
        PersistentDataManager::Instance()->generalSaveData.gameState = text;
    }
    // Looked up on each call and not kept, because the scene and its controllers are left and
    // entered again between uses.
    DraftController& Draft() const { return *GameController::Instance()->draftController; }

    sim::SimGame game;
};

TEST_F(StoredGameTest, ACardWithAnEmptySlotBeforeItComesBackInItsOwnSlot) {
    nlohmann::json record = Stored();
    auto& cards = record["currentDraftCards"];
    ASSERT_EQ(cards.size(), 3u);
    // Read before the erase, which moves this card from index 2 to index 1 of the list.
    const std::string third = cards[2]["cardData"]["cardName"];
    cards.erase(cards.begin() + 1);
    Store(record.dump());
    ASSERT_TRUE(game.ReloadGameScene().ok());
    EXPECT_NE(Draft().SlotCard(0), nullptr);
    EXPECT_EQ(Draft().SlotCard(1), nullptr);
    ASSERT_NE(Draft().SlotCard(2), nullptr);
    EXPECT_EQ(ToString(Draft().SlotCard(2)->cardName), third);

    // A record written without slot numbers puts its cards into the slots in list order.
    for (auto& card : cards)
        card.erase("draftSlotIndex");
    // cards refers into record, so this dump still lacks the middle card. The two that remain go
    // into slots 0 and 1, and slot 2 stays empty.
    Store(record.dump());
    ASSERT_TRUE(game.ReloadGameScene().ok());
    ASSERT_NE(Draft().SlotCard(1), nullptr);
    EXPECT_EQ(ToString(Draft().SlotCard(1)->cardName), third);
    EXPECT_EQ(Draft().SlotCard(2), nullptr);
}

TEST_F(StoredGameTest, ARecordWithoutACurrentGemRestoresNoneAtTheCastle) {
    nlohmann::json record = Stored();
    auto& gems = record["manaGems"];
    // Place 3 is where the current gem stands. The record names that gem twice, so it has to go
    // from this list and from currentManaGem, where -1 stands for none.
    gems.erase(std::remove_if(gems.begin(), gems.end(), [](const auto& g) { return g["manaSlotPos"] == 3; }),
               gems.end());
    record["currentManaGem"] = {{"manaValue", -1}, {"manaSlotPos", -1}};
    Store(record.dump());
    // The restored game has nothing to pay with; the scene still comes up as saved.
    ASSERT_TRUE(game.ReloadGameScene().ok());
    const ManaGemController& mana = *GameController::Instance()->manaGemController;
    EXPECT_FALSE(mana.manaGems[3]);
    EXPECT_FALSE(mana.currentManaGem);
    EXPECT_TRUE(mana.manaGems[0] && mana.manaGems[1] && mana.manaGems[2]);
}

TEST_F(StoredGameTest, AWeeklyRecordWithoutItsSourceReplaysTheWholeCountOnTheWeeklySource) {
    nlohmann::json record = Stored();
    record["gameMode"] = "weekly";
    record["weekDayIndex"] = 2;
    record["randomSeedCalls"] = 37;
    // Without the seed and draw count of the draft source, the restore has just randomSeedCalls to
    // go by.
    record.erase("draftRandomSeed");
    record.erase("draftRandomDraws");
    Store(record.dump());
    // The chosen mode and weekday must match the record, or it would not be continued and a new
    // game would be dealt instead.
    Preferences::Get().SetString("gameMode", "weekly");
    WeeklyChallengeManager::Instance()->weeklyChallengeData().weekdayIndex = 2;
    ASSERT_TRUE(game.ReloadGameScene().ok());
    EXPECT_EQ(GameController::Instance()->gameMode, GameMode::weekly);
    const SeededRandom& source = Draft().seededRand;
    // The source must start from the weekly seed and stand 37 draws further on, so the next card
    // drawn is the one the saved game would have drawn.
    EXPECT_EQ(source.Seed(), GameController::Instance()->WeeklySeedForToday());
    EXPECT_EQ(source.RawDrawCount(), 37);
    EXPECT_EQ(Draft().randomSeedCalls, 37);
}

// The stored mode and day are written into the record, while the selected mode and current day are
// what RecordToRestore is asked about.
struct Decision {
    const char* name;
    GameMode storedMode;
    int storedDay;
    GameMode selectedMode;
    int currentDay;
    bool restored;
};

// StoredGameTest is a plain fixture without parameters, so WithParamInterface is added as a second
// base to supply GetParam.
class RestoreDecisionTest : public StoredGameTest, public ::testing::WithParamInterface<Decision> {};

TEST_P(RestoreDecisionTest, ContinuesOnlyAGameOfTheChosenModeAndWeekdayAndKeepsTheOther) {
    nlohmann::json record = Stored();
    record["gameMode"] = ToString(GetParam().storedMode);
    record["weekDayIndex"] = GetParam().storedDay;
    Store(record.dump());
    const std::string before = GameSaveManager::StoredText();
    // Asked directly, without entering the scene, so no new game is dealt that would overwrite the
    // stored record.
    const auto chosen =
        GameSaveManager::Instance()->RecordToRestore(GetParam().selectedMode, GetParam().currentDay);
    EXPECT_EQ(chosen.has_value(), GetParam().restored);
    // A game that is not continued stays stored until the new game's first save.
    EXPECT_EQ(GameSaveManager::StoredText(), before);
}

// The weekday counts for weekly games alone: a normal game stored with day 0 continues on day 4,
// but a weekly game of day 3 does not. WeeklyThenNormal has equal days and still fails on the
// mode.
INSTANTIATE_TEST_SUITE_P(
    Choices, RestoreDecisionTest,
    ::testing::Values(Decision{"SameNormal", GameMode::normal, 0, GameMode::normal, 4, true},
                      Decision{"NormalThenChaos", GameMode::normal, 0, GameMode::chaos, 0, false},
                      Decision{"NormalThenWeekly", GameMode::normal, 0, GameMode::weekly, 0, false},
                      Decision{"WeeklySameDay", GameMode::weekly, 3, GameMode::weekly, 3, true},
                      Decision{"WeeklyOtherDay", GameMode::weekly, 3, GameMode::weekly, 4, false},
                      Decision{"WeeklyThenNormal", GameMode::weekly, 3, GameMode::normal, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredGameTest, ANewGameOfAnotherModeReplacesTheStoredOneAtItsFirstSave) {
    Preferences::Get().SetString("gameMode", "weekly");
    WeeklyChallengeManager::Instance()->weeklyChallengeData().weekdayIndex = 2;
    ASSERT_TRUE(game.ReloadGameScene().ok());
    EXPECT_EQ(GameController::Instance()->gameMode, GameMode::weekly);
    // No step was played since the reload, so entering the scene already made the new game's first
    // save.
    EXPECT_EQ(Stored()["gameMode"], "weekly");
    EXPECT_EQ(Stored()["weekDayIndex"], 2);
}

TEST_F(StoredGameTest, TheTutorialWritesNoRecordAndLeavesTheStoredOne) {
    const std::string before = GameSaveManager::StoredText();
    GameController::Instance()->isTutorial = true;
    // Changes the game so that a save, if one were made, would give a different text.
    GameController::Instance()->score += 50;
    GameController::Instance()->SaveRunningGame();
    EXPECT_EQ(GameSaveManager::StoredText(), before);
    // The same call with the flag off does write, which shows that the flag held the first save
    // back and not a lack of changes.
    GameController::Instance()->isTutorial = false;
    GameController::Instance()->SaveRunningGame();
    EXPECT_NE(GameSaveManager::StoredText(), before);
}

// damage returns text instead of JSON because a truncated record is no longer JSON. fault is a
// piece of the message that the log must contain.
struct CorruptCase {
    const char* name;
    std::function<std::string(nlohmann::json)> damage;
    const char* fault;
};

class CorruptRecordTest : public StoredGameTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptRecordTest, IsLoggedClearedAndANewGameIsDealt) {
    const std::string before = GameSaveManager::StoredText();
    Store(GetParam().damage(Stored()));
    // Clears what Boot logged, so the messages found below come from this reload.
    Log::Clear();
    ASSERT_TRUE(game.ReloadGameScene().ok());
    EXPECT_TRUE(Log::Contains("Game State corrupt."));
    EXPECT_TRUE(Log::Contains(GetParam().fault)) << GetParam().fault;
    // The new game's first save replaced the cleared record.
    const std::string now = GameSaveManager::StoredText();
    EXPECT_FALSE(now.empty());
    EXPECT_NE(now, before);
    // Turn 1 and a ready controller show that a whole new game was dealt, with nothing left over
    // from a half-read record.
    EXPECT_EQ(GameController::Instance()->turn, 1);
    EXPECT_TRUE(GameController::Instance()->IsReady());
}

// Most cases keep the rest of the record valid, so the named fault is the one that is found. A
// case that breaks two rules could pass on the wrong message.
INSTANTIATE_TEST_SUITE_P(
    Damaged, CorruptRecordTest,
    ::testing::Values(
        CorruptCase{"Truncated", [](nlohmann::json r) { return r.dump().substr(0, 200); }, "not valid JSON"},
        CorruptCase{"WronglyTyped",
                    [](nlohmann::json r) {
                        r["score"] = "many";
                        return r.dump();
                    },
                    "score: not a 32-bit integer"},
        CorruptCase{"GodOffTheBoard",
                    [](nlohmann::json r) {
                        // The card is a real one taken from the draft, which leaves the position
                        // (9, 9) as the fault.
                        r["gameHexTiles"] = nlohmann::json::array(
                            {{{"x", 9}, {"y", 9}, {"cardData", r["currentDraftCards"][0]["cardData"]}}});
                        return r.dump();
                    },
                    "no tile of the board"},
        CorruptCase{"MissingBoardTiles",
                    [](nlohmann::json r) {
                        r["boardHexTiles"].erase(0);
                        return r.dump();
                    },
                    "board tiles"},
        CorruptCase{"TwoCardsInOneSlot",
                    [](nlohmann::json r) {
                        // The first card already holds slot 0, so the second one collides with it.
                        r["currentDraftCards"][1]["draftSlotIndex"] = 0;
                        return r.dump();
                    },
                    "not a free draft slot"},
        CorruptCase{"GemPlaceOutOfRange",
                    [](nlohmann::json r) {
                        // The gems of a record stand at places 0 to 3, as the current-gem test
                        // above shows, so 7 has no place to go.
                        r["manaGems"][0]["manaSlotPos"] = 7;
                        return r.dump();
                    },
                    "mana gem stands at place 7"},
        CorruptCase{"HugePile",
                    [](nlohmann::json r) {
                        // The number fits a 32-bit integer, so the type check lets it through and
                        // a limit on the pile has to stop it.
                        r["deckSlot1Amount"] = 100000000;
                        return r.dump();
                    },
                    "slot deck holds"},
        CorruptCase{"GodValueNoGameReaches",
                    [](nlohmann::json r) {
                        // The position comes from the live board and is therefore valid. The value
                        // lies one below the largest 32-bit integer, so adding 2 to it would
                        // already overflow.
                        const HexTile& tile = *GameController::Instance()->boardController->gridHexTiles[0];
                        r["gameHexTiles"] = nlohmann::json::array({{{"x", tile.x},
                                                                    {"y", tile.y},
                                                                    {"cardData", r["currentDraftCards"][0]["cardData"]},
                                                                    {"hexTileValue", 2147483646}}});
                        return r.dump();
                    },
                    "the value 2147483646"},
        CorruptCase{"DraftValueNoGameReaches",
                    [](nlohmann::json r) {
                        // Still above the smallest 32-bit integer, -2147483648, so it reads as a
                        // number and has to be refused for its size.
                        r["currentDraftCards"][0]["hexTileValue"] = -2000000000;
                        return r.dump();
                    },
                    "the value -2000000000"},
        CorruptCase{"NegativeCurrentGem",
                    [](nlohmann::json r) {
                        // The gem at place 3 and currentManaGem describe the same gem. Both get
                        // -3, so they agree and the negative value is what remains wrong.
                        for (auto& gem : r["manaGems"])
                            if (gem["manaSlotPos"] == 3)
                                gem["manaValue"] = -3;
                        r["currentManaGem"]["manaValue"] = -3;
                        return r.dump();
                    },
                    "a mana gem of value -3"},
        CorruptCase{"NoCrystals",
                    [](nlohmann::json r) {
                        r["powerCrystalDataList"] = nlohmann::json::array();
                        return r.dump();
                    },
                    "it has 0 crystals, the board 6"},
        CorruptCase{"CrystalAtItsTargetNotActive",
                    [](nlohmann::json r) {
                        // Progress and value are both raised to the crystal's own maximum, so the
                        // inactive bonus is the contradiction.
                        auto& crystal = r["powerCrystalDataList"][2];
                        crystal["currentProgress"] = crystal["maxProgress"];
                        crystal["kingdomValue"] = crystal["maxProgress"];
                        crystal["bonusActivated"] = false;
                        return r.dump();
                    },
                    "stands at its target but is not active"},
        CorruptCase{"CrystalValueNoGameReaches",
                    [](nlohmann::json r) {
                        // Beyond the 32-bit maximum of 2147483647 but written as a floating-point
                        // number, so the expected message is about size and not about type.
                        r["powerCrystalDataList"][0]["kingdomValue"] = 3000000000.0;
                        return r.dump();
                    },
                    "a crystal value beyond what a game reaches"},
        CorruptCase{"EndlessDraftDraws",
                    [](nlohmann::json r) {
                        // A restore replays the draws to bring the source to its saved position,
                        // so a count this large would keep it busy far too long.
                        r["draftRandomDraws"] = 2147483647;
                        return r.dump();
                    },
                    "more seeded draws than a game takes"},
        CorruptCase{"EndlessSeedCalls",
                    [](nlohmann::json r) {
                        // This counter needs the same limit, because a record without its draft
                        // source is replayed from it.
                        r["randomSeedCalls"] = 2147483647;
                        return r.dump();
                    },
                    "more seeded draws than a game takes"},
        CorruptCase{"DayTicketWithoutItsSource",
                    [](nlohmann::json r) {
                        // A ticket must come with the seed and draw count of its rule source, and
                        // neither is added here.
                        r["dayTicket"] = std::string(32, 'a');
                        return r.dump();
                    },
                    "a day ticket without its source"},
        CorruptCase{"EndlessRuleDraws",
                    [](nlohmann::json r) {
                        // Ticket and seed are both present, so the check gets past the missing
                        // source and reaches the draw count.
                        r["dayTicket"] = std::string(32, 'a');
                        r["ruleRandomSeed"] = 5;
                        r["ruleRandomDraws"] = 2147483647;
                        return r.dump();
                    },
                    "more draws than a game takes"},
        CorruptCase{"UnreadableMoves",
                    [](nlohmann::json r) {
                        // Ticket, seed and a draw count of 0 pass the checks of the two cases
                        // above, which leaves the moves text as the fault.
                        r["dayTicket"] = std::string(32, 'a');
                        r["ruleRandomSeed"] = 5;
                        r["ruleRandomDraws"] = 0;
                        r["playedMoves"] = "p0x3";
                        return r.dump();
                    },
                    "its moves cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessmoor
