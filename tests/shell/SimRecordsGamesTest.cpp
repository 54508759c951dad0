// The simulator records each finished game in the player's data as the result screen does:
// the same screen runs headless, and leaving it closes a full set.
#include "sim/SimProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace tessmoor {
namespace {

std::vector<int> ReportedScores(const std::string& out) {
    std::vector<int> scores;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("score") && j.contains("seed"))
            scores.push_back(j["score"].get<int>());
    }
    return scores;
}

// The stored scores record of the data folder.
nlohmann::json StoredHighscores(const TempFolder& folder) {
    std::ifstream in(folder.File("preferences.json"));
    const auto prefs = nlohmann::json::parse(in, nullptr, false);
    const auto envelope = nlohmann::json::parse(prefs.value("persistenData", std::string("{}")), nullptr, false);
    return nlohmann::json::parse(envelope.value("highscoresData", std::string("{}")), nullptr, false);
}

TEST(SimRecordsGames, FiveGamesFillTheSetNewestFirstAndTheSixthClosesIt) {
    TempFolder five;
    const SimRun run5 = RunSim("play --games 5 --seed 40 --data-dir " + five.Path());
    ASSERT_EQ(run5.status, 0) << run5.out;
    const std::vector<int> scores = ReportedScores(run5.out);
    ASSERT_EQ(scores.size(), 5u);
    std::vector<int> stored;
    const nlohmann::json record = StoredHighscores(five);
    for (const auto& entry : record["highscoreList"])
        if (entry["gameMode"] == 0)
            stored.push_back(entry["score"].get<int>());
    EXPECT_EQ(stored, std::vector<int>(scores.rbegin(), scores.rend()));

    TempFolder six;
    const SimRun run6 = RunSim("play --games 6 --seed 40 --data-dir " + six.Path());
    ASSERT_EQ(run6.status, 0) << run6.out;
    const std::vector<int> all = ReportedScores(run6.out);
    ASSERT_EQ(all.size(), 6u);
    int sum = 0;
    for (int s : all)
        sum += s;
    const nlohmann::json highscores = StoredHighscores(six);
    // The full set was averaged, kept as the best, and closed when the screen was left.
    EXPECT_EQ(highscores["bestGameHighscore"].get<int>(), sum / 6);
    EXPECT_TRUE(highscores["highscoreList"].empty()) << highscores.dump();
}

} // namespace
} // namespace tessmoor
