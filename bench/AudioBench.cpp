// The cost of sound to the game's frame, and the mixer's cost on the audio thread.
//
// BM_FrameWithSounds runs one engine frame per iteration (virtual clock, 1/60 s) with the
// audio manager's node and SDL's audio device playing (the disk driver writing to
// /dev/null at real-time pace, so the audio thread mixes alongside as it would in the
// game). Argument 0 is the silent frame; 30 fires thirty sounds of the bank in the frame.
// Between two timed frames three seconds of game pass untimed, so that each timed frame
// starts with the sounds of the last one ended, as after a burst in the game.
// BM_MixBlock is one block of 1024 frames mixed with that many sounds playing.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/AudioManager.h"
#include "platform/Assets.h"
#include "platform/AudioEngine.h"
#include "platform/AudioMixer.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/VorbisDecoder.h"

namespace tessmoor {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void WaitForBank() {
    while (!AudioEngine::IsBankLoaded("Master"))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void BM_FrameWithSounds(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    unsetenv("SDL_DISKAUDIODELAY");
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    AudioEngine::Reset();
    AudioManager::Reset();
    {
        auto output = SdlAudioOutput::Open();
        if (!output) {
            state.SkipWithError(output.error().c_str());
            return;
        }
        AudioEngine::UseOutput(std::move(output).value());
    }
    const int sounds = static_cast<int>(state.range(0));
    {
        Engine engine(ClockMode::Virtual);
        engine.SetFixedStep(kFrame);
        engine.scenes().SceneRoot().CreateChild("AudioManager").AddComponent<AudioManager>();
        engine.RunFrame(kFrame);
        WaitForBank();
        engine.RunFrame(kFrame);
        AudioManager::SetVolume(1, AudioManager::VolumeType::Sound);
        int next = 0;
        for (auto _ : state) {
            for (int i = 0; i < sounds; ++i)
                AudioManager::PlaySoundEvent(static_cast<SoundEvent>((next++) % kSoundEventCount));
            engine.RunFrame(kFrame);
            // Three seconds of game on, untimed: every sound of the bank has ended.
            state.PauseTiming();
            engine.RunFrame(3.0f);
            state.ResumeTiming();
        }
        state.counters["engine instances"] = static_cast<double>(AudioEngine::InstanceCount());
    }
    AudioEngine::UseOutput(nullptr);
    AudioEngine::Reset();
    AudioManager::Reset();
}
BENCHMARK(BM_FrameWithSounds)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

void BM_MixBlock(benchmark::State& state) {
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    AudioMixer mixer(SdlAudioOutput::kSampleRate, DecodeVorbisAsset);
    std::vector<std::string> problems;
    Result<std::string> text = Assets::ReadText("audio/Master.bank.json");
    if (!text) {
        state.SkipWithError(text.error().c_str());
        return;
    }
    Result<AudioBankData> bank = ParseAudioBank(text.value(), "bank", problems);
    if (!bank) {
        state.SkipWithError(bank.error().c_str());
        return;
    }
    bank.value().folder = "audio";
    mixer.LoadBank(bank.value());
    while (!mixer.BankLoaded())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The longest sound, so that none ends within the run of a few blocks.
    const AudioEventData* longest = &bank.value().events.front();
    for (const AudioEventData& e : bank.value().events)
        if (!e.isMusic && e.length > longest->length)
            longest = &e;
    std::vector<float> block(2 * SdlAudioOutput::kBufferFrames);
    const auto sounds = static_cast<std::uint32_t>(state.range(0));
    std::uint32_t voice = 1;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::uint32_t i = 0; i < sounds; ++i)
            mixer.StartVoice(voice++, *longest, 1, 0);
        mixer.Render(block.data(), 1); // takes the starts
        state.ResumeTiming();
        mixer.Render(block.data(), SdlAudioOutput::kBufferFrames);
        benchmark::DoNotOptimize(block.data());
        state.PauseTiming();
        for (std::uint32_t v = voice - sounds; v < voice; ++v)
            mixer.StopVoice(v, StopMode::Immediate);
        mixer.Render(block.data(), 441); // the stop ramps run out
        state.ResumeTiming();
    }
    state.counters["block ms"] = 1000.0 * SdlAudioOutput::kBufferFrames / SdlAudioOutput::kSampleRate;
}
BENCHMARK(BM_MixBlock)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessmoor
