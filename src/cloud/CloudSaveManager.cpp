/*
 * Keeps one cloud save in step with the device's game data, using the number of games played to
 * tell which is further. On connecting, the cloud record is read into cloudSaveState and compared:
 * a further cloud copy is offered to the player, a further device copy is uploaded. An upload
 * packs the stored data as a CloudSaveState and needs an open before its commit. A load puts the
 * record's text into the preference store, has PersistentDataManager read it and loads the main
 * scene again.
 */
#include "cloud/CloudSaveManager.h"

#include "cloud/BoardCover.h"
#include "cloud/HighscoreAchievementManager.h"
#include "core/GameController.h"
#include "core/SceneNames.h"
#include "persist/PersistentDataManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "shell/LoadManager.h"
#include "ui/AlertDialogController.h"

#include <charconv>
#include <ctime>
#include <nlohmann/json.hpp>

namespace tessmoor {

namespace {

// The local date and time in the general form "2026-12-24 10:00:00", for display only.
std::string LocalDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void SaveStore() {
    if (Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
}

} // namespace

std::string CloudSaveState::ToJson() const {
    nlohmann::ordered_json record;
    record["date"] = date;
    record["progress"] = progress;
    record["version"] = version;
    // The game data goes in as text, not as a nested object, so LoadCloudSave can put it back into
    // the store as one string. Invalid UTF-8 is replaced instead of making dump throw.
    record["persistenDataJSON"] = persistenDataJSON;
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<CloudSaveState> CloudSaveState::FromJson(const std::string& text) {
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    CloudSaveState state;
    // Missing or wrongly typed texts keep their defaults and do not refuse the record; only
    // progress is required.
    auto text_of = [&](const char* name, std::string& into) {
        if (const auto it = parsed.find(name); it != parsed.end() && it->is_string())
            into = it->get<std::string>();
    };
    text_of("date", state.date);
    text_of("version", state.version);
    text_of("persistenDataJSON", state.persistenDataJSON);
    const auto progress = parsed.find("progress");
    if (progress == parsed.end() || !progress->is_number_integer())
        return std::nullopt; // without its progress a record cannot be compared
    state.progress = progress->get<int64_t>();
    return state;
}

void CloudSaveManager::TakeCover(const GameController& game) {
    // The picture waits in Screenshot until an upload sends it; without a board the earlier one
    // stays.
    if (game.boardController)
        Screenshot = boardcover::Render(*game.boardController);
}

int64_t CloudSaveManager::LocalProgress() {
    const PersistentDataManager* data = PersistentDataManager::Instance();
    return data ? data->generalSaveData.totalGamesPlayed : 0;
}

bool CloudSaveManager::ReadCloudRecord(const SavedGameData& opened) {
    Log::Write("We have snapshot, reading data...");
    std::optional<CloudSaveState> state = CloudSaveState::FromJson(opened.data);
    if (!state) {
        Log::Write("The cloud save cannot be read as a cloud record");
        return false;
    }
    // Changed only after a successful parse, so a broken record leaves the earlier one in place.
    // Callers must see true before they compare its progress.
    cloudSaveState = std::move(*state);
    Log::Write("cloud: " + std::to_string(cloudSaveState.progress));
    Log::Write("local: " + std::to_string(LocalProgress()));
    return true;
}

void CloudSaveManager::OnPlayerConnected() {
    isInit = true;
    GamesService* service = GamesService::Current();
    if (!service)
        return;
    service->ListSavedGames(
        [self = Handle<CloudSaveManager>(this)](ServiceResult<std::vector<SavedGameMetadata>> list) {
            // The answer can come after the manager is destroyed; the Handle then tests false,
            // where a captured this would dangle.
            if (!self)
                return;
            if (!list) {
                Log::Write("Load Snapshots Failed: " + list.error().FullMessage());
                return;
            }
            Log::Write("Load Snapshots Succeeded, count: " + std::to_string(list.value().size()));
            GamesService* service = GamesService::Current();
            if (!service)
                return;
            service->OpenSavedGame(self->iOSCloudSave, false, [self](ServiceResult<SavedGameData> opened) {
                if (!self)
                    return;
                if (!opened) {
                    Log::Write("Open Snapshots Failed: " + opened.error().FullMessage());
                    self->SaveCurrentStateToCloud(false);
                    return;
                }
                if (!self->ReadCloudRecord(opened.value())) {
                    // A record nobody can read is no progress worth keeping over the device's.
                    Log::Write("No Snapshot found error");
                    self->SaveCurrentStateToCloud(false);
                    return;
                }
                // The further side wins: local 12 against cloud 20 offers the load, local 20
                // against cloud 12 uploads, and 15 against 15 does nothing. Only the load asks the
                // player, because it replaces the data on the device.
                const int64_t local = LocalProgress(), cloud = self->cloudSaveState.progress;
                if (local < cloud)
                    self->Start(self->CoRequestCloudLoad());
                else if (cloud < local)
                    self->SaveCurrentStateToCloud(false);
            });
        });
}

void CloudSaveManager::SaveCurrentSaveWithProgressCheck() {
    GamesService* service = GamesService::Current();
    if (!isInit || !service)
        return;
    service->OpenSavedGame(
        iOSCloudSave, false, [self = Handle<CloudSaveManager>(this)](ServiceResult<SavedGameData> opened) {
            if (!self)
                return;
            if (!opened) {
                Log::Write("Open Snapshots Failed: " + opened.error().message + " " + opened.error().code);
                return;
            }
            // Uploads only when the device is strictly ahead: cloud 20 and local 21 saves, 21 and
            // 21 does not. A record that cannot be read is left alone here, unlike in
            // OnPlayerConnected, and no load is offered.
            if (self->ReadCloudRecord(opened.value()) && self->cloudSaveState.progress < LocalProgress())
                self->SaveCurrentStateToCloud(false);
        });
}

void CloudSaveManager::SaveCurrentStateToCloud(bool confirmation) {
    Log::Write("Save Current State");
    // Save has to come before the preference text is read below, so that the text in the record
    // matches the progress taken from memory.
    if (PersistentDataManager* data = PersistentDataManager::Instance())
        data->Save();
    CloudSaveState record;
    record.date = LocalDateText();
    record.progress = LocalProgress();
    record.version = Preferences::Get().GetString(prefs::version);
    record.persistenDataJSON = Preferences::Get().GetString(prefs::persistenData);
    Log::Write("Cloud Save - Progress: " + std::to_string(record.progress) + " Date: " + record.date +
               " Version: " + record.version);
    if (GamesService* service = GamesService::Current()) {
        // Creating is allowed here, so a first upload gets an empty save to commit to. record is
        // captured by value and keeps the state of this call, even if another game ends before the
        // open is answered.
        service->OpenSavedGame(
            iOSCloudSave, true, [self = Handle<CloudSaveManager>(this), record](ServiceResult<SavedGameData> opened) {
                if (!self)
                    return;
                if (!opened) {
                    Log::Write("Open Snapshots Failed: " + opened.error().FullMessage());
                    return;
                }
                Log::Write("We have snapshot, reading data...");
                GamesService* service = GamesService::Current();
                if (!service)
                    return;
                SavedGameChange change;
                change.description = kDescription;
                change.progress = record.progress;
                change.playedTimeMs = record.progress;
                change.coverPng = self->Screenshot;
                const std::string title = opened.value().metadata.name;
                // The opened value goes back unchanged because the commit takes the save's name
                // and base version from it.
                service->CommitAndClose(
                    opened.value(), record.ToJson(), change, [title](ServiceResult<SavedGameMetadata> committed) {
                        if (committed)
                            Log::Write(title + " completed cloud save");
                        else
                            Log::Write("CommitAndClose Snapshots Failed: " + committed.error().FullMessage());
                    });
            });
    } else {
        Log::Write("Open Snapshots Failed: no games service");
    }
    if (confirmation)
        AlertDialogController::Show(Localization::Get("button.cloudsave"), Localization::Get("cloud.save.ios.complete"),
                                    {{Localization::Get("button.ok"), {}}});
}

Co CloudSaveManager::CoRequestCloudLoad() {
    // An offer built while the menu is being left would go down with it, unseen.
    while (!LoadManager::SceneSettled(kMainScene))
        co_await Wait(1);
    // Tested after the wait, so when two offers wait at once the first to resume clears the flag
    // and the other ends here. A No leaves the flag false; LoadCloudSave sets it again.
    if (!canRequestCloudLoad)
        co_return;
    canRequestCloudLoad = false;
    AlertDialogController::Show(Localization::Get("button.cloudsave"), Localization::Get("cloud.load.android"),
                                {{Localization::Get("button.yes"),
                                  [self = Handle<CloudSaveManager>(this)] {
                                      if (self)
                                          self->LoadCloudSave();
                                  }},
                                 {Localization::Get("button.no"), {}}});
}

void CloudSaveManager::LoadCloudSave() {
    Log::Write("Loading the cloud save of progress " + std::to_string(cloudSaveState.progress));
    // The device's own data stays in the store beside the new one, so that loading the copy
    // cannot lose it for good.
    PreferenceStore& store = Preferences::Get();
    // The copy must be taken before the next line overwrites the data. It holds one earlier state
    // only: a second load replaces it.
    store.SetString(kReplacedDataKey, store.GetString(prefs::persistenData));
    store.SetString(prefs::persistenData, cloudSaveState.persistenDataJSON);
    SaveStore();
    if (PersistentDataManager* data = PersistentDataManager::Instance()) {
        // Scores of this device still waiting for the leaderboards are not the cloud copy's
        // to drop: they wait on in the loaded data (the better one per board) and go now.
        const std::vector<HighscoreSynchData> waiting = data->generalSaveData.highscoreSynchData;
        // Load reads the data anew from the store, which is why waiting is a copy made before it
        // and not a reference.
        data->Load();
        if (HighscoreAchievementManager* games = HighscoreAchievementManager::Instance()) {
            for (const HighscoreSynchData& entry : waiting) {
                const std::optional<LeaderBoardType> type = ParseLeaderBoardType(entry.leaderBoardType);
                int64_t score = 0;
                // A score is stored as text and counts only if all of it is a number: "1200" is
                // taken, while "1200x" stops before its end and is dropped, as is an empty text or
                // a value too large for int64_t.
                const auto [end, fault] =
                    std::from_chars(entry.score.data(), entry.score.data() + entry.score.size(), score);
                if (type && fault == std::errc() && end == entry.score.data() + entry.score.size())
                    games->SaveSyncData(score, *type);
            }
            games->SynchHighscores();
        }
    }
    // Loading the main scene again lets it start from the new data; without a LoadManager the
    // engine loads it directly.
    if (LoadManager* loads = LoadManager::Instance())
        loads->LoadScene(kMainScene, LoadManager::kLayer);
    else
        Engine::Get().scenes().LoadScene(kMainScene);
    canRequestCloudLoad = true;
}

} // namespace tessmoor
