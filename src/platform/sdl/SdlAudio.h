#pragma once
// Sound through SDL's audio device: float stereo at 44.1 kHz, mixed by AudioMixer on SDL's
// audio thread. Whatever the device wants is converted by SDL.
#include <memory>

#include "platform/AudioMixer.h"
#include "platform/Result.h"

namespace tessmoor {

class SdlAudioOutput : public AudioOutput {
public:
    static constexpr int kSampleRate = 44100;
    // About 23 ms a block: a fired sound starts within a frame or two.
    static constexpr int kBufferFrames = 1024;

    // Opens the default device (SDL_AUDIODRIVER picks the driver), with sound files decoded
    // from the assets.
    static Result<std::unique_ptr<SdlAudioOutput>> Open();
    ~SdlAudioOutput() override;

    void LoadBank(const AudioBankData& bank) override { mixer_.LoadBank(bank); }
    bool BankLoaded() override { return mixer_.BankLoaded(); }
    void StartVoice(std::uint32_t voice, const AudioEventData& event, float volume, float parameter) override {
        mixer_.StartVoice(voice, event, volume, parameter);
    }
    void StopVoice(std::uint32_t voice, StopMode mode) override { mixer_.StopVoice(voice, mode); }
    void SetVoiceVolume(std::uint32_t voice, float volume) override { mixer_.SetVoiceVolume(voice, volume); }
    void SetVoiceParameter(std::uint32_t voice, float value) override { mixer_.SetVoiceParameter(voice, value); }
    void SetBusVolume(AudioBusId bus, float volume) override { mixer_.SetBusVolume(bus, volume); }
    void Update() override { mixer_.Update(); }

    const AudioMixer& Mixer() const { return mixer_; }

private:
    SdlAudioOutput();
    static void Callback(void* self, unsigned char* stream, int bytes);
    AudioMixer mixer_;
    unsigned device_ = 0;
};

// Gives the audio engine the SDL device for as long as it lives. When no device opens (a
// server, a machine without sound) the game runs silently and says so once in the log.
class SdlAudioSession {
public:
    SdlAudioSession();
    ~SdlAudioSession();
    SdlAudioSession(const SdlAudioSession&) = delete;
    SdlAudioSession& operator=(const SdlAudioSession&) = delete;
    bool HasDevice() const { return hasDevice_; }

private:
    bool hasDevice_ = false;
};

} // namespace tessmoor
