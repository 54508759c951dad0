/*
 * Checks how the player's data survives being saved and loaded, from the manager down to the text
 * formats. The records for highscores, general data and weekly challenge are each written as JSON
 * text, and those texts become strings inside an envelope stored under one preference key. The
 * fixture's tests change records in memory, save, and then load or read the store to see what
 * arrived; the plain tests call the read and write functions directly. The last tests let a task
 * manager work on the active task inside the general data, partly with a clock they move by hand.
 * Store, log and clock override are process-wide, so the fixture resets them around its tests.
 */
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "persist/TaskManager.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/PreferenceStore.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace tessmoor {
namespace {

// Gives a test an engine and a manager that has loaded nothing yet. Tests call Load themselves,
// because some first install a file store or put prepared text under the key.
class PersistentDataTest : public ::testing::Test {
protected:
    PersistentDataTest() {
        Preferences::Use(nullptr);
        Log::Clear();
        // Several tests look for messages with Log::Contains, so logging has to be on before the
        // first Load; the destructor turns it off again.
        Log::SetEnabled(true);
        manager = &engine.scenes().PersistentRoot().CreateChild("Data").AddComponent<PersistentDataManager>();
    }
    // The clock overrides in the task tests capture a local variable by reference, and that
    // variable is gone once the test body returns. The override is removed here, before the engine
    // member is destroyed and before a later test can ask for the time.
    ~PersistentDataTest() override {
        Preferences::Use(nullptr);
        PlayerClock::Override(nullptr);
        Log::SetEnabled(false);
        Log::Clear();
    }
    // A second run of the app on the same store.
    PersistentDataManager& Reload() {
        // The same component loads again instead of a new one being made, so pointers to it stay
        // good. Changes that were not saved are replaced by what the store holds.
        manager->Load();
        return *manager;
    }

    Engine engine{ClockMode::Virtual};
    // Points at a component on a node of the engine above, so it is good only as long as the
    // engine lives.
    PersistentDataManager* manager = nullptr;
};

TEST_F(PersistentDataTest, TheFirstStartStoresTheDefaultsAndKeepsItsScoresAtTheSecond) {
    manager->Load();
    EXPECT_TRUE(manager->isInit);
    // No Save was called, so text under the key shows that Load itself stored the defaults.
    const std::string stored = Preferences::Get().GetString(prefs::persistenData);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(manager->generalSaveData.userELO, 1500);
    EXPECT_EQ(manager->generalSaveData.userBestELO, 1500);
    EXPECT_FALSE(manager->generalSaveData.currentActiveTask.has_value());
    // The general record is a string inside the envelope, so its quotes carry a backslash there:
    // "userSecret":"" appears as \"userSecret\":\"\".
    EXPECT_NE(stored.find(R"(\"userSecret\":\"\")"), std::string::npos);
    // Nothing saves between this call and the reload below, so AddHighscore has to reach the store
    // by itself.
    manager->AddHighscore(90, GameMode::normal);
    // New data starts with the one-time reset done, so the first run's scores survive the second.
    EXPECT_EQ(Reload().highscores.highscoreList.size(), 1u);
}

TEST_F(PersistentDataTest, OldDataHasItsScoresResetOnceWhenTheFlagIsNotSet) {
    GeneralSaveData general;
    general.highscoreSynchData.push_back({"Normal", "77"});
    Highscores scores;
    scores.highscoreList.push_back({GameMode::normal, 77});
    // The text goes into the store past the manager, so that its first Load meets data it did not
    // write, with the reset flag left as a new record has it.
    Preferences::Get().SetString(
        prefs::persistenData,
        WritePersistentData({WriteHighscores(scores), WriteGeneralSaveData(general), ""}));
    manager->Load();
    EXPECT_TRUE(manager->highscores.highscoreList.empty());
    EXPECT_TRUE(manager->generalSaveData.highscoreSynchData.empty());
    EXPECT_TRUE(manager->generalSaveData.hasResetHighscore);
    manager->AddHighscore(12, GameMode::chaos);
    // A count of 1 shows two things: the old score 77 did not come back, and the second load did
    // not reset again. For that the flag must have reached the store together with the new score.
    EXPECT_EQ(Reload().highscores.highscoreList.size(), 1u);
}

TEST_F(PersistentDataTest, AModeKeepsItsSixNewestScoresAndOtherModesKeepTheirOrder) {
    manager->Load();
    manager->AddHighscore(1, GameMode::weekly);
    // Seven scores go in, one more than a mode keeps, so the oldest, 10, has to drop out.
    for (int score = 10; score <= 70; score += 10)
        manager->AddHighscore(score, GameMode::normal);
    manager->AddHighscore(2, GameMode::weekly);
    std::vector<std::pair<GameMode, int>> list;
    for (const HighscoreData& e : Reload().highscores.highscoreList)
        list.push_back({e.gameMode, e.score});
    // Within a mode the newest score stands first, but the list as a whole is not ordered by time:
    // weekly 2 is added last and still stands behind the normal scores, directly before weekly 1.
    const std::vector<std::pair<GameMode, int>> expected{
        {GameMode::normal, 70}, {GameMode::normal, 60}, {GameMode::normal, 50}, {GameMode::normal, 40},
        {GameMode::normal, 30}, {GameMode::normal, 20}, {GameMode::weekly, 2},  {GameMode::weekly, 1}};
    EXPECT_EQ(list, expected);
    manager->ResetScoresForGameMode(GameMode::normal);
    // Of the eight entries the six normal ones go and the two weekly ones stay.
    EXPECT_EQ(manager->highscores.highscoreList.size(), 2u);
}

TEST_F(PersistentDataTest, TheSavedGameComesBackThroughThreeLevelsOfQuotingAndPythonReadsIt) {
    manager->Load();
    const std::string game =
        R"({"score":5,"deck":[{"cardName":"FireCreature1","abilityDesc":"say \"hi\"\\ \u00e9"}]})";
    manager->generalSaveData.gameState = game;
    manager->generalSaveData.userName = "Zoë \"Z\"";
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(Reload().generalSaveData.gameState, game);

    TempFolder folder;
    folder.Write("envelope.json", Preferences::Get().GetString(prefs::persistenData));
    folder.Write("game.json", game);
    const std::string script = folder.File("check.py");
    // Python serves as a second, independent JSON reader. The stream is a temporary, so the script
    // is flushed and closed at the end of this statement, before the command runs. The doubled
    // backslash in the name leaves the decoding of the escape to Python, which keeps the script
    // plain ASCII.
    std::ofstream(script)
        << "import json, sys\n"
           "env = json.load(open(sys.argv[1], encoding='utf-8'))\n"
           "assert list(env) == ['highscoresData', 'generalSaveDataData', 'weeklyChallengelDataData']\n"
           "general = json.loads(env['generalSaveDataData'])\n"
           "assert general['userELO'] == 1500 and general['userSecret'] == ''\n"
           "assert general['userName'] == 'Zo\\u00eb \"Z\"'\n"
           "assert general['gameState'] == open(sys.argv[2], encoding='utf-8').read()\n"
           "assert json.loads(general['gameState'])['score'] == 5\n"
           "weekly = json.loads(env['weeklyChallengelDataData'])\n"
           "assert weekly['currentMonday'] == '0001-01-01T00:00:00' and weekly['gameState'] is None\n"
           "json.loads(env['highscoresData'])\n";
    const std::string command =
        "python3 " + script + " " + folder.File("envelope.json") + " " + folder.File("game.json");
    // A failed assert or a text that does not parse ends Python with a non-zero status, so 0 means
    // that every check in the script passed.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(PersistentDataTest, TheStoreFileHoldsTheEnvelopeAsOneJsonStringOfTheRecordsWrittenAsStrings) {
    TempFolder folder;
    auto opened = FilePreferenceStore::Open(folder.Path());
    ASSERT_TRUE(opened.ok());
    // Taken before the ownership passes to Preferences. The store object itself stays where it is,
    // so the reference holds until another store is put in use.
    FilePreferenceStore& store = *opened.value();
    Preferences::Use(std::move(opened).value());
    manager->Load();
    // Each save is checked against the file built from the records by the JSON library: the
    // record texts inside the envelope's strings, the envelope inside the file's.
    const auto expectFile = [&](const char* what) {
        // The ordered variant keeps the members in the order they are inserted here, which has to
        // be the order in the file, because the comparison is of whole texts. The plain json type
        // would sort them by name.
        nlohmann::ordered_json envelope;
        envelope["highscoresData"] = WriteHighscores(manager->highscores);
        envelope["generalSaveDataData"] = WriteGeneralSaveData(manager->generalSaveData);
        envelope["weeklyChallengelDataData"] = WriteWeeklyChallengeData(manager->weeklyChallengeData);
        nlohmann::json file;
        file[prefs::persistenData] = envelope.dump();
        EXPECT_EQ(store.Serialise(), file.dump()) << what;
    };
    expectFile("no saved game");
    // Left open at the end, so that the two games saved below differ in a single digit, 5 or 6. A
    // save that took the game's text from the previous save would show up as a difference in the
    // file.
    std::string game = R"({"deck":[{"abilityDesc":"say \"hi\"\\ \u00e9 \n"}],"score":)";
    manager->generalSaveData.gameState = game + "5}";
    manager->generalSaveData.userName = "Zo\xc3\xab \"Z\"";
    ASSERT_TRUE(manager->Save());
    expectFile("a saved game");
    manager->generalSaveData.gameState = game + "6}";
    ASSERT_TRUE(manager->Save());
    expectFile("the saved game changed");
    manager->generalSaveData.totalGamesPlayed = 3;
    ASSERT_TRUE(manager->Save());
    expectFile("another member changed");
    // An optional that holds an empty text is another state than one that holds nothing, which is
    // the next step. Both follow a save with a long game, so no remains of that may stay in the
    // file.
    manager->generalSaveData.gameState = std::string();
    ASSERT_TRUE(manager->Save());
    expectFile("the saved game emptied");
    manager->generalSaveData.gameState.reset();
    ASSERT_TRUE(manager->Save());
    expectFile("no saved game again");
}

TEST_F(PersistentDataTest, EverySaveWritesTheWeeklyPoolsAsTheyStandAlsoWhenACardChangesInPlace) {
    TempFolder folder;
    // Opens the folder afresh, so that the next read comes from the file and not from what the
    // previous store object had in memory.
    const auto reopen = [&] {
        auto store = FilePreferenceStore::Open(folder.Path());
        ASSERT_TRUE(store.ok());
        Preferences::Use(std::move(store).value());
    };
    reopen();
    manager->Load();
    CardData card;
    card.cardName = CardName::WaterCreature3;
    card.cardValue = 4;
    manager->weeklyChallengeData.wasGenerated = true;
    // The second pool is empty on purpose: it has to come back as an empty pool, which the size of
    // 2 checks below.
    manager->weeklyChallengeData.cardPools = std::vector<CardList>{{Clone(card)}, {}};
    ASSERT_TRUE(manager->Save());
    // The game changes a record of the pools in place, then the game state; both are saved.
    manager->weeklyChallengeData.cardPools->at(0).at(0)->cardValue = 9;
    manager->generalSaveData.gameState = R"({"score":"\"7\""})";
    // Nobody tells the manager about the changed card. The pools have the same sizes and hold the
    // same pointers as at the last save; only the value behind one pointer went from 4 to 9. A
    // save that judged by the lists alone would write the old card.
    ASSERT_TRUE(manager->Save());
    const std::string envelope = Preferences::Get().GetString(prefs::persistenData);
    reopen();
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), envelope) << "the file holds the envelope";
    Reload();
    ASSERT_TRUE(manager->weeklyChallengeData.cardPools.has_value());
    ASSERT_EQ(manager->weeklyChallengeData.cardPools->size(), 2u);
    EXPECT_EQ(manager->weeklyChallengeData.cardPools->at(0).at(0)->cardValue, 9);
    EXPECT_EQ(manager->generalSaveData.gameState, R"({"score":"\"7\""})");
    // No pools at all must also survive the file, and must not turn into an empty list.
    manager->weeklyChallengeData.cardPools.reset();
    ASSERT_TRUE(manager->Save());
    reopen();
    Reload();
    EXPECT_FALSE(manager->weeklyChallengeData.cardPools.has_value());
}

TEST_F(PersistentDataTest, ASaveAfterALoadWritesTheWeekItReadAlsoWhenAnotherWasWrittenLast) {
    // Two calls with the same value give separate records with the same text, so the weeks can be
    // compared by what is written for them.
    const auto week = [](int value) {
        CardData card;
        card.cardName = CardName::FireCreature2;
        card.cardValue = value;
        WeeklyChallengeData w;
        w.wasGenerated = true;
        w.cardPools = std::vector<CardList>{{Clone(card)}};
        return w;
    };
    manager->Load();
    manager->weeklyChallengeData = week(3);
    ASSERT_TRUE(manager->Save());
    const std::string three = Preferences::Get().GetString(prefs::persistenData);
    // Another week put into the store by someone else, then read.
    Preferences::Get().SetString(prefs::persistenData,
                                 WritePersistentData({"", WriteGeneralSaveData(manager->generalSaveData),
                                                      WriteWeeklyChallengeData(week(5))}));
    Reload();
    // The manager last wrote week 3 but last read week 5. If it reused the text of its own last
    // write, week 3 would replace the one just loaded.
    ASSERT_TRUE(manager->Save());
    std::vector<std::string> faults;
    PersistentData envelope;
    ReadPersistentData(Preferences::Get().GetString(prefs::persistenData), envelope, faults);
    EXPECT_EQ(envelope.weeklyChallengelDataData, WriteWeeklyChallengeData(week(5)));
    // Back to the first week: the same bytes as its first save.
    Preferences::Get().SetString(prefs::persistenData, three);
    Reload();
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), three);
}

TEST_F(PersistentDataTest, ASaveThatChangesNothingStillPutsTheEnvelopeBackWhereOthersWroteOverIt) {
    manager->Load();
    manager->generalSaveData.gameState = R"({"score":3})";
    ASSERT_TRUE(manager->Save());
    const std::string envelope = Preferences::Get().GetString(prefs::persistenData);
    // Saving unchanged records must give the same bytes and still count as a success.
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), envelope);
    Preferences::Get().SetString(prefs::persistenData, "written by someone else");
    // The records are the same as at the last save, but the store's text is not. A save may
    // therefore not be skipped just because no record changed.
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), envelope);
    // A store put in place meanwhile gets the envelope too.
    Preferences::Use(nullptr);
    // The new store has never seen the envelope, so Save has to write to whichever store is in use
    // at the time of the call.
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), envelope);
}

// The in-memory store makes the envelope only when it is read: it must hold the records as
// they stood at the save, byte for byte what a file store gets for them.
TEST_F(PersistentDataTest, AStoreThatWritesNoTextHoldsTheRecordsAsTheyStoodAtTheSave) {
    manager->Load();
    manager->generalSaveData.gameState = R"({"score":"\"3\""})";
    manager->generalSaveData.userName = "Zo\u00eb";
    manager->highscores.highscoreList.push_back({GameMode::normal, 12});
    ASSERT_TRUE(manager->Save());
    // Changed after the save, not saved again.
    manager->generalSaveData.gameState = R"({"score":4})";
    manager->highscores.highscoreList.clear();
    // This is the first read since the save, and the records have changed in between. If the store
    // only pointed at the manager's records, score 4 and an empty highscore list would show up
    // here.
    const std::string envelope = Preferences::Get().GetString(prefs::persistenData);
    // Each level of quoting turns n backslashes before a quote into 2n + 1. The game's plain
    // quotes go from 0 to 1 in the general record and to 3 in the envelope; the already escaped
    // quotes around the 3 go from 1 to 3 to 7.
    EXPECT_NE(envelope.find(R"(\"gameState\":\"{\\\"score\\\":\\\"\\\\\\\"3\\\\\\\"\\\"}\")"), std::string::npos)
        << envelope;
    Reload();
    EXPECT_EQ(manager->generalSaveData.gameState, R"({"score":"\"3\""})");
    EXPECT_EQ(manager->generalSaveData.userName, "Zo\u00eb");
    ASSERT_EQ(manager->highscores.highscoreList.size(), 1u);
    EXPECT_EQ(manager->highscores.highscoreList[0].score, 12);

    TempFolder folder;
    auto store = FilePreferenceStore::Open(folder.Path());
    ASSERT_TRUE(store.ok());
    Preferences::Use(std::move(store).value());
    // The reload brought back the records of the first save, so the file store must receive the
    // same bytes as the in-memory one.
    ASSERT_TRUE(manager->Save());
    EXPECT_EQ(Preferences::Get().GetString(prefs::persistenData), envelope);
}

TEST_F(PersistentDataTest, UnreadableStoredTextIsKeptAsideAndWhatCanBeReadIsUsed) {
    GeneralSaveData general;
    general.hasResetHighscore = true;
    general.totalGamesPlayed = 41;
    general.userID = "player-7";
    // The replacement below needs the default rating to stand in this text without spaces:
    // "userELO":1500 is 14 characters long. If it were not found, replace would throw, since npos
    // lies beyond the end.
    std::string generalText = WriteGeneralSaveData(general);
    // One member of the wrong type: the rest of the record is kept.
    generalText.replace(generalText.find("\"userELO\":1500"), 14, "\"userELO\":\"high\"");
    // The envelope itself is valid; the damage is inside its records: the highscores break off in
    // the middle, while the other two each have one member of the wrong type.
    const std::string envelope =
        WritePersistentData({"{\"highscoreList\":[{\"gameMode\":0,\"score\":", generalText,
                             R"({"wasGenerated":true,"weekdayIndex":[3]})"});
    Preferences::Get().SetString(prefs::persistenData, envelope);
    manager->Load();
    EXPECT_EQ(manager->generalSaveData.totalGamesPlayed, 41);
    EXPECT_EQ(manager->generalSaveData.userID, "player-7");
    // A member that cannot be read keeps its default, here 1500 and below 0 for the weekday, while
    // its neighbours are taken from the text.
    EXPECT_EQ(manager->generalSaveData.userELO, 1500);
    EXPECT_TRUE(manager->weeklyChallengeData.wasGenerated);
    EXPECT_EQ(manager->weeklyChallengeData.weekdayIndex, 0);
    EXPECT_TRUE(Log::Contains("userELO: not a 32-bit integer"));
    EXPECT_TRUE(Log::Contains("weekdayIndex: not a 32-bit integer"));
    const PreferenceStore& store = Preferences::Get();
    // The raw text is kept under a key named after its record, unchanged, so that nothing the
    // player had is lost when the next save writes over the envelope.
    EXPECT_EQ(store.GetString("persistenData.unreadable.highscoresData"),
              "{\"highscoreList\":[{\"gameMode\":0,\"score\":");
    EXPECT_EQ(store.GetString("persistenData.unreadable.generalSaveDataData"), generalText);
    EXPECT_FALSE(store.HasKey("persistenData.unreadable.envelope"));

    // A broken envelope is kept whole, and a second one does not overwrite the first.
    Preferences::Get().SetString(prefs::persistenData, "{\"highscoresData\":\"{}\",");
    Reload();
    // Valid JSON, but an array and not an object, so it is no envelope either. The first key is
    // already taken, and this text gets the suffix .2.
    Preferences::Get().SetString(prefs::persistenData, "[1]");
    Reload();
    EXPECT_EQ(store.GetString("persistenData.unreadable.envelope"), "{\"highscoresData\":\"{}\",");
    EXPECT_EQ(store.GetString("persistenData.unreadable.envelope.2"), "[1]");
    EXPECT_TRUE(Log::Contains("persistenData: the text is not valid JSON"));
}

// Reading the same text again (a boot reads it twice, and game after game the same week)
// gives the same records and faults, in records of their own.
TEST(PersistentRecordsTest, TheSameTextReadAgainGivesTheSameInRecordsOfTheirOwn) {
    CardData card;
    card.cardName = CardName::WaterCreature3;
    card.cardValue = 4;
    WeeklyChallengeData week;
    week.wasGenerated = true;
    week.cardPools = std::vector<CardList>{{Clone(card)}};
    const std::string weekText = WriteWeeklyChallengeData(week);
    std::vector<std::string> faults;
    WeeklyChallengeData first;
    ReadWeeklyChallengeData(weekText, first, faults);
    ASSERT_TRUE(first.cardPools.has_value());
    // Changes both a card and the length of the list. The second read must give one card of value
    // 4 again, which fails if the two reads share either the list or the card behind its pointer.
    first.cardPools->at(0).at(0)->cardValue = 9;
    first.cardPools->at(0).push_back(Clone(card));
    WeeklyChallengeData second;
    ReadWeeklyChallengeData(weekText, second, faults);
    EXPECT_TRUE(faults.empty());
    ASSERT_TRUE(second.cardPools.has_value());
    ASSERT_EQ(second.cardPools->at(0).size(), 1u);
    EXPECT_EQ(second.cardPools->at(0).at(0)->cardValue, 4);

    const std::string broken = R"({"wasGenerated":true,"weekdayIndex":"two"})";
    for (int read = 0; read < 2; ++read) {
        // Emptied for each round, so the count of 1 belongs to this read alone: the second read of
        // the same broken text has to report the fault again.
        faults.clear();
        WeeklyChallengeData w;
        ReadWeeklyChallengeData(broken, w, faults);
        EXPECT_TRUE(w.wasGenerated);
        ASSERT_EQ(faults.size(), 1u) << read;
        EXPECT_EQ(faults[0], "weeklyChallengelDataData.weekdayIndex: not a 32-bit integer");
    }
    GeneralSaveData general;
    general.gameState = "{}";
    const std::string generalText = WriteGeneralSaveData(general);
    GeneralSaveData a, b;
    ReadGeneralSaveData(generalText, a, faults);
    // Appends to the text in place, so a second read that shared its storage would not give "{}".
    a.gameState->append("changed");
    ReadGeneralSaveData(generalText, b, faults);
    EXPECT_EQ(b.gameState, "{}");
}

// The envelope reads the same in every JSON form of it, whether the system wrote it or not.
TEST(PersistentRecordsTest, TheEnvelopeReadsTheSameInEveryFormAndABrokenOneIsAFault) {
    // A JSON string literal, quotes included. Reading the envelope takes off one level of escaping
    // and leaves {"a":"\"1\""}, which is itself JSON.
    const std::string scores = R"("{\"a\":\"\\\"1\\\"\"}")";
    const std::vector<std::string> forms{
        R"({"highscoresData":)" + scores + R"(,"generalSaveDataData":"g\n","weeklyChallengelDataData":"w\u0021"})",
        R"({ "highscoresData" : )" + scores + R"(, "generalSaveDataData":"g\n", "weeklyChallengelDataData":"w!" } )",
        R"({"weeklyChallengelDataData":"w!","generalSaveDataData":"g\n","highscoresData":)" + scores + "}",
        R"({"highscoresData":)" + scores + R"(,"generalSaveDataData":"g\n","weeklyChallengelDataData":"w!","more":1})"};
    for (const std::string& form : forms) {
        PersistentData read;
        std::vector<std::string> faults;
        ReadPersistentData(form, read, faults);
        EXPECT_TRUE(faults.empty()) << form;
        EXPECT_EQ(read.highscoresData, R"({"a":"\"1\""})") << form;
        EXPECT_EQ(read.generalSaveDataData, "g\n") << form;
        EXPECT_EQ(read.weeklyChallengelDataData, "w!") << form;
    }
    PersistentData read;
    std::vector<std::string> faults;
    ReadPersistentData(R"({"highscoresData":"{}","generalSaveDataData":"g","weeklyChallengelDataData":"w"}x)", read,
                       faults);
    EXPECT_EQ(faults, std::vector<std::string>{"persistenData: the text is not valid JSON"});
    // The stray x comes after a complete object, yet nothing of the object is taken: a text that
    // is not valid as a whole fills no record.
    EXPECT_TRUE(read.highscoresData.empty());
    faults.clear();
    // Here the text is valid and only one member has the wrong type, so just that one stays empty
    // with one fault. The escape arrives as the two UTF-8 bytes of the letter.
    ReadPersistentData(R"({"highscoresData":"\u00e9","generalSaveDataData":7,"weeklyChallengelDataData":"w"})", read,
                       faults);
    EXPECT_EQ(read.highscoresData, "\xc3\xa9");
    EXPECT_TRUE(read.generalSaveDataData.empty());
    EXPECT_EQ(read.weeklyChallengelDataData, "w");
    EXPECT_EQ(faults.size(), 1u);
}

TEST(DateTimeTest, StoredTextsReadBackAsTheSameText) {
    // The texts cover a whole-hour and a half-hour offset, no offset at all, and fractions of one
    // and seven digits. Each must come back as it was, without added zeros or a conversion to
    // another zone.
    for (const char* text : {"2026-12-23T07:05:09+01:00", "0001-01-01T00:00:00",
                             "2026-03-29T02:30:00.1234567-05:30", "2026-12-23T07:05:09.5+00:00"})
        EXPECT_EQ(FormatDateTime(ParseDateTime(text).value()), text);
    // Besides the empty text these are a day the month does not have, a blank instead of the T
    // with the seconds left out, an hour beyond 23 and an offset cut short.
    for (const char* bad :
         {"", "2026-02-30T00:00:00", "2026-12-23 07:05", "2026-12-23T25:00:00", "2026-12-23T07:05:09+1"})
        EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
    const auto now = std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(ToTimePoint(LocalDateTimeAt(now)) - now), std::chrono::microseconds(1));
}

TEST_F(PersistentDataTest, TasksNeverRepeatTheirTypeAndKeepTheirTargetsInRange) {
    manager->Load();
    TaskManager& tasks = engine.scenes().PersistentRoot().CreateChild("Tasks").AddComponent<TaskManager>();
    // A fixed seed makes the 300 tasks the same in each run, so a failure can be repeated.
    EngineRandom::SeedForTesting(7);
    std::optional<TaskType> last;
    for (int i = 0; i < 300; ++i) {
        tasks.CreateNextTask();
        const Task& t = *manager->generalSaveData.currentActiveTask;
        // An empty optional is unequal to every task type, so the first task passes without a
        // special case.
        EXPECT_NE(std::optional<TaskType>(t.taskType), last);
        last = t.taskType;
        if (t.taskType == TaskType::ReachGodScore) {
            EXPECT_TRUE(t.taskRequiredAmount >= 1 && t.taskRequiredAmount <= 3);
            // Each condition of this form reads as "if the amount is 3, then the score is at most
            // 15". Many gods go with a low score and a single god with at least 20; an amount of 2
            // has no score limit here.
            EXPECT_TRUE(t.taskRequiredAmount != 3 || t.taskRequiredScore <= 15);
            EXPECT_TRUE(t.taskRequiredAmount != 1 || t.taskRequiredScore >= 20);
        }
        if (t.taskType == TaskType::ReachTotalScore ||
            t.taskType == TaskType::GainScoreFromCrystalCompletion) {
            // These kinds of task use neither a god type nor an amount. The fixed values show that
            // nothing is carried over from the task before.
            EXPECT_EQ(t.godType, KingdomType::Fire);
            EXPECT_EQ(t.taskRequiredAmount, 0);
        }
        if (t.taskType == TaskType::RefreshAmountOfTimes) {
            EXPECT_EQ(t.taskRequiredScore, 0);
        }
    }
    EXPECT_TRUE(Log::Contains("New Task created: "));
}

TEST_F(PersistentDataTest, ATaskIsReplacedSixHoursAfterItWasMadeAndNotBefore) {
    manager->Load();
    TaskManager& tasks = engine.scenes().PersistentRoot().CreateChild("Tasks").AddComponent<TaskManager>();
    auto now = std::chrono::system_clock::now();
    // The lambda reads the local variable at each call, so adding to now moves the player's clock
    // without waiting.
    PlayerClock::Override([&] { return now; });
    tasks.CreateNextTask();
    const Task first = *manager->generalSaveData.currentActiveTask;
    now += std::chrono::hours(5) + std::chrono::minutes(59);
    // Six hours less 5:59 leaves one minute.
    EXPECT_EQ(TaskCountdownText(TaskManager::TimeLeft(first)), "00:01:00");
    tasks.Start(tasks.CoCheckActiveTask());
    engine.RunFrame();
    engine.RunFrame();
    // A replacement made now would carry a date 5:59 later, so an equal date shows that the task
    // was kept.
    EXPECT_EQ(FormatDateTime(manager->generalSaveData.currentActiveTask->taskCreationDate),
              FormatDateTime(first.taskCreationDate));
    now += std::chrono::minutes(1);
    EXPECT_EQ(TaskCountdownText(TaskManager::TimeLeft(first)), "00:00:00");
    tasks.Start(tasks.CoCheckActiveTask());
    engine.RunFrame();
    engine.RunFrame();
    // A new task never has the type of the one before it, so a different type is enough to show
    // the replacement.
    EXPECT_NE(manager->generalSaveData.currentActiveTask->taskType, first.taskType);
}

} // namespace
} // namespace tessmoor

namespace tessmoor {
namespace {

TEST_F(PersistentDataTest, ATaskDatedWhereNoClockReachesIsReplacedLikeAMissingOne) {
    manager->Load();
    TaskManager& tasks = engine.scenes().PersistentRoot().CreateChild("Tasks").AddComponent<TaskManager>();
    const auto now = std::chrono::system_clock::now();
    PlayerClock::Override([&] { return now; });
    // The first ten characters are the date without the time, as in 2026-12-23.
    const std::string today = FormatDateTime(LocalDateTimeAt(now)).substr(0, 10);
    // A task stored without a date reads as 0001-01-01; one dated 9999 would never expire.
    for (const int year : {1, 1600, 9999}) {
        SCOPED_TRACE(year);
        tasks.CreateNextTask();
        Task& stored = *manager->generalSaveData.currentActiveTask;
        stored.taskCreationDate.year = year;
        // Where the system clock counts nanoseconds in 64 bits it reaches about 292 years either
        // side of 1970, so all three years lie outside it. The time left has to be 0 for them,
        // also for 9999, which plain subtraction would put far in the future.
        EXPECT_EQ(TaskManager::TimeLeft(stored).count(), 0);
        tasks.Start(tasks.CoCheckActiveTask());
        engine.RunFrame();
        engine.RunFrame();
        // Read through the manager again, because the check replaces the task; today's date shows
        // that it did.
        EXPECT_EQ(FormatDateTime(manager->generalSaveData.currentActiveTask->taskCreationDate).substr(0, 10), today);
    }
}

} // namespace
} // namespace tessmoor
