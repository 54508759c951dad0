#pragma once
// The cloud copy of the player's data in the games service's saved game
// "TessmoorCloudSave", so that the progress survives a new device or a reinstallation.
//
// Which side is ahead is decided by one number, the progress: the count of finished games.
// The manager writes the copy when the device is ahead, offers (once a run, in the main menu)
// to load the copy when the cloud is ahead, and writes on the player's request from the
// settings. It acts only once the player has signed in during this run.
#include "cloud/GamesService.h"
#include "platform/Co.h"
#include "platform/Manager.h"
#include "protocol/AccountLimits.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessmoor {

class GameController;

// The cloud record, stored as the saved game's content: compact JSON with the members in
// this order.
struct CloudSaveState {
    std::string date;
    int64_t progress = 0;
    std::string version;
    std::string persistenDataJSON;

    std::string ToJson() const;
    // Nothing for text that is not such a record.
    static std::optional<CloudSaveState> FromJson(const std::string& text);
};

class CloudSaveManager : public SingleInstance<CloudSaveManager> {
public:
    static constexpr const char* kSaveName = "TessmoorCloudSave";
    static_assert(protocol::cloudSaveName == kSaveName);
    // The description every save carries: this game's own name for it, the one a saved-game
    // list shows beside the cover.
    static constexpr const char* kDescription = "TessmoorCloudSave";
    // Where a load from the cloud keeps the device's data it replaced.
    static constexpr const char* kReplacedDataKey = "persistenData.beforeCloudLoad";

    CloudSaveState cloudSaveState;
    std::string iOSCloudSave = kSaveName;
    // The cover sent with every save, PNG bytes (the finished board, set by the result
    // screens); empty sends none.
    std::string Screenshot;
    bool isInit = false;
    bool canRequestCloudLoad = true;

    void OnPlayerConnected();
    void SaveCurrentSaveWithProgressCheck();
    void SaveCurrentStateToCloud(bool confirmation);
    Co CoRequestCloudLoad();
    void LoadCloudSave();

    // Takes the cover of the next saves from the finished board of `game`.
    void TakeCover(const GameController& game);

    // The device's progress: the finished games.
    static int64_t LocalProgress();

private:
    // Reads an opened saved game into cloudSaveState; false (logged) when it is no record.
    bool ReadCloudRecord(const SavedGameData& opened);
};

} // namespace tessmoor
