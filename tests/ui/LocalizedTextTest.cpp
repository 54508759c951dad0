/*
 * Checks that texts shown through LocalizedText follow the current language. Show writes its text
 * at once, while a language switch reaches the nodes in the next frame, so the tests switch, run a
 * frame and then read. The term tables and the language are global: the fixture swaps in two small
 * tables and puts the old state back afterwards.
 */
#include "ui/LocalizedText.h"

#include "platform/EngineFixture.h"
#include "platform/Localization.h"

namespace tessmoor {
namespace {

class LocalizedTextTest : public EngineFixture {
protected:
    LocalizedTextTest() {
        // Terms may give null, in which case the saved table stays empty. The copies must be made
        // before SetTerms replaces the tables.
        if (const auto* terms = Localization::Terms("English"))
            savedEnglish = *terms;
        if (const auto* terms = Localization::Terms("German"))
            savedGerman = *terms;
        savedLanguage = Localization::CurrentLanguage();
        Localization::SetTerms("English", {{"button.play", "Play"}, {"game.turn", "Turn"}});
        Localization::SetTerms("German", {{"button.play", "Spielen"}, {"game.turn", "Zug"}});
        Localization::SetCurrentLanguage("English");
    }
    ~LocalizedTextTest() override {
        Localization::SetTerms("English", savedEnglish);
        Localization::SetTerms("German", savedGerman);
        Localization::SetCurrentLanguage(savedLanguage);
    }
    static const std::string& Text(const Node& n) { return n.drawable.text; }

    std::map<std::string, std::string> savedEnglish, savedGerman;
    std::string savedLanguage;
};

TEST_F(LocalizedTextTest, ShownTextsFollowALanguageSwitchInTheNextFrame) {
    Node& play = Spawn("play");
    LocalizedText::Show(play, "button.play");
    int turn = 4;
    Node& caption = Spawn("turn");
    // The function holds turn by reference and runs again on the switch, so the new text has both
    // the new word and the new number: "Zug 5", not "Zug 4".
    LocalizedText::Show(caption, [&turn] { return Localization::Get("game.turn") + " " + std::to_string(turn); });
    // A text on a hidden panel catches up when the panel shows again.
    Node& hidden = Spawn("hidden");
    LocalizedText::Show(hidden.CreateChild("label"), "button.play");
    EXPECT_EQ(Text(play), "Play");
    EXPECT_EQ(Text(caption), "Turn 4");
    engine.RunFrame();
    hidden.SetActive(false);

    turn = 5;
    ASSERT_TRUE(Localization::SetCurrentLanguage("German"));
    engine.RunFrame();
    EXPECT_EQ(Text(play), "Spielen");
    EXPECT_EQ(Text(caption), "Zug 5");
    // A hidden node is not updated, so it still has its old text.
    EXPECT_EQ(Text(*hidden.FindChild("label")), "Play");
    hidden.SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(Text(*hidden.FindChild("label")), "Spielen");

    // Setting a new term on the same node replaces the old one; no second component.
    LocalizedText::Show(play, "game.turn");
    EXPECT_EQ(Text(play), "Zug");
    EXPECT_EQ(play.Components().size(), 1u);
}

TEST_F(LocalizedTextTest, ATextWrittenOverByOthersIsLeftToThem) {
    Node& n = Spawn("score");
    LocalizedText::Show(n, "button.play");
    engine.RunFrame();
    n.drawable.text = "1234";
    Localization::SetCurrentLanguage("German");
    engine.RunFrame();
    // Had the component kept writing, this would read "Spielen".
    EXPECT_EQ(Text(n), "1234");
    // Given a term again, it follows the language once more.
    LocalizedText::Show(n, "button.play");
    Localization::SetCurrentLanguage("English");
    engine.RunFrame();
    // Show wrote "Spielen" while German was current, so "Play" can only come from the switch.
    EXPECT_EQ(Text(n), "Play");
}

TEST_F(LocalizedTextTest, TheRevisionMovesOnlyWhenTheAnswersChange) {
    const auto before = Localization::Revision();
    Localization::SetCurrentLanguage("English");
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    // Neither choosing the current language again nor asking for an unknown one counts as a
    // change.
    EXPECT_EQ(Localization::Revision(), before);
    Localization::SetCurrentLanguage("German");
    EXPECT_GT(Localization::Revision(), before);
}

} // namespace
} // namespace tessmoor
