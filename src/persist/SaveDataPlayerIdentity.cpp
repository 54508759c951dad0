/*
 * Serves the player id, secret and user name straight from the general save data and keeps no copy
 * of its own. Each call looks the record up again, so until the data is loaded the getters return
 * empty text and the setters drop their value. The setters change the record in memory only, and a
 * separate Save call stores it.
 */
#include "persist/SaveDataPlayerIdentity.h"

#include "persist/PersistentDataManager.h"

namespace tessmoor {
namespace {
// The general save data while the player's data is loaded, else null.
GeneralSaveData* SaveData() {
    PersistentDataManager* data = PersistentDataManager::Instance();
    return data && data->isInit ? &data->generalSaveData : nullptr;
}
} // namespace

std::string SaveDataPlayerIdentity::userID() const {
    const GeneralSaveData* s = SaveData();
    // An id that is null and one that is set but empty both come back as empty text.
    return s ? s->userID.value_or("") : std::string();
}

void SaveDataPlayerIdentity::SetUserID(std::string id) {
    if (GeneralSaveData* s = SaveData())
        s->userID = std::move(id);
}

std::string SaveDataPlayerIdentity::userSecret() const {
    const GeneralSaveData* s = SaveData();
    return s ? s->userSecret : std::string();
}

void SaveDataPlayerIdentity::SetUserSecret(std::string secret) {
    if (GeneralSaveData* s = SaveData())
        s->userSecret = std::move(secret);
}

std::string SaveDataPlayerIdentity::userName() const {
    const GeneralSaveData* s = SaveData();
    return s ? s->userName.value_or("") : std::string();
}

void SaveDataPlayerIdentity::SetUserName(std::string name) {
    if (GeneralSaveData* s = SaveData())
        s->userName = std::move(name);
}

void SaveDataPlayerIdentity::Save() {
    if (SaveData())
        PersistentDataManager::Instance()->Save();
}

} // namespace tessmoor
