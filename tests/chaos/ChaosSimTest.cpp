// The simulator's chaos games, run as the program: a deck file in the stored form, and a file
// that is not a whole deck.
#include "ChaosDeckFixture.h"
#include "sim/SimProcess.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tessmoor {
namespace {

// Writes one of the two stored forms: a bare array of records, or an object holding that array
// under "chaosDeck". The enum members go out as plain integers. The file name is fixed, so a
// second call with the same folder replaces the first deck.
std::string DeckFile(const TempFolder& folder, const std::vector<ChaosDeckInfo>& deck, bool wrapped) {
    nlohmann::json records = nlohmann::json::array();
    for (const ChaosDeckInfo& r : deck)
        records.push_back({{"isInUse", r.isInUse},
                           {"cardName", static_cast<int>(r.cardName)},
                           {"godName", static_cast<int>(r.godName)},
                           {"godKingdomType", static_cast<int>(r.godKingdomType)}});
    const std::string path = folder.Path() + "/deck.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the path reaches the program.
    std::ofstream(path) << (wrapped ? nlohmann::json{{"chaosDeck", records}} : records).dump();
    return path;
}

TEST(ChaosSim, PlaysWholeChaosGamesFromADeckFileInEitherStoredForm) {
    TempFolder folder;
    for (const bool wrapped : {false, true}) {
        const SimRun run =
            RunSim("play --mode chaos --games 2 --seed 4 --chaos-deck " + DeckFile(folder, WholeChaosDeck(), wrapped));
        ASSERT_EQ(run.status, 0) << run.out;
        std::istringstream lines(run.out);
        std::string line;
        int games = 0;
        // A search backwards from position 0 can match only at the start of the line, so the
        // summary line is not counted as a game.
        while (std::getline(lines, line))
            games += line.rfind("{\"seed\":", 0) == 0;
        EXPECT_EQ(games, 2) << run.out;
        EXPECT_NE(run.out.find("\"summary\":{\"games\":2"), std::string::npos);
    }
}

TEST(ChaosSim, ADeckThatIsNotWholeIsRefusedWithWhatIsWrong) {
    TempFolder folder;
    std::vector<ChaosDeckInfo> deck = WholeChaosDeck();
    // Two separate faults: one record is dropped, and another repeats a card. That takes 36 down
    // by two, to the 34 gods expected below.
    deck.pop_back();
    deck[3].cardName = deck[1].cardName;
    const SimRun run = RunSim("play --mode chaos --chaos-deck " + DeckFile(folder, deck, false), SimErrors::Kept);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("34 of 36 gods"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("already holds"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"seed\""), std::string::npos) << "no game is played";
    // DeckFile writes only deck.json, so this path names a file that does not exist.
    const SimRun missing = RunSim("play --mode chaos --chaos-deck " + folder.Path() + "/none.json", SimErrors::Kept);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot be read"), std::string::npos) << missing.out;
}

} // namespace
} // namespace tessmoor
