// The simulator's commands around saved games, run as a player of the tools would run them.
#include "sim/SimProcess.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace tessmoor {
namespace {

// Follows one game from its saves to a resumed state: the play command writes the files, a
// separate JSON parser checks their text, and the fourth save is then continued with a refresh, a
// lock and an unlock.
TEST(ResumeCommandTest, PlayWritesEverySaveAndResumeContinuesOneWithThePlayersActions) {
    TempFolder folder;
    const SimRun played = RunSim("play --mode normal --games 1 --seed 11 --save-dir " + folder.Path());
    ASSERT_EQ(played.status, 0) << played.out;
    // The names are read before the script is written to the same folder, so check.py is not among
    // the saves handed to Python. The checks rely on save order: the first name must be number
    // 001.
    const auto names = folder.Names();
    // At least one save for every turn played, and one at the start.
    const nlohmann::json report = nlohmann::json::parse(played.out.substr(0, played.out.find('\n')));
    ASSERT_GE(names.size(), report.at("turns").get<std::size_t>());
    EXPECT_EQ(names.front(), "game-11-save-001.json");
    const nlohmann::json saved = nlohmann::json::parse(folder.Read(names[3]));

    // Python's own parser reads every save, with its members in their order and the floats of
    // the crystals with a digit after the point.
    const std::string script = folder.File("check.py");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it. The script compares the first 28 members with the expected
    // order and lets others, such as turn, follow. Its number pattern accepts 50.0 but refuses 50
    // and 1e-05.
    std::ofstream(script)
        << "import json, re, sys\n"
           "order = ['destroyedCreatures', 'score', 'refreshDraft', 'nextRefreshDoesNotCostMana',\n"
           "  'currentManaGemIsNotRemoved', 'onlyOneCardDraft', 'cantLockOrRefreshCooldown', "
           "'refreshCostCounter',\n"
           "  'amountOfRefreshes', 'canUseAbilityTwice', 'hasCompletedAllCrystals', 'crystalCompleteBonus',\n"
           "  'lastPlayedAbility', 'gameMode', 'weekDayIndex', 'deck', 'generatedDeck', "
           "'currentDraftCards',\n"
           "  'randomSeedCalls', 'manaGems', 'manaGemPile', 'currentManaGem', 'powerCrystalDataList',\n"
           "  'boardHexTiles', 'gameHexTiles', 'deckSlot0Amount', 'deckSlot1Amount', 'deckSlot2Amount']\n"
           "crystal = ['maxProgress', 'currentProgress', 'kingdomType', 'kingdomValue', 'extraValue',\n"
           "  'bonusActivated', 'bonusExtraValue', 'bonusValue']\n"
           "for path in sys.argv[1:]:\n"
           "    text = open(path, encoding='utf-8').read().strip()\n"
           "    # Compact, in member order, numbers as Python writes them: Python writes the same text.\n"
           "    assert json.dumps(json.loads(text), separators=(',', ':'), ensure_ascii=False) == text\n"
           "    record = json.loads(text, object_pairs_hook=lambda pairs: pairs)\n"
           "    keys = [k for k, _ in record]\n"
           "    assert keys[:28] == order, keys\n"
           "    members = dict(record)\n"
           "    for c in members['powerCrystalDataList']:\n"
           "        assert [k for k, _ in c] == crystal\n"
           "    for number in "
           "re.findall(r'\"(?:maxProgress|currentProgress|kingdomValue|extraValue)\":([^,}]*)', text):\n"
           "        assert re.fullmatch(r'-?[0-9]+\\.[0-9]+', number), number\n"
           "    assert json.loads(text)['gameMode'] == 'normal'\n";
    std::string command = "python3 " + script;
    for (const std::string& name : names)
        command += " " + folder.File(name);
    // One Python run reads the whole list. A failed assertion ends it with a non-zero status, and
    // so does a missing python3, so this test needs Python on the path.
    EXPECT_EQ(std::system(command.c_str()), 0);

    // Actions run in the order given, both within one --do, split at the semicolon, and from one
    // --do to the next. The unlock therefore undoes the lock of slot 1.
    const SimRun refreshed =
        RunSim("resume --state " + folder.File(names[3]) + " --do \"refresh; lock 1\" --do unlock");
    ASSERT_EQ(refreshed.status, 0) << refreshed.out;
    const auto newline = refreshed.out.find('\n');
    // The first output line is the resumed record and the rest is the summary. They are parsed
    // apart because the parser refuses a second value after the first.
    const nlohmann::json record = nlohmann::json::parse(refreshed.out.substr(0, newline));
    const nlohmann::json summary = nlohmann::json::parse(refreshed.out.substr(newline + 1));
    // A refresh counts as one more refresh but does not end the turn, so the turn must stay as
    // saved.
    EXPECT_EQ(record["amountOfRefreshes"], int(saved["amountOfRefreshes"]) + 1);
    EXPECT_EQ(record["turn"], saved["turn"]);
    EXPECT_EQ(record["deck"].size() + 3, saved["deck"].size()) << "three new cards were dealt";
    for (const auto& card : record["currentDraftCards"])
        EXPECT_FALSE(card["isLocked"].get<bool>());
    EXPECT_EQ(summary["score"], record["score"]);
}

// Keeps the exit statuses apart: 1 for a state that cannot be loaded, 2 for a command line that
// makes no sense, and 3 for a well-formed action the game does not allow.
TEST(ResumeCommandTest, BadRecordsAndImpossibleActionsAreErrors) {
    TempFolder folder;
    ASSERT_EQ(RunSim("play --mode normal --games 1 --seed 12 --save-dir " + folder.Path()).status, 0);
    const std::string first = folder.File("game-12-save-001.json");
    // Cutting the text at 500 characters leaves JSON that never closes, so parsing itself fails.
    folder.Write("broken.json", folder.Read("game-12-save-001.json").substr(0, 500));
    // This one is valid JSON with an empty board, so it has to be refused for its content rather
    // than its syntax.
    folder.Write("offboard.json", R"({"boardHexTiles":[],"gameMode":"normal"})");
    const std::vector<std::pair<std::string, int>> cases{
        {"resume --state " + folder.File("missing.json"), 1},
        {"resume --state " + folder.File("broken.json"), 1},
        {"resume --state " + folder.File("offboard.json"), 1},
        {"resume --state " + first + " --do \"place 0 9 9\"", 3},
        {"resume --state " + first + " --do unlock", 3},
        {"resume --state " + first + " --do \"jump 3\"", 2},
        {"resume --state " + first + " --do \"place 0 1\"", 2},
        {"resume", 2},
    };
    // The cases show the line between 2 and 3: "place 0 1" lacks a coordinate and gives 2, while
    // "place 0 9 9" is complete but cannot be played and gives 3.
    for (const auto& [arguments, status] : cases)
        EXPECT_EQ(RunSim(arguments).status, status) << arguments;
}

} // namespace
} // namespace tessmoor

namespace tessmoor {
namespace {

// Replays the final placement of a finished game from its last save and expects the same score as
// the uninterrupted game.
TEST(ResumeCommandTest, APlacementThatEndsTheGameReportsTheScoreWithTheGemsLeft) {
    // Seed 5 fills the board: its last save has one free tile and one card, whose placement
    // ends the game and scores the gems left.
    TempFolder folder;
    // The error stream is joined to the output so that the bot's log and the game's report can be
    // searched in one text.
    const SimRun played = RunSim("play --games 1 --seed 5 --log --save-dir " + folder.Path(), SimErrors::Kept);
    ASSERT_EQ(played.status, 0) << played.out;
    // Searching from the end finds the last placement, the one that ended the game.
    const std::size_t place = played.out.rfind("Bot: place ");
    ASSERT_NE(place, std::string::npos);
    int x = -1, y = -1;
    // Reads the tile from the first " on (" after that placement. A result of 2 means both
    // coordinates were read.
    ASSERT_EQ(std::sscanf(played.out.c_str() + played.out.find(" on (", place), " on (%d, %d)", &x, &y), 2);
    // Log text surrounds the report, so it is found by how it opens and cut at the end of its line
    // before parsing.
    const std::size_t line = played.out.find("{\"seed\":5,");
    ASSERT_NE(line, std::string::npos);
    const nlohmann::json game = nlohmann::json::parse(played.out.substr(line, played.out.find('\n', line) - line));
    // With no gems left, the score would be the same with or without them, and the comparison at
    // the end would show nothing.
    ASSERT_GT(game.at("gemsScored").get<int>(), 0);

    const SimRun resumed = RunSim("resume --state " + folder.File(folder.Names().back()) + " --do \"place 2 " +
                                  std::to_string(x) + " " + std::to_string(y) + "\"");
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    // Taking the text from the last opening brace works only while the final summary holds no
    // nested object.
    const std::string last = resumed.out.substr(resumed.out.rfind('{'));
    const nlohmann::json result = nlohmann::json::parse(last);
    EXPECT_TRUE(result.at("gameEnd").get<bool>());
    EXPECT_EQ(result.at("score"), game.at("score")) << last;
}

} // namespace
} // namespace tessmoor
