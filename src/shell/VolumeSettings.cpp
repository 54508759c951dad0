/*
 * Carries a volume between a slider, the preference store and the mixer. Store is the way in: it
 * rounds first, then replaces or clamps what is out of range, and only then logs, writes, saves
 * and applies the result. Read is the way back and writes only when it has to repair an entry.
 * Both pick the entry through Key, and a failed save is logged rather than returned, so the caller
 * gets a usable volume either way.
 */
#include "shell/VolumeSettings.h"

#include "audio/AudioManager.h"
#include "persist/PreferenceKeys.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>

namespace tessmoor {
namespace {
void SaveStore() {
    if (Result<void> saved = Preferences::Get().Save(); !saved)
        Log::Error("cannot save the preferences: " + saved.error());
}

std::string Format(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}
} // namespace

float VolumeSettings::Round(float amount) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even unless
    // someone changed it.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float hundredths = std::nearbyint(amount * 100.0f);
    // The caller's rounding mode is put back, because changing it would affect later
    // floating-point work on this thread. For example, 0.125 becomes 12.5, then 12, then 0.12,
    // while 0.375 becomes 37.5, then 38, then 0.38.
    std::fesetround(mode);
    return hundredths / 100.0f;
}

std::string_view VolumeSettings::Key(VolumeKind kind) {
    return kind == VolumeKind::Sound ? prefs::soundVolume : prefs::musicVolume;
}

float VolumeSettings::Read(VolumeKind kind) {
    PreferenceStore& store = Preferences::Get();
    // The default of 0 passes the range test below, so a missing entry is neither reported nor
    // written.
    const float stored = store.GetFloat(Key(kind), 0);
    if (std::isfinite(stored) && stored >= 0 && stored <= 1)
        return stored;
    // NaN needs its own case, since clamp's comparisons are false for it and would return it
    // unchanged. Infinities do clamp, to 0 or 1.
    const float repaired = std::isnan(stored) ? kFirstStartVolume : std::clamp(stored, 0.0f, 1.0f);
    Log::Error("The stored " + std::string(Key(kind)) + " " + Format(stored) + " is not a volume from 0 to 1; " +
               Format(repaired) + " is used and stored");
    store.SetFloat(Key(kind), repaired);
    SaveStore();
    return repaired;
}

float VolumeSettings::Store(VolumeKind kind, float amount) {
    float volume = Round(amount);
    // Rounding leaves NaN and infinity as they are. Here both become 0.5, whereas Read clamps a
    // stored infinity to an end of the range.
    if (!std::isfinite(volume))
        volume = kFirstStartVolume;
    volume = std::clamp(volume, 0.0f, 1.0f);
    Log::Write(std::string(Key(kind)) + ": " + Format(volume));
    Preferences::Get().SetFloat(Key(kind), volume);
    SaveStore();
    AudioManager::SetVolume(volume, kind == VolumeKind::Sound ? AudioManager::VolumeType::Sound
                                                              : AudioManager::VolumeType::Music);
    return volume;
}

} // namespace tessmoor
