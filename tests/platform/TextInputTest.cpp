// The platform's text input: edits reach a field only while one listens, only as whole UTF-8
// characters, and the field's helpers count and cut characters, not bytes.
#include "platform/TextInput.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

TEST(TextInput, EditsArriveOnlyWhileAFieldListensAndOnlyAsValidText) {
    TextInput& input = TextInput::Get();
    std::vector<bool> heard;
    input.onListeningChanged = [&](bool listening) { heard.push_back(listening); };
    input.FeedText("lost");
    input.BeginFrame();
    EXPECT_TRUE(input.Edits().empty());

    input.Begin();
    input.Begin();
    // A stray continuation byte, an overlong slash, a surrogate and a line break are no text.
    input.FeedText("a\x80" "b\xC0\xAF" "c\xED\xA0\x80" "d\n\xE2\x82\xAC");
    input.FeedBackspace();
    input.FeedSubmit();
    input.BeginFrame();
    ASSERT_EQ(input.Edits().size(), 3u);
    EXPECT_EQ(input.Edits()[0].text, "abcd\xE2\x82\xAC");
    EXPECT_EQ(input.Edits()[1].kind, TextEdit::Kind::Backspace);
    EXPECT_EQ(input.Edits()[2].kind, TextEdit::Kind::Submit);
    input.BeginFrame();
    EXPECT_TRUE(input.Edits().empty());

    input.FeedText("pending");
    input.End();
    input.BeginFrame();
    EXPECT_TRUE(input.Edits().empty());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    input.onListeningChanged = nullptr;
}

TEST(TextInput, FieldHelpersCountAndCutWholeCharacters) {
    const std::string text = "a\xC3\xA9\xE5\x90\x8D\xF0\x9F\x99\x82"; // a, é, 名, 🙂
    EXPECT_EQ(CodePointCount(text), 4u);
    EXPECT_EQ(FirstCodePoints(text, 2), "a\xC3\xA9");
    EXPECT_EQ(FirstCodePoints(text, 9), text);
    EXPECT_EQ(WithoutLastCodePoint(text), "a\xC3\xA9\xE5\x90\x8D");
    EXPECT_EQ(WithoutLastCodePoint("a"), "");
    EXPECT_EQ(WithoutLastCodePoint(""), "");
}

} // namespace
} // namespace tessmoor
