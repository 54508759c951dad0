/*
 * Checks how term files become each language's texts and how a lookup falls back, first on the
 * game's own assets and then on small folders written for one test. The loaded texts, the current
 * language and the asset root are static state shared by the tests. The fixture therefore loads
 * the real assets before each test and goes back to English after it. Tests that point the root
 * elsewhere put it back themselves. A failed load has to name the file at fault and leave the
 * earlier texts in use.
 */
#include "platform/Localization.h"

#include "core/GameTypes.h"
#include "platform/Assets.h"
#include "support/TempFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// A language file of the given terms, written as "\"term\": \"text\", ...".
std::string LanguageFile(const char* language, const std::string& terms) {
    // The terms go in as they are, so the caller writes their quotes and commas; an empty string
    // gives an empty "terms" object.
    return std::string("{\"language\": \"") + language + "\", \"terms\": {" + terms + "}}";
}

class LocalizationTest : public ::testing::Test {
protected:
    // Loading anew for each test replaces the texts that a test with its own folder left behind. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        const Result<bool> loaded = Localization::Load();
        ASSERT_TRUE(loaded.ok()) << loaded.error();
    }
    // The chosen language outlives a test, and several tests end in German.
    void TearDown() override { Localization::SetCurrentLanguage("English"); }
};

TEST_F(LocalizationTest, EveryAbilityHasItsOwnTextInBothLanguages) {
    for (const char* language : Localization::kLanguages) {
        const auto* terms = Localization::Terms(language);
        ASSERT_NE(terms, nullptr) << language;
        for (std::string_view ability : EnumTraits<CardAblilty>::names) {
            const auto it = terms->find(std::string(ability));
            ASSERT_NE(it, terms->end()) << language << " lacks " << ability;
            EXPECT_FALSE(it->second.empty()) << language << " " << ability;
            // A lookup without a text shows the term itself, so a text equal to the ability's name
            // would look just like a missing one.
            EXPECT_NE(it->second, ability) << language << " " << ability;
        }
    }
    // Both languages know the same terms, so a gap in one shows up here.
    const auto* en = Localization::Terms("English");
    const auto* de = Localization::Terms("German");
    // Equal sizes and every English term found in German together mean that the two sets of terms
    // are the same; the loop alone would miss a term that only German has.
    ASSERT_EQ(en->size(), de->size());
    for (const auto& [term, text] : *en)
        EXPECT_TRUE(de->count(term)) << "German lacks " << term;
}

TEST_F(LocalizationTest, AbilityTextsCarryTheGamesNumbersNotTheNames) {
    // Where a member's name and the rule differ, the text says what the rule does.
    struct Case {
        // The name is the key and stays as it is, while the number is what the text must contain:
        // Gain3ForEachWoodCreatureInDraft has to show 5, not the 3 of its name.
        const char* ability;
        const char* number;
    } cases[] = {
        {"Gain3ForEachWoodCreatureInDraft", "5"}, {"LockedCardsGain3", "7"},
        {"Gain2ForEachInactiveOutGem", "1"},      {"Gain2ForEachCreatureNotAdjacentToOther", "1"},
        {"Gain1ForEachCardMissingInDeck", "11"},  {"ReduceMaxEnergyOfPowerCrystals", "5"},
        {"AddRandomCardFromDraft", "10"},         {"CantLockOrRefreshNextTurn", "5"},
    };
    for (const char* language : Localization::kLanguages) {
        // Get reads the current language, so the switch has to come before the lookups.
        ASSERT_TRUE(Localization::SetCurrentLanguage(language));
        for (const Case& c : cases)
            EXPECT_NE(Localization::Get(c.ability).find(c.number), std::string::npos)
                << language << " " << c.ability << ": " << Localization::Get(c.ability);
    }
    // The refresh count goes where the text has its "#".
    EXPECT_NE(Localization::Get("Gain1ForEachRefreshThisGame").find('#'), std::string::npos);
}

TEST_F(LocalizationTest, LanguageSwitchesAndUnknownsAreHarmless) {
    ASSERT_TRUE(Localization::SetCurrentLanguage("German"));
    EXPECT_EQ(Localization::Get("button.German"), "Deutsch");
    EXPECT_EQ(Localization::Get("game.score"), "Punkte");
    // A refused switch returns false and changes nothing, so German stays current.
    EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
    EXPECT_EQ(Localization::CurrentLanguage(), "German");
    // A term without a text shows the term.
    EXPECT_EQ(Localization::Get("no.such.term"), "no.such.term");
    EXPECT_FALSE(Localization::Has("no.such.term"));
    // The locale's start picks the language, "de" for German; an empty locale gives English.
    EXPECT_EQ(Localization::LanguageForLocale("de_DE.UTF-8"), "German");
    EXPECT_EQ(Localization::LanguageForLocale("en_GB.UTF-8"), "English");
    EXPECT_EQ(Localization::LanguageForLocale(""), "English");
}

TEST_F(LocalizationTest, BrokenFilesAreRejectedWithTheirFault) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"{\"terms\": {", "not valid JSON"},
        {"[1, 2]", "missing member \"terms\""},
        {"{\"language\": \"English\"}", "missing member \"terms\""},
        {"{\"terms\": [\"a\"]}", "\"terms\" is not an object"},
        {"{\"terms\": {\"button.ok\": 5}}", "term \"button.ok\" is not a string"},
    };
    for (const Case& c : cases) {
        // Parse gets the text itself, so the path names no real file here; it is there to be named
        // in the error.
        const auto parsed = Localization::Parse(c.json, "x/English.json");
        ASSERT_FALSE(parsed.ok()) << c.json;
        EXPECT_NE(parsed.error().find("x/English.json"), std::string::npos) << parsed.error();
        EXPECT_NE(parsed.error().find(c.message), std::string::npos) << parsed.error();
    }
    // A failed load leaves the texts that were loaded.
    Assets::SetRoot("/nonexistent");
    // The root goes back before the assertions, since a failed ASSERT leaves the test at once and
    // would skip the reset.
    const Result<bool> missing = Localization::Load();
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("English.json"), std::string::npos) << missing.error();
    EXPECT_EQ(Localization::Get("button.play"), "Play");
}

TEST_F(LocalizationTest, FeatureFoldersAddTheirTermsAndATermGivenTwiceIsAnError) {
    TempFolder root;
    std::filesystem::create_directories(root.File("i18n/menu"));
    const auto file = LanguageFile;
    root.Write("i18n/English.json", file("English", "\"game.score\": \"Score\""));
    root.Write("i18n/German.json", file("German", "\"game.score\": \"Punkte\""));
    // The folder's terms join those of the files above it in one table for each language, so
    // German ends up with both "game.score" and "button.play".
    root.Write("i18n/menu/English.json", file("English", "\"button.play\": \"Play\""));
    root.Write("i18n/menu/German.json", file("German", "\"button.play\": \"Spielen\""));
    // A folder without this language's file adds nothing to it.
    std::filesystem::create_directories(root.File("i18n/empty"));
    Assets::SetRoot(root.Path());
    const Result<bool> loaded = Localization::Load();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_TRUE(Localization::SetCurrentLanguage("German"));
    EXPECT_EQ(Localization::Get("button.play"), "Spielen");
    EXPECT_EQ(Localization::Get("game.score"), "Punkte");

    // Now both German files give "game.score". Neither wins: the load fails, and the error names
    // the term and both files, so that either one can be corrected.
    root.Write("i18n/menu/German.json", file("German", "\"game.score\": \"Stand\""));
    const Result<bool> twice = Localization::Load();
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    ASSERT_FALSE(twice.ok());
    EXPECT_NE(twice.error().find("game.score"), std::string::npos) << twice.error();
    EXPECT_NE(twice.error().find("i18n/menu/German.json"), std::string::npos) << twice.error();
    EXPECT_NE(twice.error().find("i18n/German.json"), std::string::npos) << twice.error();
    // The texts loaded before stay.
    EXPECT_EQ(Localization::Get("button.play"), "Spielen");
}

TEST_F(LocalizationTest, LoadingAgainSeesEveryChangedByteAndUndoesReplacedTerms) {
    TempFolder root;
    std::filesystem::create_directories(root.File("i18n"));
    auto file = [](const char* language, const char* score) {
        return LanguageFile(language, std::string("\"game.score\": \"") + score + "\"");
    };
    root.Write("i18n/English.json", file("English", "Score"));
    root.Write("i18n/German.json", file("German", "Punkte"));
    Assets::SetRoot(root.Path());
    struct Step {
        const char* german; // the file's text of the term, or null to leave the file
        bool replaceTerms;  // the texts replaced in between, as tests do
        const char* expected;
    };
    // The first two steps load unchanged files. The third and fifth change the German text, once
    // to a longer and once to a shorter one. In the fourth the file still says "Punkte!" but the
    // table in memory says "replaced", so a load that only compared files with the last ones read
    // would leave the wrong text.
    const Step steps[] = {{nullptr, false, "Punkte"}, {nullptr, false, "Punkte"}, {"Punkte!", false, "Punkte!"},
                          {nullptr, true, "Punkte!"}, {"Stand", false, "Stand"},   {nullptr, false, "Stand"}};
    for (const Step& step : steps) {
        if (step.german)
            root.Write("i18n/German.json", file("German", step.german));
        if (step.replaceTerms)
            Localization::SetTerms("German", {{"game.score", "replaced"}});
        // Read after SetTerms, so that the rise can only come from the load. It is expected even
        // when no file has changed.
        const std::uint64_t before = Localization::Revision();
        const Result<bool> loaded = Localization::Load();
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_GT(Localization::Revision(), before);
        ASSERT_TRUE(Localization::SetCurrentLanguage("German"));
        EXPECT_EQ(Localization::Get("game.score"), step.expected);
        // The English file is never rewritten, so its text has to stay "Score" through each step.
        ASSERT_TRUE(Localization::SetCurrentLanguage("English"));
        EXPECT_EQ(Localization::Get("game.score"), "Score");
    }
    // A file that cannot be read fails the load however often the same files loaded before.
    std::filesystem::remove(root.File("i18n/German.json"));
    // The English file is still there and the same files have just loaded, so only a load that
    // looks for the German file again can fail here.
    const Result<bool> missing = Localization::Load();
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("German.json"), std::string::npos) << missing.error();
}

} // namespace
} // namespace tessmoor
