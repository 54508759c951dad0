/*
 * Reads and sets one flag that lies two layers deep: the store holds a string that parses into an
 * envelope, whose general part is itself a string that parses into the general data. Both
 * functions unpack in that order, and the setter packs the same way back.
 */
#include "tutorial/TutorialSeen.h"

#include "persist/PersistentRecords.h"
#include "persist/PreferenceKeys.h"
#include "platform/PreferenceStore.h"

#include <string>
#include <vector>

namespace tessmoor {

Result<void> StoreTutorialAsShown(PreferenceStore& store) {
    const std::string stored = store.GetString(prefs::persistenData);
    PersistentData envelope;
    GeneralSaveData general;
    std::vector<std::string> faults;
    if (stored.empty()) {
        // As the first start stores it for a new player.
        general.hasResetHighscore = true;
    } else {
        ReadPersistentData(stored, envelope, faults);
        if (!envelope.generalSaveDataData.empty())
            ReadGeneralSaveData(envelope.generalSaveDataData, general, faults);
        // Leaves before anything is written, so data that cannot be read stays in the store as it
        // was.
        if (!faults.empty())
            return Error{"the stored player data cannot be read: " + faults.front()};
    }
    // Already set: success without a write or a save.
    if (general.hasShownTutorialIntroduction)
        return {};
    general.hasShownTutorialIntroduction = true;
    envelope.generalSaveDataData = WriteGeneralSaveData(general);
    store.SetString(prefs::persistenData, WritePersistentData(envelope));
    return store.Save();
}

bool IsTutorialStoredAsShown(const PreferenceStore& store) {
    PersistentData envelope;
    GeneralSaveData general;
    std::vector<std::string> faults;
    ReadPersistentData(store.GetString(prefs::persistenData), envelope, faults);
    ReadGeneralSaveData(envelope.generalSaveDataData, general, faults);
    return faults.empty() && general.hasShownTutorialIntroduction;
}

} // namespace tessmoor
