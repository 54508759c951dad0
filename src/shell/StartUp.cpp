/*
 * Brings the stored settings into a usable state before the game relies on them. SettleLanguage
 * and SettleVolumes write defaults or repairs into the preference store and save it only when they
 * changed something there, while FrameRate and SystemLocale just read. SystemLocale gives the kind
 * of text that SettleLanguage takes as its second argument.
 */
#include "shell/StartUp.h"

#include "persist/PreferenceKeys.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "shell/VolumeSettings.h"

#include <cstdlib>

namespace tessmoor::startup {
namespace {
void SaveStore(PreferenceStore& store) {
    if (const Result<void> saved = store.Save(); !saved)
        Log::Error("The settings could not be saved: " + saved.error());
}
} // namespace

std::string SettleLanguage(PreferenceStore& store, std::string_view systemLocale) {
    std::string language = store.GetString(prefs::language);
    if (language.empty()) {
        language = Localization::LanguageForLocale(systemLocale);
        Log::Write("Language from the system's locale '" + std::string(systemLocale) + "': " + language);
        store.SetString(prefs::language, language);
        SaveStore(store);
    } else if (language != "English" && language != "German") {
        Log::Error("The stored language '" + language + "' is not known: English is used");
        // Stored as well as returned, so the next start finds a known language and does not log
        // the error again.
        language = "English";
        store.SetString(prefs::language, language);
        SaveStore(store);
    }
    return language;
}

void SettleVolumes(PreferenceStore& store) {
    bool changed = false;
    // The "setup" flag limits the defaults to the first start; without it every start would
    // overwrite the player's volumes.
    if (!store.GetBool(prefs::setup, false)) {
        store.SetFloat(prefs::soundVolume, kFirstVolume);
        store.SetFloat(prefs::musicVolume, kFirstVolume);
        store.SetBool(prefs::setup, true);
        changed = true;
    }
    if (changed)
        SaveStore(store);
    // A stored volume that is not one is repaired (and logged) where it is read.
    VolumeSettings::Read(VolumeKind::Sound);
    VolumeSettings::Read(VolumeKind::Music);
}

int FrameRate(const PreferenceStore& store) {
    return store.GetBool(prefs::energySave, false) ? kEnergySaveFrameRate : kFrameRate;
}

std::string SystemLocale() {
    // A variable that is set but empty is passed over, so an empty LC_ALL still lets LANG decide.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return "";
}

} // namespace tessmoor::startup
