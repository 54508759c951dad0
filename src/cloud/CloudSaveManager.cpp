#include "cloud/CloudSaveManager.h"

#include "platform/Log.h"

namespace tessmoor {

void CloudSaveManager::SaveCurrentSaveWithProgressCheck() {
    // FIXME: the accounts work brings saved games on our web service; until then a cloud
    // save is only logged.
    Log::Write("Cloud save requested: no cloud store");
}

} // namespace tessmoor
