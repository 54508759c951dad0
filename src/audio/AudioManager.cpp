#include "audio/AudioManager.h"

#include <string>

#include "platform/AudioEngine.h"
#include "platform/Log.h"

namespace tessmoor {

void AudioManager::PlaySoundEvent(SoundEvent soundEvent) {
    AudioEngine::Fire("event:/Sound/" + std::string(ToString(soundEvent)));
}

void AudioManager::PlaySoundEvent(std::string_view name) {
    if (auto e = SoundEventByName(name)) {
        PlaySoundEvent(*e);
        return;
    }
    Log::Write("Unknown sound event: " + std::string(name));
}

} // namespace tessmoor
