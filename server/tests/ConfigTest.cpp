// Settings: flags over environment over defaults, and clear errors for bad values.
#include "Config.h"

#include <gtest/gtest.h>

namespace tessmoor::server {
namespace {

TEST(Config, FlagsWinOverTheEnvironmentWhichWinsOverDefaults) {
    const std::map<std::string, std::string> environment = {
        {"TESSMOOR_SERVER_DB", "postgresql://u@127.0.0.1/db"},
        {"TESSMOOR_SERVER_RATE_LIMIT", "5"},
        {"HOME", "/home/op"}};
    // Both spellings of a flag are covered: the value as the next argument and the value after an
    // equals sign. The 0 must beat the environment's 5 and must not be taken for a setting left
    // out. The brackets keep the colons of the address apart from the one before the port, so
    // [::1]:9000 gives host ::1 and port 9000.
    ConfigParse parsed = ParseConfig({"--rate-limit", "0", "--listen=[::1]:9000"}, environment);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    Config config = parsed.config;
    // Defaults are a second step after parsing and fill what flags and environment left open. The
    // environment is passed again because the data folder is worked out from HOME, and the promo
    // file lies in that folder.
    ApplyDefaults(config, environment);
    EXPECT_EQ(config.db, "postgresql://u@127.0.0.1/db");
    EXPECT_EQ(config.rateLimitPerMinute, 0);
    EXPECT_EQ(config.host, "::1");
    EXPECT_EQ(config.port, 9000);
    EXPECT_EQ(config.dataDir, "/home/op/.local/share/tessmoor-server");
    EXPECT_EQ(config.promoFile, "/home/op/.local/share/tessmoor-server/CrossPromoGameDataJson.txt");

    Config defaults = ParseConfig({}, {}).config;
    ApplyDefaults(defaults, {{"XDG_DATA_HOME", "/data"}});
    EXPECT_EQ(defaults.host, "127.0.0.1");
    EXPECT_EQ(defaults.port, 8080);
    EXPECT_EQ(defaults.db, "sqlite:/data/tessmoor-server/tessmoor.sqlite3");
}

TEST(Config, TheTestClockIsAUtcTimeGivenOnlyAsAFlag) {
    // 2026-03-04 is a Wednesday: 20516 days after 1970-01-01.
    const ConfigParse parsed = ParseConfig({"--clock", "2026-03-04T10:00:05"}, {});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_TRUE(parsed.config.clockStart);
    // The days make 1772582400 seconds and the time of day 36005, so the clock starts at
    // 1772618405.
    EXPECT_EQ(*parsed.config.clockStart, 20516LL * 86400 + 10 * 3600 + 5);
    EXPECT_FALSE(ParseConfig({}, {}).config.clockStart);
    // No environment of a running service can set it.
    const ConfigParse fromEnvironment = ParseConfig({}, {{"TESSMOOR_SERVER_CLOCK", "2026-03-04T10:00:05"}});
    EXPECT_TRUE(fromEnvironment.error.empty());
    EXPECT_FALSE(fromEnvironment.config.clockStart);
}

TEST(Config, TheCheapPasswordCostIsGivenOnlyAsAFlag) {
    EXPECT_EQ(ParseConfig({}, {}).config.passwordCost, PasswordCost::Interactive);
    EXPECT_EQ(ParseConfig({"--password-cost", "test"}, {}).config.passwordCost, PasswordCost::Test);
    EXPECT_EQ(ParseConfig({"--password-cost=interactive"}, {}).config.passwordCost, PasswordCost::Interactive);
    // The variable is ignored rather than refused: no error, and the cost stays Interactive. The
    // thread count below is the contrast, a password setting the environment may give.
    const ConfigParse fromEnvironment = ParseConfig({}, {{"TESSMOOR_SERVER_PASSWORD_COST", "test"}});
    EXPECT_TRUE(fromEnvironment.error.empty());
    EXPECT_EQ(fromEnvironment.config.passwordCost, PasswordCost::Interactive);
    EXPECT_EQ(ParseConfig({}, {{"TESSMOOR_SERVER_PASSWORD_THREADS", "3"}}).config.passwordThreads, 3);
}

TEST(Config, BadValuesNameTheSetting) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        const char* named;
    };
    // Four clock cases each miss the accepted form by one step: no time, a day February lacks,
    // hour 24, and a blank in place of the T.
    const Case cases[] = {
        {{"--listen", "localhost"}, {}, "--listen"},
        {{"--listen", "127.0.0.1:70000"}, {}, "--listen"},
        {{"--rate-limit", "-1"}, {}, "--rate-limit"},
        {{"--threads", "0"}, {}, "--threads"},
        {{"--max-body"}, {}, "--max-body wants a value"},
        {{"--colour", "red"}, {}, "unknown option --colour"},
        {{"stray"}, {}, "unexpected argument"},
        {{}, {{"TESSMOOR_SERVER_THREADS", "many"}}, "TESSMOOR_SERVER_THREADS"},
        {{"--clock", "2026-03-04"}, {}, "--clock"},
        {{"--clock", "2026-02-30T10:00:00"}, {}, "--clock"},
        {{"--clock", "2026-03-04T24:00:00"}, {}, "--clock"},
        {{"--clock", "2026-03-04 10:00:00"}, {}, "--clock"},
        {{"--password-cost", "cheap"}, {}, "--password-cost"},
        {{"--password-threads", "0"}, {}, "--password-threads"},
        {{"--replay-workers", "65"}, {}, "--replay-workers"},
    };
    for (const Case& c : cases) {
        const ConfigParse parsed = ParseConfig(c.args, c.environment);
        // An empty error fails here too, since the name is not found in it, so each case must be
        // refused as well as named.
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
    }
}

} // namespace
} // namespace tessmoor::server
