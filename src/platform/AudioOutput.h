#pragma once
// What the audio engine asks of a device backend: sample data for a bank, and voices that
// play an event until they end or are stopped. Every call comes from the main loop and must
// return at once; a backend hands the work to its own audio thread.
#include <cstdint>

#include "platform/AudioBank.h"

namespace tessmoor {

enum class StopMode { AllowFadeOut, Immediate };

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts loading the sample data of the bank's events; BankLoaded tells when it is done.
    // Events whose data cannot be read play nothing.
    virtual void LoadBank(const AudioBankData& bank) = 0;
    virtual bool BankLoaded() = 0;

    // A voice plays one event instance; `parameter` picks a music section.
    virtual void StartVoice(std::uint32_t voice, const AudioEventData& event, float volume, float parameter) = 0;
    virtual void StopVoice(std::uint32_t voice, StopMode mode) = 0;
    virtual void SetVoiceVolume(std::uint32_t voice, float volume) = 0;
    virtual void SetVoiceParameter(std::uint32_t voice, float value) = 0;
    virtual void SetBusVolume(AudioBusId bus, float volume) = 0;
    // Once a frame, from the engine's update.
    virtual void Update() {}
};

} // namespace tessmoor
