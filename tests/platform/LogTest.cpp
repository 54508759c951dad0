/*
 * Checks that ordinary lines are kept only while the log is on, and errors regardless.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

class LogTest : public ::testing::Test {
protected:
    // The log is static and keeps lines from earlier tests, so each test starts by clearing it and
    // ends by switching it off.
    LogTest() { Log::Clear(); }
    ~LogTest() override {
        Log::SetEnabled(false);
        Log::Clear();
    }
};

TEST_F(LogTest, IsOffUnlessAskedForAndThenKeepsItsLines) {
    EXPECT_FALSE(Log::Enabled());
    Log::Write("not kept");
    EXPECT_TRUE(Log::Lines().empty());
    Log::SetEnabled(true);
    Log::Write("Scene loaded: GameScene");
    Log::Write("second");
    EXPECT_EQ(Log::Lines(), (std::vector<std::string>{"Scene loaded: GameScene", "second"}));
    EXPECT_TRUE(Log::Contains("GameScene"));
    // The line written while off was dropped, not held back until the log came on.
    EXPECT_FALSE(Log::Contains("not kept"));
    Log::Clear();
    EXPECT_TRUE(Log::Lines().empty());
}

TEST_F(LogTest, ErrorsAreKeptEvenWhenTheLogIsOff) {
    Log::Error("data/GameData.json: missing mandatory member \"name\"");
    EXPECT_TRUE(Log::Contains("missing mandatory member"));
    EXPECT_EQ(Log::Lines().size(), 1u);
}

} // namespace
} // namespace tessmoor
