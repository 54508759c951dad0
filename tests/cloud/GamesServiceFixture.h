#pragma once
// The app booted headless into the main menu with the games service's two managers and a
// fake service behind them.
#include "FakeGamesService.h"
#include "cloud/CloudSaveManager.h"
#include "cloud/HighscoreAchievementManager.h"
#include "shell/ShellFixture.h"
#include "ui/AlertDialogController.h"

#include <memory>

namespace tessmoor::test {

class GamesServiceFixture : public ShellFixture {
protected:
    // Boots with a store that has seen the tutorial, then installs the service and the
    // managers; `prepare` may set preferences or the service before the managers start.
    void BootWithService(const std::function<void(FakeGamesService&)>& prepare = {}) {
        StoreWithTutorialSeen();
        Boot();
        auto fake = std::make_unique<FakeGamesService>();
        service = fake.get();
        GamesService::Install(std::move(fake));
        if (prepare)
            prepare(*service);
        Node& root = engine().scenes().PersistentRoot();
        cloud = &root.CreateChild("CloudSaveManager").AddComponent<CloudSaveManager>();
        games = &root.CreateChild("HighscoreAchievementManager").AddComponent<HighscoreAchievementManager>();
        Settle();
    }
    void TearDown() override {
        ShellFixture::TearDown();
        GamesService::Install(nullptr);
    }

    // Lets every answer arrive and every sequence move on.
    // The virtual clock jumps over idle time, so the answers' frames are run one by one.
    void Settle(double seconds = 2.0) {
        for (int frame = 0; frame < 40; ++frame)
            engine().RunFrame();
        engine().RunFor(seconds);
    }

    std::vector<HighscoreSynchData>& Queue() { return Data().generalSaveData.highscoreSynchData; }
    std::string Queued(LeaderBoardType type) {
        for (const HighscoreSynchData& entry : Queue())
            if (entry.leaderBoardType == ToString(type))
                return entry.score;
        return "none";
    }
    int Alerts() {
        int count = 0;
        for (const auto& child : Root().Children())
            if (child->Name() == AlertDialogController::kPanelName && child->GetComponent<AlertDialogController>())
                ++count;
        return count;
    }
    AlertDialogController* Alert() {
        Node* node = Find(AlertDialogController::kPanelName);
        return node ? node->GetComponent<AlertDialogController>() : nullptr;
    }
    // A cloud save record of `progress` finished games holding `envelope`.
    void PutCloudSave(int64_t progress, const std::string& envelope = "") {
        SavedGameData game;
        game.metadata.name = CloudSaveManager::kSaveName;
        game.metadata.version = 1;
        game.metadata.progress = progress;
        CloudSaveState record;
        record.date = "2026-12-01 10:00:00";
        record.progress = progress;
        record.persistenDataJSON = envelope;
        game.data = record.ToJson();
        service->saved[CloudSaveManager::kSaveName] = game;
    }
    int64_t CloudProgress() {
        const auto it = service->saved.find(CloudSaveManager::kSaveName);
        if (it == service->saved.end())
            return -1;
        const std::optional<CloudSaveState> record = CloudSaveState::FromJson(it->second.data);
        return record ? record->progress : -2;
    }

    FakeGamesService* service = nullptr;
    CloudSaveManager* cloud = nullptr;
    HighscoreAchievementManager* games = nullptr;
};

} // namespace tessmoor::test
