#include "platform/JsonText.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

TEST(JsonTextTest, FloatsAreShortestExactWithADigitAfterThePoint) {
    const std::vector<std::pair<float, const char*>> cases{{12.0f, "12.0"},
                                                           {0.1f, "0.1"},
                                                           {-3.5f, "-3.5"},
                                                           {0.0f, "0.0"},
                                                           {1e-7f, "0.0000001"},
                                                           {16777216.0f, "16777216.0"},
                                                           {1e20f, "100000002004087734272.0"},
                                                           {1.0f / 3.0f, "0.33333334"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FloatText(value), text);
        EXPECT_EQ(static_cast<float>(nlohmann::json::parse(FloatText(value)).get<double>()), value) << text;
    }
    EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonTextTest, StringsReadBackAsWrittenAndBadUtf8BecomesAReplacementCharacter) {
    for (const std::string& text :
         {std::string("plain"), std::string("quote \" back \\ slash / tab\t nl\n"),
          std::string("ctrl \x01\x1f del \x7f"), std::string("Zo\xc3\xab \xe6\xbc\xa2 \xf0\x9f\x90\x89"),
          std::string("nul \0 inside", 13)}) {
        std::string out;
        AppendEscaped(out, text);
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), text) << out;
    }
    for (const std::string& bad : {std::string("cut \xc3"), std::string("lone \x80"),
                                  std::string("overlong \xc0\xaf"), std::string("surrogate \xed\xa0\x80")}) {
        std::string out;
        AppendEscaped(out, bad);
        const std::string read = nlohmann::json::parse(out).get<std::string>();
        EXPECT_NE(read.find("\xef\xbf\xbd"), std::string::npos) << out;
    }
}

TEST(JsonTextTest, TheBoundedReaderRejectsWhatIsTooLongOrTooDeep) {
    EXPECT_TRUE(ParseJson(R"({"a":[1,{"b":2}]})", {100, 3}).ok());
    EXPECT_FALSE(ParseJson(R"({"a":[1,{"b":[2]}]})", {100, 3}).ok());
    EXPECT_FALSE(ParseJson(std::string(101, ' ') + "1", {100, 3}).ok());
    EXPECT_FALSE(ParseJson("{\"a\":1} trailing", {100, 3}).ok());
}

} // namespace
} // namespace tessmoor
