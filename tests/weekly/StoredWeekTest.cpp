// The week lives in the player's stored data: generated once from the service's time, kept
// across runs with the chosen day, and never made up without the service's time.
#include "WebServiceFixture.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/PreferenceStore.h"
#include "shell/Scenes.h"

namespace tessmoor {
namespace {

class StoredWeekTest : public WebServiceFixture {
protected:
    StoredWeekTest() { Preferences::Use(nullptr); }
    ~StoredWeekTest() override { Preferences::Use(nullptr); }

    // One run of the app on the store: the player's data and the weekly manager with its first
    // week check, run to its end.
    void StartRun() {
        if (appNode != nullptr) {
            appNode->Destroy();
            engine.RunFrame();
        }
        Log::Clear();
        appNode = &engine.scenes().PersistentRoot().CreateChild("App");
        persistent = &appNode->CreateChild("Data").AddComponent<PersistentDataManager>();
        Node& node = appNode->CreateChild("WeeklyChallengeManager");
        utility = &node.AddComponent<InternetUtility>();
        manager = &node.AddComponent<WeeklyChallengeManager>();
        manager->internetUtility = utility;
        ASSERT_TRUE(engine.RunUntil([&] { return manager->firstCheckDone; }, 2000000));
    }
    // The weekly record as the store holds it.
    WeeklyChallengeData Stored() const {
        std::vector<std::string> faults;
        PersistentData envelope;
        ReadPersistentData(Preferences::Get().GetString(prefs::persistenData), envelope, faults);
        WeeklyChallengeData week;
        ReadWeeklyChallengeData(envelope.weeklyChallengelDataData, week, faults);
        EXPECT_TRUE(faults.empty());
        return week;
    }

    Node* appNode = nullptr;
    PersistentDataManager* persistent = nullptr;
};

TEST_F(StoredWeekTest, TheWeekAndTheChosenDayAreStoredAndKeptAcrossARestart) {
    SetServiceTime(2024, 1, 10, 9);
    StartRun();
    EXPECT_TRUE(manager->isInit);
    WeeklyChallengeData week = Stored();
    EXPECT_TRUE(week.wasGenerated);
    EXPECT_EQ(DateOf(week.currentMonday), (CalendarDate{2024, 1, 8}));
    // The Monday keeps the time of the check that found the week.
    EXPECT_EQ(week.currentMonday.hour, 9);
    ASSERT_TRUE(week.cardPools);
    EXPECT_EQ(week.cardPools->size(), 6u);
    EXPECT_EQ(week.weekdayIndex, 0);

    manager->ChooseDay(3);
    EXPECT_EQ(Stored().weekdayIndex, 3);

    // The next run in the same week generates nothing and keeps the chosen day.
    SetServiceTime(2024, 1, 11);
    StartRun();
    EXPECT_TRUE(manager->isInit);
    EXPECT_EQ(LogCount("Check weekly Challenge..."), 1);
    EXPECT_FALSE(Log::Contains("Weekly Challenge for 2024-01-08"));
    EXPECT_EQ(manager->WeekdayIndex(), 3);
    EXPECT_EQ(manager->CardPools().size(), 6u);
    EXPECT_EQ(Stored().weekdayIndex, 3);

    // The first run of the next week replaces the week, stored at once, with no day chosen.
    SetServiceTime(2024, 1, 15);
    StartRun();
    week = Stored();
    EXPECT_EQ(DateOf(week.currentMonday), (CalendarDate{2024, 1, 15}));
    EXPECT_EQ(week.weekdayIndex, 0);
    EXPECT_EQ(LogCount("Weekly Challenge for 2024-01-15"), 1);
}

TEST_F(StoredWeekTest, WithoutTheServicesTimeTheStoredWeekStaysAsItWasAndClosed) {
    SetServiceTime(2024, 1, 2);
    StartRun();
    manager->ChooseDay(2);

    // A week later the service is gone: nothing is generated, nothing replaced.
    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    StartRun();
    EXPECT_FALSE(manager->isInit);
    EXPECT_EQ(LogCount("internet error"), 1);
    EXPECT_FALSE(Log::Contains("Weekly Challenge for 2024-01-08"));
    const WeeklyChallengeData week = Stored();
    EXPECT_EQ(DateOf(week.currentMonday), (CalendarDate{2024, 1, 1}));
    EXPECT_EQ(week.weekdayIndex, 2);

    // The next return from the background that reaches the service opens the new week.
    InternetUtility::SetBaseAddress(service->Url(""));
    SetServiceTime(2024, 1, 9);
    engine.SetPaused(true);
    engine.SetPaused(false);
    ASSERT_TRUE(engine.RunUntil([&] { return manager->isInit; }, 2000000));
    EXPECT_EQ(DateOf(Stored().currentMonday), (CalendarDate{2024, 1, 8}));
    // The main menu is loaded again, so that it shows the new week.
    ASSERT_TRUE(engine.RunUntil([&] { return Log::Contains("Scene loaded: MainScene"); }, 2000000));
}

// The app's start with a web service that cannot be reached: the game starts, and no week is
// made up from the device's clock.
TEST(StartWithoutService, NormalPlayStartsAndNoWeekIsGenerated) {
    Preferences::Use(nullptr);
    Log::Clear();
    Log::SetEnabled(true);
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    InternetUtility::SetBaseAddress("http://127.0.0.1:1");
    NextGameSettings next;
    next.useWebService = true;
    SetNextGame(next);
    {
        Engine engine;
        RegisterGameScenes(engine.scenes());
        engine.scenes().LoadSceneNow(kSplashScene);
        ASSERT_TRUE(engine.RunUntil([&] { return engine.scenes().ActiveSceneName() != kSplashScene; }, 2000000))
            << (StartupError() ? *StartupError() : std::string());
        EXPECT_EQ(engine.scenes().ActiveSceneName(), kGameScene);
        EXPECT_FALSE(StartupError()) << *StartupError();
        const WeeklyChallengeManager* weekly = WeeklyChallengeManager::Instance();
        ASSERT_NE(weekly, nullptr);
        EXPECT_TRUE(weekly->firstCheckDone);
        EXPECT_FALSE(weekly->isInit);
        EXPECT_FALSE(weekly->weeklyChallengeData().wasGenerated);
        EXPECT_TRUE(weekly->CardPools().empty());
        EXPECT_TRUE(Log::Contains("internet error"));
    }
    SetNextGame({});
    PlayerIdentity::Install(nullptr);
    InternetUtility::SetBaseAddress("http://127.0.0.1:8080");
    Preferences::Use(nullptr);
    Log::SetEnabled(false);
    Log::Clear();
}

} // namespace
} // namespace tessmoor
