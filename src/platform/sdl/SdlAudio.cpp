/*
 * Opens an SDL audio device whose callback pulls mixed samples from the mixer, and lends that
 * output to the audio engine for the life of a session object. Open starts the callback as its
 * last step, when the output is complete, and the destructor closes the device before the mixer
 * goes away.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include "platform/AudioEngine.h"
#include "platform/Log.h"
#include "platform/sdl/VorbisDecoder.h"

namespace tessmoor {

SdlAudioOutput::SdlAudioOutput() : mixer_(kSampleRate, DecodeVorbisAsset) {}

Result<std::unique_ptr<SdlAudioOutput>> SdlAudioOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Error{std::string("no audio: ") + SDL_GetError()};
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    // SDL keeps this raw address for the callback. Moving the unique_ptr later does not move the
    // object, so it stays valid until the device is closed.
    want.userdata = output.get();
    SDL_AudioSpec have{};
    output->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device_ == 0) {
        // The text is copied before the subsystem shuts down, as that may change SDL's error. The
        // shutdown is done here because the destructor skips it while device_ is 0.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{"no audio device: " + why};
    }
    // SDL opens devices paused; this starts the callback.
    SDL_PauseAudioDevice(output->device_, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        // Closing makes SDL stop calling back, and this runs before mixer_ is destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    // With two float channels a frame takes 8 bytes, so 8192 bytes make 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    output->mixer_.Render(reinterpret_cast<float*>(stream), frames);
}

SdlAudioSession::SdlAudioSession() {
    Result<std::unique_ptr<SdlAudioOutput>> output = SdlAudioOutput::Open();
    if (!output) {
        Log::Write("Sound off: " + output.error() + "; the game runs silently");
        return;
    }
    hasDevice_ = true;
    AudioEngine::UseOutput(std::move(output).value());
}

SdlAudioSession::~SdlAudioSession() {
    if (hasDevice_)
        AudioEngine::UseOutput(nullptr);
}

} // namespace tessmoor
