// The simulator's command line and its promise of reproducible runs.
#include "sim/Options.h"
#include "sim/SimProcess.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace tessmoor::sim {
namespace {

// An empty string yields an empty list, which is how the case with no command is made. Words are
// cut at whitespace alone and quotes mean nothing, so a value with a space in it cannot be passed
// this way.
std::vector<std::string> Split(const std::string& args) {
    std::vector<std::string> out;
    std::istringstream in(args);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

TEST(SimOptions, BadOptionsAreRefusedWithAMessageNamingThem) {
    // Each message is matched as a part of the error text, so a case may quote just the start of
    // it. 2026-12-22 is a Tuesday. 2026-02-30 does not exist, and a date routine that rolled it
    // over would reach 2026-03-02, which is a Monday, so the case shows that the date itself is
    // checked before the weekday.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "a command is needed"},
        {"fly", "unknown command 'fly'"},
        {"play --games 0", "--games must be a positive integer, not '0'"},
        {"play --games many", "--games must be a positive integer"},
        {"play --seed 99999999999", "--seed must be a 32-bit integer"},
        {"play --mode expert", "--mode must be normal, weekly or chaos, not 'expert'"},
        {"play --mode chaos", "play --mode chaos needs --chaos-deck FILE"},
        {"play --chaos-deck deck.json", "--chaos-deck goes with play --mode chaos"},
        {"play --mode weekly --upload-file uploads.txt", "--upload-file goes with --server"},
        {"play --bot clever", "--bot must be random, greedy or cycle"},
        {"cycles --weeks 0", "--weeks must be 1 to 520"},
        {"play --weeks 2", "unknown option --weeks"},
        {"play --monday 2026-12-22", "--monday must be a Monday"},
        {"play --monday 2026-02-30", "--monday must be a Monday"},
        {"play --day 7", "--day must be 1 to 6"},
        {"play --day 0", "--day must be 1 to 6"},
        {"play --seed", "option --seed needs a value"},
        {"play --colour red", "unknown option --colour"},
        {"weekly --day 2", "weekly needs --monday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto parsed = ParseOptions(Split(c.args));
        // The assertion has to come first, because the next line reads the error, which a
        // successful result does not have.
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
    }
}

// The line mixes the shapes a parser can confuse: -5 begins with a dash but is the value of
// --seed, and --log takes no value, so the --monday after it must still be read as an option. Day
// 6 is the upper end of the accepted range.
TEST(SimOptions, GoodOptionsAreRead) {
    auto parsed = ParseOptions(Split("play --mode weekly --games 12 --seed -5 --bot greedy --log "
                                     "--monday 2026-12-21 --day 6"));
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const Options& o = parsed.value();
    EXPECT_EQ(o.mode, GameMode::weekly);
    EXPECT_EQ(o.games, 12);
    EXPECT_EQ(o.seed, -5);
    EXPECT_EQ(o.bot, "greedy");
    EXPECT_TRUE(o.log);
    ASSERT_TRUE(o.monday);
    EXPECT_EQ(o.monday->day, 21);
    EXPECT_EQ(o.day, 6);
    EXPECT_TRUE(IsMonday({2024, 1, 1}));
    EXPECT_FALSE(IsMonday({2024, 2, 30}));
}

// A run raises the seed by one for each game, so three games from seed 39 include the one with
// seed 40. Its line must match that of the single game exactly, which fails if a game carries
// anything over from the one before it.
TEST(SimProgram, AGameIsTheSameAloneAndInsideALongerRun) {
    const SimRun alone = RunSim("play --games 1 --seed 40");
    const SimRun inRun = RunSim("play --games 3 --seed 39");
    ASSERT_EQ(alone.status, 0);
    ASSERT_EQ(inRun.status, 0);
    // The newline is kept, so the match covers the line to its end. Without a newline in the
    // output, npos + 1 wraps to 0 and the line comes out empty, which the next assertion catches;
    // an empty string would otherwise be found in any output.
    const std::string firstLine = alone.out.substr(0, alone.out.find('\n') + 1);
    // The comma after 40 keeps a seed such as 400 from matching.
    ASSERT_NE(firstLine.find("\"seed\":40,"), std::string::npos) << firstLine;
    EXPECT_NE(inRun.out.find(firstLine), std::string::npos) << "game 40 differs:\n" << firstLine << inRun.out;
}

TEST(SimProgram, RunsAreReproducibleAndEndWithASummary) {
    for (const char* mode : {"normal", "weekly"}) {
        SCOPED_TRACE(mode);
        // The Monday and the day are given for both modes, so the two runs are asked for the same
        // date even if midnight passes between them.
        const std::string args = std::string("play --mode ") + mode + " --games 4 --seed 11 --monday 2026-12-21 --day 3";
        const SimRun first = RunSim(args);
        const SimRun second = RunSim(args);
        ASSERT_EQ(first.status, 0) << first.out;
        EXPECT_EQ(first.out, second.out);
        EXPECT_NE(first.out.find("{\"summary\":{\"games\":4,"), std::string::npos) << first.out;
    }
}

TEST(SimProgram, TheWeeklyCommandPrintsTheSameWeekTwice) {
    const SimRun first = RunSim("weekly --monday 2026-12-21 --day 4");
    const SimRun second = RunSim("weekly --monday 2026-12-21 --day 4");
    // 2026-12-28 is the Monday after. Comparing against it shows that the output depends on the
    // week, since a command that printed a fixed text would pass the equality check alone.
    const SimRun otherWeek = RunSim("weekly --monday 2026-12-28 --day 4");
    ASSERT_EQ(first.status, 0);
    EXPECT_NE(first.out.find("\"pools\":[["), std::string::npos) << first.out;
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out, otherWeek.out);
}

TEST(SimProgram, AWeeklyGameStoresItsWeekAndDayInTheDataFolder) {
    TempFolder folder;
    const SimRun run = RunSim("play --mode weekly --monday 2026-03-02 --day 5 --games 1 --seed 1 --data-dir " +
                              folder.Path());
    ASSERT_EQ(run.status, 0) << run.out;
    // The week lies in three layers of JSON. The file's member is a string that holds JSON, and a
    // member of that is again a string that holds JSON, so each layer is taken out as a string and
    // parsed anew. A missing member makes at() throw, which fails the test.
    const auto store = nlohmann::json::parse(folder.Read("preferences.json"));
    const auto envelope = nlohmann::json::parse(store.at("persistenData").get<std::string>());
    const auto week = nlohmann::json::parse(envelope.at("weeklyChallengelDataData").get<std::string>());
    EXPECT_EQ(week.at("wasGenerated"), true);
    // The first ten characters are the date as yyyy-mm-dd; whatever follows them in the stored
    // text is not compared.
    EXPECT_EQ(week.at("currentMonday").get<std::string>().substr(0, 10), "2026-03-02");
    EXPECT_EQ(week.at("weekdayIndex"), 5);
    EXPECT_EQ(week.at("cardPools").size(), 6u);
}

TEST(SimProgram, ABadOptionExitsWithStatusTwoAndNoGames) {
    const SimRun run = RunSim("play --games -3");
    EXPECT_EQ(run.status, 2);
    // Empty output shows that neither a game line nor a summary was printed before the option was
    // refused.
    EXPECT_EQ(run.out, "");
}

TEST(SimProgram, HelpNamesTheOptionsOfEachCommand) {
    // std::pair deduces const char* for both members although the literals differ in length, which
    // gives the three elements the one type that a braced list in a loop needs.
    for (const auto& [args, option] : {std::pair{"--help", "tessmoor-sim weekly"}, std::pair{"play --help", "--bot"},
                                       std::pair{"weekly --help", "--monday"}}) {
        SCOPED_TRACE(args);
        const SimRun run = RunSim(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(option), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace tessmoor::sim
