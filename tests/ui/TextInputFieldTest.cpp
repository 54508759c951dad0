// A text field takes the platform's text only while it has the focus, caps what it takes,
// hides a password, and gives the text input back when it goes.
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/TextInput.h"
#include "ui/TextInputField.h"

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

TEST(TextInputField, TakesTextOnlyWithTheFocusCapsItAndLetsGoWhenDestroyed) {
    Engine engine;
    Node& root = engine.scenes().PersistentRoot().CreateChild("Form");
    TextInputField& field = TextInputField::Build(root, {600, 100}, 10);
    field.maxLength = 5;
    int submits = 0;
    field.onSubmit = [&] { ++submits; };
    engine.RunFrame();
    TextInput::Get().FeedText("lost");
    engine.RunFrame();
    EXPECT_EQ(field.text, "");

    field.Focus();
    EXPECT_TRUE(TextInput::Get().Listening());
    TextInput::Get().FeedText("\xC3\xA9t\xC3\xA9 ");
    TextInput::Get().FeedText("long");
    TextInput::Get().FeedSubmit();
    engine.RunFrame();
    EXPECT_EQ(field.text, "\xC3\xA9t\xC3\xA9 l");
    EXPECT_TRUE(field.wasCapped);
    EXPECT_EQ(submits, 1);

    field.masked = true;
    field.Blur();
    engine.RunFrame();
    EXPECT_FALSE(TextInput::Get().Listening());
    EXPECT_EQ(field.textNode->drawable.text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

    field.Focus();
    root.Destroy();
    engine.RunFrame();
    EXPECT_FALSE(TextInput::Get().Listening());
}

} // namespace
} // namespace tessmoor
