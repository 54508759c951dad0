/*
 * Converts languages to and from names and slider indexes, and keeps the choice in the preference
 * store by name. ToString and LanguageFromName must agree on the spelling, or a name saved by
 * ApplyLanguage would be read back as English.
 */
#include "shell/Languages.h"

#include "persist/PreferenceKeys.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

#include <cmath>

namespace tessmoor {

std::string_view ToString(Languages language) {
    return language == Languages::German ? "German" : "English";
}

std::optional<Languages> LanguageFromName(std::string_view name) {
    if (name == "English")
        return Languages::English;
    if (name == "German")
        return Languages::German;
    return std::nullopt;
}

Languages LanguageFromIndex(float index) {
    // NaN and the infinities are sorted out first, since converting them to int is undefined.
    if (!std::isfinite(index))
        return Languages::English;
    // So 1.9 becomes 1 and is German, while -0.5 becomes 0 and 2 stays 2, both English.
    const int whole = static_cast<int>(std::trunc(index));
    return whole == 1 ? Languages::German : Languages::English;
}

Languages StoredLanguage() {
    const std::string stored = Preferences::Get().GetString(prefs::language);
    if (auto language = LanguageFromName(stored))
        return *language;
    Log::Error("The stored language \"" + stored + "\" is not English or German; English is used");
    return Languages::English;
}

void ApplyLanguage(Languages language) {
    PreferenceStore& store = Preferences::Get();
    store.SetString(prefs::language, ToString(language));
    // A failed save is only logged; the language still changes for this run.
    if (Result<void> saved = store.Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
    if (!Localization::SetCurrentLanguage(ToString(language)))
        Log::Error("The texts of " + std::string(ToString(language)) + " are not loaded");
}

} // namespace tessmoor
