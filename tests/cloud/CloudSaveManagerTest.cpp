// The cloud save against a fake service: the progress comparison on connection and after a
// game, the load offer (at most once a run) and the load itself, the settings' save with its
// confirmation, and the cloud record's form.
#include "GamesServiceFixture.h"

#include "persist/PreferenceKeys.h"
#include "platform/PngWriter.h"
#include "shell/LoadManager.h"

namespace tessmoor::test {
namespace {

class CloudSaveManagerTest : public GamesServiceFixture {
protected:
    // The player with `games` finished games, signed in now.
    void Connect(int32_t games) {
        Data().generalSaveData.totalGamesPlayed = games;
        Data().Save();
        service->account = AccountData{1, "ada"};
        cloud->OnPlayerConnected();
        Settle();
    }
};

TEST_F(CloudSaveManagerTest, TheRecordIsCompactJsonWithItsMembersInOrder) {
    CloudSaveState record{"2026-12-24 10:00:00", 25, "1.2", "{\"a\":\"\\u00e9\"}"};
    EXPECT_EQ(record.ToJson(), R"({"date":"2026-12-24 10:00:00","progress":25,"version":"1.2",)"
                               R"("persistenDataJSON":"{\"a\":\"\\u00e9\"}"})");
    const std::optional<CloudSaveState> back = CloudSaveState::FromJson(record.ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->persistenDataJSON, record.persistenDataJSON);
    EXPECT_EQ(back->progress, 25);
    // Members in any order, unknown ones ignored; without a progress there is no record.
    EXPECT_EQ(CloudSaveState::FromJson(R"({"x":1,"progress":3})")->progress, 3);
    EXPECT_FALSE(CloudSaveState::FromJson(R"({"date":"d"})").has_value());
    EXPECT_FALSE(CloudSaveState::FromJson("not json").has_value());
}

TEST_F(CloudSaveManagerTest, OnConnectionTheProgressDecidesBetweenWritingOfferingAndNothing) {
    struct Case {
        int32_t local;
        int64_t cloud; // -1: no saved game yet
        int64_t cloudAfter;
        int alerts;
    };
    const Case cases[] = {
        {4, -1, 4, 0},   // first sign-in: the saved game is made with the local progress
        {12, 5, 12, 0},  // the device is ahead: written
        {10, 25, 25, 1}, // the cloud is ahead: offered, not written
        {7, 7, 7, 0},    // equal: nothing
    };
    for (const Case& c : cases) {
        BootWithService();
        if (c.cloud >= 0)
            PutCloudSave(c.cloud);
        Connect(c.local);
        EXPECT_EQ(CloudProgress(), c.cloudAfter) << c.local << " / " << c.cloud;
        EXPECT_EQ(Alerts(), c.alerts) << c.local << " / " << c.cloud;
        EXPECT_EQ(service->commits, c.cloudAfter == c.cloud ? 0 : 1) << c.local << " / " << c.cloud;
    }
}

TEST_F(CloudSaveManagerTest, TheOfferComesOnceARunAndYesReplacesTheLocalDataAndReloadsTheMenu) {
    BootWithService();
    // The cloud holds a player with 25 games and a best of 777.
    const std::string deviceEnvelope = Store().GetString(prefs::persistenData);
    Data().generalSaveData.totalGamesPlayed = 25;
    Data().highscores.bestGameHighscore = 777;
    Data().Save();
    const std::string cloudEnvelope = Store().GetString(prefs::persistenData);
    Store().SetString(prefs::persistenData, deviceEnvelope);
    Data().Load();
    PutCloudSave(25, cloudEnvelope);

    Connect(10);
    ASSERT_EQ(Alerts(), 1);
    EXPECT_EQ(Alert()->message, Localization::Get("cloud.load.android"));
    // Declined: nothing changes, and neither a second connection nor a finished game asks
    // again or touches the cloud copy that is ahead.
    Alert()->Press(1);
    Settle();
    cloud->OnPlayerConnected();
    Settle();
    Data().generalSaveData.totalGamesPlayed = 11;
    cloud->SaveCurrentSaveWithProgressCheck();
    Settle();
    EXPECT_EQ(Alerts(), 0);
    EXPECT_EQ(service->commits, 0);
    EXPECT_EQ(Data().highscores.bestGameHighscore, 0);

    // In a new run the offer comes again; yes loads the copy. A score of this device that
    // still waits for the boards (the service refuses it now) is kept through the load.
    service->refusedBoards = {"highscoreBestGameScore"};
    games->SaveSyncData(333, LeaderBoardType::highscoreBestGameScore);
    cloud->canRequestCloudLoad = true;
    cloud->OnPlayerConnected();
    Settle();
    ASSERT_EQ(Alerts(), 1);
    Alert()->Press(0);
    ASSERT_TRUE(RunUntilScene(kMainScene));
    EXPECT_EQ(Data().generalSaveData.totalGamesPlayed, 25);
    EXPECT_EQ(Data().highscores.bestGameHighscore, 777);
    // The device's own data is kept aside, not lost.
    EXPECT_FALSE(Store().GetString(CloudSaveManager::kReplacedDataKey).empty());
    EXPECT_TRUE(cloud->canRequestCloudLoad);
    EXPECT_EQ(Queued(LeaderBoardType::highscoreBestGameScore), "333");
}

// A cloud copy found ahead while the player is leaving the menu for a game is offered when the
// menu is back, not built into the menu that is being taken down.
TEST_F(CloudSaveManagerTest, AnOfferFoundWhileTheMenuIsLeftWaitsForTheMenuToComeBack) {
    BootWithService();
    PutCloudSave(25);
    LoadManager::Instance()->LoadScene(kGameScene, LoadManager::kLayer);
    Connect(10);
    ASSERT_TRUE(RunUntilBoardReady());
    EXPECT_EQ(Alerts(), 0);
    EXPECT_TRUE(cloud->canRequestCloudLoad);
    LoadManager::Instance()->LoadScene(kMainScene, LoadManager::kLayer);
    ASSERT_TRUE(RunUntilScene(kMainScene));
    Settle();
    ASSERT_EQ(Alerts(), 1);
    EXPECT_EQ(Alert()->message, Localization::Get("cloud.load.android"));
}

TEST_F(CloudSaveManagerTest, AfterAGameOnlyADeviceAheadIsWrittenAndNothingHappensBeforeASignIn) {
    BootWithService();
    PutCloudSave(3);
    // Not connected in this run: no cloud activity at all.
    Data().generalSaveData.totalGamesPlayed = 9;
    cloud->SaveCurrentSaveWithProgressCheck();
    Settle();
    EXPECT_EQ(service->opens, 0);

    Connect(3); // equal: nothing
    EXPECT_EQ(service->commits, 0);
    Data().generalSaveData.totalGamesPlayed = 4;
    cloud->Screenshot = png::EncodeRgb(1, 1, {1, 2, 3});
    cloud->SaveCurrentSaveWithProgressCheck();
    Settle();
    EXPECT_EQ(CloudProgress(), 4);
    const SavedGameMetadata& meta = service->saved[CloudSaveManager::kSaveName].metadata;
    EXPECT_EQ(meta.progress, 4);
    EXPECT_EQ(meta.playedTimeMs, 4);
    EXPECT_EQ(meta.description, "TessmoorCloudSave");
    EXPECT_EQ(service->lastCover, cloud->Screenshot);
    EXPECT_TRUE(Log::Contains(std::string(CloudSaveManager::kSaveName) + " completed cloud save"));
}

TEST_F(CloudSaveManagerTest, TheSettingsSaveConfirmsAtOnceEvenWhenTheWriteFails) {
    BootWithService([](FakeGamesService& fake) { fake.refuseCommits = true; });
    Connect(2);
    EXPECT_EQ(Alerts(), 0);
    cloud->SaveCurrentStateToCloud(true);
    EXPECT_EQ(Alerts(), 1);
    EXPECT_EQ(Alert()->message, Localization::Get("cloud.save.ios.complete"));
    Settle();
    EXPECT_TRUE(Log::Contains("CommitAndClose Snapshots Failed: the saved game has changed (conflict, 409)"));
    EXPECT_EQ(CloudProgress(), -1);
}

} // namespace
} // namespace tessmoor::test
