/*
 * Checks typed preference values held in memory and, through a temporary folder, in a JSON file.
 * The file tests write with one store, save, and open another on the same folder, so what they
 * read back has passed through the file. Further tests put damaged, partly usable or leftover
 * files in place before opening, and check what is kept, logged or removed. The last one covers
 * the choice of the default data folder from the environment.
 */
#include "platform/PreferenceStore.h"

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// Gives each test a folder of its own. Stores are locals of the test bodies, so the folder
// outlives them.
class PreferenceStoreTest : public ::testing::Test {
protected:
    // The log is shared by the whole process: without clearing it, Log::Contains could find a
    // message from an earlier test.
    PreferenceStoreTest() { Log::Clear(); }
    ~PreferenceStoreTest() override { Log::Clear(); }

    // Returns null after recording the failure. EXPECT is used because ASSERT can only stand in a
    // function that returns void.
    std::unique_ptr<FilePreferenceStore> Open() {
        auto store = FilePreferenceStore::Open(folder.Path());
        EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error());
        return store.ok() ? std::move(store).value() : nullptr;
    }

    bool HasNameStartingWith(const std::string& prefix) const {
        const auto names = folder.Names();
        // rfind with position 0 tries the start of the name only, so a match means a prefix and
        // not a later occurrence.
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
    }

    TempFolder folder;
};

TEST_F(PreferenceStoreTest, TypedValuesFallBackWhenAbsentOrOfAnotherType) {
    MemoryPreferenceStore store;
    EXPECT_EQ(store.GetString("gameMode"), "");
    EXPECT_FALSE(store.GetBool("setup"));
    EXPECT_EQ(store.GetFloat("soundVolume"), 0.0f);
    store.SetBool("setup", true);
    store.SetFloat("soundVolume", 0.5f);
    store.SetString("gameMode", "weekly");
    EXPECT_TRUE(store.GetBool("setup"));
    EXPECT_EQ(store.GetFloat("soundVolume"), 0.5f);
    EXPECT_EQ(store.GetString("gameMode"), "weekly");
    // A key read as another type than it holds gives the caller's fallback.
    EXPECT_EQ(store.GetString("setup", "none"), "none");
    // The fallback differs from the default 0, which shows that the caller's value is the one
    // given back.
    EXPECT_EQ(store.GetFloat("gameMode", -1.0f), -1.0f);
    EXPECT_TRUE(store.GetBool("soundVolume", true));
    // Setting a key again replaces its type along with its value, so the bool read below gives its
    // default false.
    store.SetString("setup", "now text");
    EXPECT_EQ(store.GetString("setup"), "now text");
    EXPECT_FALSE(store.GetBool("setup"));
}

TEST_F(PreferenceStoreTest, SavedValuesComeBackExactlyAfterReopening) {
    const std::string nested = R"({"highscoresData":"{\"highscoreList\":[]}","x":"\u00e9\u6f22"})";
    {
        auto store = Open();
        store->SetString("persistenData", nested);
        store->SetString("empty", "");
        store->SetString("language", "German");
        store->SetBool("energySave", true);
        store->SetFloat("musicVolume", 0.1f);
        store->SetFloat("soundVolume", 1e-7f);
        ASSERT_TRUE(store->Save().ok());
        // A value set after the save is not in the file.
        store->SetString("language", "English");
    }
    // The first store is gone by now. The language is still German, so destroying a store does not
    // save what was set after the last Save.
    auto again = Open();
    EXPECT_EQ(again->GetString("persistenData"), nested);
    // GetString gives "" for an absent key too; only HasKey shows that the empty value was stored.
    EXPECT_TRUE(again->HasKey("empty"));
    EXPECT_EQ(again->GetString("language"), "German");
    EXPECT_TRUE(again->GetBool("energySave"));
    EXPECT_EQ(again->GetFloat("musicVolume"), 0.1f);
    EXPECT_EQ(again->GetFloat("soundVolume"), 1e-7f);
    // The exact list also shows that saving left no temporary file behind.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"preferences.json"});
    EXPECT_NE(folder.Read("preferences.json").find("\"musicVolume\":0.1"), std::string::npos);
}

TEST_F(PreferenceStoreTest, AGivenQuotedFormIsWrittenOnlyUntilTheValueChanges) {
    const std::string first = R"({"a":"say \"hi\""})";
    std::string quoted;
    // Makes the form the file would hold, so that the store can be handed it along with the value.
    AppendEscaped(quoted, first);
    {
        auto store = Open();
        store->SetString("persistenData", first, quoted);
        ASSERT_TRUE(store->Save().ok());
    }
    EXPECT_EQ(Open()->GetString("persistenData"), first);
    // A later value of any kind, or none, replaces the given form.
    {
        auto store = Open();
        store->SetString("persistenData", first, quoted);
        store->SetString("persistenData", "second");
        // The given form includes its quotes. If it outlived the SetBool below, the file would
        // hold the text x where true belongs.
        store->SetString("flag", "x", "\"x\"");
        store->SetBool("flag", true);
        store->SetString("gone", "x", "\"x\"");
        store->DeleteKey("gone");
        ASSERT_TRUE(store->Save().ok());
    }
    auto again = Open();
    EXPECT_EQ(again->GetString("persistenData"), "second");
    EXPECT_TRUE(again->GetBool("flag"));
    EXPECT_FALSE(again->HasKey("gone"));
}

TEST_F(PreferenceStoreTest, AValueMadeLaterIsMadeOnceAtItsFirstReadAndNeverWhenReplacedFirst) {
    MemoryPreferenceStore store;
    int made = 0;
    // Each maker copies its text, since the parameter is gone once the outer lambda returns, but
    // counts in the one shared variable.
    const auto maker = [&made](std::string text) {
        return [&made, text] {
            ++made;
            return text;
        };
    };
    store.SetStringLater("read", maker("first"));
    store.SetStringLater("replaced", maker("never"));
    store.SetStringLater("deleted", maker("never"));
    store.SetStringLater("typed", maker("never"));
    EXPECT_TRUE(store.HasKey("read"));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(store.GetString("read"), "first");
    EXPECT_EQ(store.GetString("read"), "first");
    EXPECT_EQ(made, 1);
    store.SetString("replaced", "now");
    store.DeleteKey("deleted");
    // A value to be made is a string: typed reads give their fallback and make nothing.
    EXPECT_TRUE(store.GetBool("typed", true));
    EXPECT_EQ(store.GetFloat("typed", 2.5f), 2.5f);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(store.GetString("replaced"), "now");
    EXPECT_FALSE(store.HasKey("deleted"));
    store.SetBool("typed", true);
    // Left are read, replaced and typed. Only the first was ever made, so the count stays 1.
    EXPECT_EQ(store.Values().size(), 3u);
    EXPECT_EQ(made, 1);

    // A file store makes the value when it writes the file.
    const std::string nested = R"({"a":"say \"hi\""})";
    {
        auto file = Open();
        file->SetStringLater("persistenData", maker(nested));
        ASSERT_TRUE(file->Save().ok());
        // One more than before: Save had to run the maker to have something to write.
        EXPECT_EQ(made, 2);
    }
    EXPECT_EQ(Open()->GetString("persistenData"), nested);
}

struct UnreadableCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    // Made when the case runs: every test process registers the cases, and the oversized
    // one is tens of megabytes.
    std::string (*bytes)();
};

// A suite of its own, so that only the tests written for it run once per case, while Open and the
// folder are still at hand.
class UnreadableStoreTest : public PreferenceStoreTest,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableStoreTest, IsMovedAsideLoggedAndTheStoreStartsEmpty) {
    const std::string bytes = GetParam().bytes();
    // Must be written before Open, which is what reads the file and moves it aside.
    folder.Write("preferences.json", bytes);
    auto store = Open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Values().empty());
    EXPECT_TRUE(Log::Contains("cannot be read"));
    EXPECT_FALSE(HasNameStartingWith("preferences.json.tmp"));
    // The unreadable content is kept, byte for byte, under another name.
    const auto names = folder.Names();
    // A single name means the file was moved, not copied: preferences.json no longer exists until
    // the next Save.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind("preferences.json.unreadable-", 0), 0u);
    EXPECT_EQ(folder.Read(names[0]), bytes);
    // Saving makes a readable store again and leaves the aside copy alone.
    store->SetBool("setup", true);
    ASSERT_TRUE(store->Save().ok());
    EXPECT_TRUE(Open()->GetBool("setup"));
    EXPECT_EQ(folder.Names().size(), 2u);
}

// Not every case is broken JSON: NotAnObject, TooDeep and Oversized are well formed and are
// refused for their shape, nesting or size. Binary passes its length because it begins with a zero
// byte, which would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Damaged, UnreadableStoreTest,
    ::testing::Values(UnreadableCase{"Truncated", [] { return std::string(R"({"setup":true,"language":"Engl)"); }},
                      UnreadableCase{"NotAnObject", [] { return std::string(R"(["setup",true])"); }},
                      UnreadableCase{"Empty", [] { return std::string(); }},
                      UnreadableCase{"Binary", [] { return std::string("\x00\xff\x13{", 4); }},
                      UnreadableCase{"TooDeep", [] { return std::string(R"({"a":{"b":{"c":{"d":{"e":1}}}}})"); }},
                      UnreadableCase{"Oversized",
                                     [] {
                                         // The text alone fills the limit, and the 8 characters
                                         // around it push the file over.
                                         return "{\"k\":\"" + std::string(FilePreferenceStore::kMaxFileBytes, 'x') +
                                                "\"}";
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, MembersOfNoKnownTypeAreSkippedAndTheFileIsCopiedAside) {
    const std::string content = R"({"setup":true,"weird":[1,2],"language":"German","gone":null})";
    folder.Write("preferences.json", content);
    auto store = Open();
    EXPECT_TRUE(store->GetBool("setup"));
    EXPECT_EQ(store->GetString("language"), "German");
    EXPECT_FALSE(store->HasKey("weird"));
    // The log lists the skipped names in alphabetical order, not in file order, where weird comes
    // first.
    EXPECT_TRUE(Log::Contains("(gone, weird)"));
    ASSERT_TRUE(HasNameStartingWith("preferences.json.partly-unreadable-"));
    for (const std::string& name : folder.Names()) {
        if (name != "preferences.json") {
            // The copy holds the whole original, skipped members included, so a later Save does
            // not lose them.
            EXPECT_EQ(folder.Read(name), content);
        }
    }
}

TEST_F(PreferenceStoreTest, LeftoverTemporaryFilesOfACutOffSaveAreRemoved) {
    folder.Write("preferences.json", R"({"setup":true})");
    // Cut off in the middle of a value: the complete file beside it must be the one that counts.
    folder.Write("preferences.json.tmp-4242", R"({"setup":fal)");
    auto store = Open();
    EXPECT_TRUE(store->GetBool("setup"));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"preferences.json"});
}

TEST_F(PreferenceStoreTest, AFolderThatCannotBeUsedIsAnError) {
    folder.Write("plain-file", "x");
    // A plain file stands where a folder is needed. The error has to name the path.
    const auto store = FilePreferenceStore::Open(folder.File("plain-file"));
    ASSERT_FALSE(store.ok());
    EXPECT_NE(store.error().find("plain-file"), std::string::npos);
    // The parent folder does not exist, and writing reports that instead of creating it.
    const Result<void> written = WriteFileAtomically(folder.File("missing/preferences.json"), "{}");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("missing"), std::string::npos);
}

TEST(DefaultDataFolderTest, FollowsXdgDataHomeOnlyWhenItIsAbsolute) {
    // Copied into strings at once, because a later setenv may invalidate what getenv returned.
    // Afterwards the pointers serve only to tell an unset variable from an empty one.
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(DefaultDataFolder().value(), "/data/xdg/tessmoor");
    setenv("XDG_DATA_HOME", "relative/xdg", 1);
    EXPECT_EQ(DefaultDataFolder().value(), "/home/player/.local/share/tessmoor");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataFolder().value(), "/home/player/.local/share/tessmoor");
    // XDG_DATA_HOME is already unset here, so nothing is left to build a path from.
    unsetenv("HOME");
    EXPECT_FALSE(DefaultDataFolder().ok());
    // The environment belongs to the process, so later tests would see the changes. A variable
    // that was unset is unset again, not set to empty.
    oldXdg ? (void)setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : (void)unsetenv("XDG_DATA_HOME");
    oldHome ? (void)setenv("HOME", savedHome.c_str(), 1) : (void)unsetenv("HOME");
}

} // namespace
} // namespace tessmoor
