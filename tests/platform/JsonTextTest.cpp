#include "platform/JsonText.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

TEST(JsonTextTest, FloatsAreShortestExactWithADigitAfterThePoint) {
    const std::vector<std::pair<float, const char*>> cases{{12.0f, "12.0"},
                                                           {0.1f, "0.1"},
                                                           {-3.5f, "-3.5"},
                                                           {0.0f, "0.0"},
                                                           {-0.0f, "-0.0"},
                                                           {-7.0f, "-7.0"},
                                                           {1e7f, "10000000.0"},
                                                           {16777215.0f, "16777215.0"},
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

TEST(JsonTextTest, TheWriterPutsNumbersInTheirShortestFormsBetweenCommas) {
    JsonWriter out;
    out.BeginArray()
        .Int(0)
        .Int(-7)
        .Int(std::numeric_limits<int64_t>::min())
        .Int(std::numeric_limits<int64_t>::max())
        .Float(12.0f)
        .Float(1.0f / 3.0f)
        .Float(std::numeric_limits<float>::infinity())
        .Double(0.1)
        .Double(-2.5e-3)
        .Double(-0.0)
        .Double(16777215.0)
        .Double(16777217.0)
        .EndArray();
    EXPECT_EQ(out.Text(), "[0,-7,-9223372036854775808,9223372036854775807,12.0,0.33333334,null,0.1,-0.0025,-0.0,"
                          "16777215.0,16777217.0]");
}

TEST(JsonTextTest, TheWriterPutsLongAndEscapedPiecesInPlaceInTheBufferItIsGiven) {
    const std::string longName(70, 'k'), longPlain(5000, 'v');
    std::string longEscaped;
    while (longEscaped.size() < 3000)
        longEscaped += "say \"hi\"\n";
    // The buffer's old text is not kept, and its memory is too small for the text.
    std::string buffer = "{\"stale\":1}";
    JsonWriter out(std::move(buffer));
    out.BeginObject();
    out.Key(longName).String(longPlain);
    out.Key("a\"b").String(longEscaped);
    out.Key("list").BeginArray().String("x").String(longEscaped).Null().EndArray();
    out.Key("n").Int(-3);
    out.EndObject();
    nlohmann::ordered_json expected;
    expected[longName] = longPlain;
    expected["a\"b"] = longEscaped;
    expected["list"] = {"x", longEscaped, nullptr};
    expected["n"] = -3;
    EXPECT_EQ(out.Text(), expected.dump());
    EXPECT_EQ(out.Take(), expected.dump());
}

TEST(JsonTextTest, StringsReadBackAsWrittenAndBadUtf8BecomesAReplacementCharacter) {
    // The last text is built with its length because a plain literal would end at the first NUL;
    // 13 takes in the literal's closing NUL too.
    for (const std::string& text :
         {std::string("plain"), std::string("quote \" back \\ slash / tab\t nl\n"),
          std::string("ctrl \x01\x1f del \x7f"), std::string("Zo\xc3\xab \xe6\xbc\xa2 \xf0\x9f\x90\x89"),
          std::string("nul \0 inside", 13)}) {
        std::string out;
        AppendEscaped(out, text);
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), text) << out;
    }
    // Four kinds of bad UTF-8: a lead byte without its follower, a follower alone, a slash spread
    // over two bytes, and an encoded surrogate. The bytes EF BF BD are U+FFFD.
    for (const std::string& bad : {std::string("cut \xc3"), std::string("lone \x80"),
                                  std::string("overlong \xc0\xaf"), std::string("surrogate \xed\xa0\x80")}) {
        std::string out;
        AppendEscaped(out, bad);
        const std::string read = nlohmann::json::parse(out).get<std::string>();
        EXPECT_NE(read.find("\xef\xbf\xbd"), std::string::npos) << out;
    }
}

TEST(JsonTextTest, EscapedTextHasTheStandardFormAtEveryLength) {
    const std::vector<std::pair<std::string, std::string>> forms{
        {"a\"b", R"("a\"b")"},          {"a\\b", R"("a\\b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"}, {std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
        {"del \x7f /", "\"del \x7f /\""}, {"lone \x80", R"("lone \ufffd")"},
        {"", R"("")"}};
    for (const auto& [text, form] : forms) {
        std::string out = "x";
        AppendEscaped(out, text);
        EXPECT_EQ(out, "x" + form);
    }
    // Long texts go through in pieces: a quote, a control character or a UTF-8 sequence may
    // stand at any place, also across the end of a piece.
    const std::string unit = "ab\"c\\\n\x02Zo\xc3\xab\xe6\xbc\xa2\xf0\x9f\x90\x89";
    std::string text;
    while (text.size() < 9000)
        text += unit;
    for (const std::size_t length : {2040u, 2046u, 2047u, 2048u, 2049u, 2050u, 4096u, 4099u, 8999u}) {
        // Cut only between whole characters.
        std::size_t cut = length;
        while ((static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
            --cut;
        const std::string piece = text.substr(0, cut);
        std::string out;
        AppendEscaped(out, piece);
        EXPECT_EQ(out, nlohmann::json(piece).dump()) << length;
    }
    // Plain bytes go eight at a time: a mark at each place of such a word, and the bytes at the
    // edges of the marks' ranges, are still found.
    const std::vector<std::string> marks{"\"", "\\", "\n", "\x01", "\x1f", " ", "!", "\x7f", "~", "\xc3\xab",
                                         "\xe6\xbc\xa2", std::string(1, '\0')};
    for (const std::string& mark : marks)
        for (std::size_t at = 0; at < 17; ++at) {
            const std::string text = std::string(at, 'a') + mark + std::string(19, 'b');
            std::string out;
            AppendEscaped(out, text);
            EXPECT_EQ(out, nlohmann::json(text).dump()) << at;
        }
    std::string lone;
    AppendEscaped(lone, "abcdefgh\x80ijklmnopq");
    EXPECT_EQ(lone, R"("abcdefgh\ufffdijklmnopq")");
}

TEST(JsonTextTest, TheEscapedLevelsOfATextAreItsContentEscapedAgainAndAgain) {
    // Worked out by hand: a quote takes 1, 3 and 7 backslashes, a backslash becomes 2, 4 and 8,
    // a control character's backslash doubles at each level, and so does the backslash of the
    // replacement character's escape that a bad byte becomes; UTF-8 stays as it is.
    std::string once = "x", twice, thrice;
    std::string* const levels[] = {&once, &twice, &thrice};
    AppendEscapedLevels("a\"b\\c\nd\x80\xc3\xab", levels);
    EXPECT_EQ(once, R"(xa\"b\\c\nd\ufffd)" "\xc3\xab");
    EXPECT_EQ(twice, R"(a\\\"b\\\\c\\nd\\ufffd)" "\xc3\xab");
    EXPECT_EQ(thrice, R"(a\\\\\\\"b\\\\\\\\c\\\\nd\\\\ufffd)" "\xc3\xab");
    // A long text of every kind of unit, with runs of plain bytes of every length between them.
    const std::vector<std::string> units{"\"", "\\", "\n", "\x01", "\x7f", "\xc3\xab", "\xe6\xbc\xa2",
                                         "\xf0\x9f\x90\x89", "\xc3", "\x80", std::string(1, '\0')};
    std::string text;
    for (std::size_t run = 0; run < 20; ++run)
        for (const std::string& unit : units)
            text += std::string(run, 'p') + unit;
    std::string a, b, c;
    std::string* const three[] = {&a, &b, &c};
    AppendEscapedLevels(text, three);
    std::string expected;
    for (std::string* level : three) {
        std::string next;
        AppendEscapedContent(next, expected.empty() ? text : expected);
        expected = std::move(next);
        EXPECT_EQ(*level, expected);
    }
}

TEST(JsonTextTest, AsciiStringsReadAsTheParserReadsThemAndOthersAreLeftToIt) {
    // Each string starts at the second byte and ends before the last ("," or "x").
    const std::vector<std::pair<std::string, std::string>> read{
        {R"(:"plain text",)", "plain text"},
        {R"(:"",)", ""},
        {R"(:"a\"b\\c\/d",)", "a\"b\\c/d"},
        {R"(:"\b\f\n\r\t",)", "\b\f\n\r\t"},
        {R"(:"\u0041\u007e\u007F\u0000!",)", std::string("A~\x7f\0!", 5)},
        {":\"del \x7f ok\"x", "del \x7f ok"},
        {R"(:"{\"k\":\"v \\\"q\\\"\"}",)", R"({"k":"v \"q\""})"}};
    for (const auto& [text, expected] : read) {
        std::size_t at = 1;
        std::string out = "old";
        ASSERT_TRUE(ReadAsciiString(text, at, out)) << text;
        EXPECT_EQ(out, expected) << text;
        EXPECT_EQ(at, text.size() - 1) << text;
    }
    // Left to the parser: text from 0x80 on (also when it is valid UTF-8), escapes of such
    // points, control bytes, escapes JSON has not, and strings that do not end.
    for (const std::string text : {":\"Zo\xc3\xab\",", R"(:"caf\u00e9",)", R"(:"\ud83d\ude00",)", ":\"tab\there\",",
                                   R"(:"\x41",)", R"(:"\u004",)", R"(:"\u00g1",)", R"(:"no end)", R"(:"ends in \)",
                                   R"(:nothing)", ":"}) {
        std::size_t at = 1;
        std::string out;
        EXPECT_FALSE(ReadAsciiString(text, at, out)) << text;
        EXPECT_EQ(at, 1u) << text;
    }
    // Plain bytes go eight at a time: an escape or a stop at each place of such a word, and at
    // the text's end, is found.
    for (std::size_t at = 0; at < 17; ++at)
        for (const std::string& mark : {std::string("\\n"), std::string("\\\""), std::string("\xc3\xab")}) {
            const std::string text = "\"" + std::string(at, 'a') + mark + std::string(at % 5, 'b') + "\"";
            std::size_t from = 0;
            std::string out;
            const bool plain = mark[0] == '\\';
            ASSERT_EQ(ReadAsciiString(text, from, out), plain) << text;
            if (plain) {
                EXPECT_EQ(out, std::string(at, 'a') + (mark[1] == 'n' ? "\n" : "\"") + std::string(at % 5, 'b'));
            }
        }
}

TEST(JsonTextTest, TheBoundedReaderRejectsWhatIsTooLongOrTooDeep) {
    // The limits are 100 characters and 3 levels: object, array, object just fits, and one more
    // array does not. The third text is valid JSON but 102 characters long.
    EXPECT_TRUE(ParseJson(R"({"a":[1,{"b":2}]})", {100, 3}).ok());
    EXPECT_FALSE(ParseJson(R"({"a":[1,{"b":[2]}]})", {100, 3}).ok());
    EXPECT_FALSE(ParseJson(std::string(101, ' ') + "1", {100, 3}).ok());
    EXPECT_FALSE(ParseJson("{\"a\":1} trailing", {100, 3}).ok());
}

} // namespace
} // namespace tessmoor
