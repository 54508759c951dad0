#pragma once
// The mixer of the audio engine's device backends: voices that play decoded sample data,
// music that loops one of its sections and moves to another at the next bar with a short
// cross-fade, and the three buses (master over music and sound).
//
// Two threads meet here and neither waits for the other for long. The main loop calls the
// AudioOutput operations, which only queue a command; the audio thread calls Render, which
// takes the queued commands at the start of each block and mixes. Sample data is decoded
// on a loader thread of its own and handed over once it is complete.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/Result.h"

namespace tessmoor {

// Decoded sound: interleaved float samples in -1..1 at the mixer's rate.
struct SampleData {
    int channels = 1;
    std::vector<float> samples;
    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

class AudioMixer : public AudioOutput {
public:
    // Reads one file of a bank (its path below the asset root) into samples at `sampleRate`.
    using Decoder = std::function<Result<SampleData>(const std::string& path, int sampleRate)>;

    static constexpr int kChannels = 2;
    // Stopping at once still ramps down over a few milliseconds, so that it does not click.
    static constexpr float kImmediateStopSeconds = 0.005f;
    static constexpr float kSoundFadeOutSeconds = 0.1f;
    static constexpr float kMusicFadeOutSeconds = 0.5f;
    // Voices sounding at once. A sound beyond them ends the oldest sound (quickly ramped);
    // music is never taken.
    static constexpr std::size_t kMaxVoices = 64;
    // A sound fired while its data is still being read starts once it is there, unless it
    // would start later than this; music always starts once its data is there.
    static constexpr double kMaxStartDelaySeconds = 0.25;
    // The mix never goes above this level: many sounds at once (a crystal paying its bonus
    // to every god on its tiles) are turned down together at once and come back over
    // `kLimiterReleaseSeconds`, instead of clipping.
    static constexpr float kLimit = 0.9f;
    static constexpr float kLimiterReleaseSeconds = 0.2f;

    AudioMixer(int sampleRate, Decoder decoder);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int SampleRate() const { return sampleRate_; }

    void LoadBank(const AudioBankData& bank) override;
    bool BankLoaded() override;
    void StartVoice(std::uint32_t voice, const AudioEventData& event, float volume, float parameter) override;
    void StopVoice(std::uint32_t voice, StopMode mode) override;
    void SetVoiceVolume(std::uint32_t voice, float volume) override;
    void SetVoiceParameter(std::uint32_t voice, float value) override;
    void SetBusVolume(AudioBusId bus, float volume) override;
    // Starts the voices that waited for their sample data.
    void Update() override;

    // Audio thread: mixes `frames` stereo frames into out (interleaved, overwritten).
    void Render(float* out, int frames);

    // Frames rendered so far, and voices sounding after the last block (any thread).
    std::uint64_t FramesRendered() const { return framesRendered_.load(std::memory_order_acquire); }
    int ActiveVoices() const { return activeVoices_.load(std::memory_order_acquire); }

private:
    struct Command;
    struct Voice;
    void Post(Command command);
    void Apply(const Command& command);
    void MixVoice(Voice& voice, float* out, int frames, float busStart, float busEnd);

    const int sampleRate_;
    Decoder decoder_;

    // Sample data of each event of the bank. The slots and the index by path are made before
    // the loader starts; the loader fills a slot and then marks it ready, and the main loop
    // reads only ready slots. Sounds are loaded before music, so that a game can sound while
    // the long music files are still being read.
    struct Slot {
        std::vector<std::shared_ptr<const SampleData>> files;
        std::atomic<bool> ready{false};
    };
    std::vector<std::unique_ptr<Slot>> slots_;
    std::map<std::string, std::size_t, std::less<>> slotByPath_;
    std::vector<std::string> loadProblems_;
    std::thread loader_;
    std::atomic<bool> loaded_{false};
    bool loading_ = false;
    bool problemsLogged_ = false;

    // Main loop only: starts waiting for their slot to be ready.
    struct PendingStart {
        std::uint32_t voice = 0;
        std::size_t slot = 0;
        AudioEventData event;
        float volume = 1;
        float parameter = 0;
        std::chrono::steady_clock::time_point firedAt;
    };
    std::vector<PendingStart> pending_;
    void PostStart(std::uint32_t voice, const Slot& slot, const AudioEventData& event, float volume, float parameter);

    std::mutex queueMutex_;
    std::vector<Command> queue_;

    // Audio thread only.
    std::vector<Command> taken_;
    std::vector<std::unique_ptr<Voice>> voices_;
    float busTarget_[kAudioBusCount] = {1, 1, 1};
    float busGain_[kAudioBusCount] = {1, 1, 1};
    float limiterGain_ = 1;

    std::atomic<std::uint64_t> framesRendered_{0};
    std::atomic<int> activeVoices_{0};
};

} // namespace tessmoor
