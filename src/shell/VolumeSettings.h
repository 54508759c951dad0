#pragma once
// The two stored volumes, "soundVolume" and "musicVolume": what the volume sliders of the
// settings and pause menus store and read. A slider's amount is kept to two decimals (the
// nearest hundredth, a half going to the even one), stored, saved and applied at once.
//
// A stored value that is not a volume (not a number, or outside 0..1) is repaired when read:
// not a number becomes the first start's 0.5, a value outside is clamped; the repair is
// logged and stored, so a bad store never reaches a slider or the mixer.
#include <string_view>

namespace tessmoor {

enum class VolumeKind { Sound, Music };

class VolumeSettings {
public:
    static constexpr float kFirstStartVolume = 0.5f;

    // amount x 100 rounded to the nearest integer (halves to even), divided by 100.
    static float Round(float amount);
    static std::string_view Key(VolumeKind kind);
    // The stored volume, repaired as above; 0 when nothing is stored.
    static float Read(VolumeKind kind);
    // A slider moved to `amount`: rounds, logs, stores, saves and applies it to the sound or
    // music bus; returns it.
    static float Store(VolumeKind kind, float amount);
};

} // namespace tessmoor
