#pragma once
// The start-up steps of the splash scene that read and repair the stored settings: the
// language (from the system's at the first start), the first start's volumes, volumes that
// are out of range, and the frame rate of energy saving. Each repair is logged and saved.
#include <string>
#include <string_view>

namespace tessmoor {

class PreferenceStore;

namespace startup {

inline constexpr int kFrameRate = 60;
inline constexpr int kEnergySaveFrameRate = 30;
inline constexpr float kFirstVolume = 0.5f;

// The stored language after its default and repair: empty takes the system locale's
// language ("de_DE.UTF-8" gives German, anything not German or English gives English), an
// unknown one becomes English. The result is stored.
std::string SettleLanguage(PreferenceStore& store, std::string_view systemLocale);
// At the first start both volumes are 0.5 and "setup" is set; a stored volume outside 0..1
// (or not a number) is repaired as VolumeSettings reads it.
void SettleVolumes(PreferenceStore& store);
// 30 with "energySave", else 60.
int FrameRate(const PreferenceStore& store);
// The system's locale as the desktop states it: LC_ALL, then LC_MESSAGES, then LANG.
std::string SystemLocale();

} // namespace startup
} // namespace tessmoor
