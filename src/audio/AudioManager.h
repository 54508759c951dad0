#pragma once
// All sound goes through here: the game names sounds by SoundEvent, and the manager
// fires the event path "event:/Sound/" + name on the audio engine.
#include <string_view>

#include "audio/SoundEvent.h"

namespace tessmoor {

class AudioManager {
public:
    static void PlaySoundEvent(SoundEvent soundEvent);
    // A sound named at run time, such as a kingdom's "FireCrystalActive"; an unknown name
    // logs a warning and plays nothing.
    static void PlaySoundEvent(std::string_view name);
};

} // namespace tessmoor
