#pragma once
// The event-based audio engine. A bank names events by path ("event:/Sound/CardFlip") and
// says what each plays and on which bus; the game makes instances of events, starts, stops
// and steers them by parameters, and sets the volumes of the buses "bus:/Master",
// "bus:/Master/Music" and "bus:/Master/Sound".
//
// What is heard comes from an output: none (silent: headless programs and tests) or a device
// backend. Either way the engine records the path of every instance it starts, in order, so
// that tests can read what would have sounded.
//
// Until a bank is loaded the engine has no list of events: it takes every path and plays
// nothing for it. Once a bank is loaded only its events exist. A released instance frees
// itself when it has finished: a sound after its length, anything once stopped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AudioBank.h"
#include "platform/AudioOutput.h"
#include "platform/Math.h"
#include "platform/Result.h"

namespace tessmoor {

enum class PlaybackState { Starting, Playing, Stopping, Stopped };

// A handle to an event instance; it turns invalid when the instance has freed itself.
class EventInstance {
public:
    EventInstance() = default;
    bool IsValid() const;
    void Start();
    void Stop(StopMode mode);
    // The instance frees itself once it has finished.
    void Release();
    PlaybackState GetPlaybackState() const;
    std::string GetPath() const;
    float GetVolume() const;
    void SetVolume(float volume);
    // An error when the event has no parameter of that name or the value is not a number.
    Result<void> SetParameterByName(std::string_view name, float value);
    std::optional<float> GetParameterByName(std::string_view name) const;
    void Set3DAttributes(Vec3 position);
    std::uint32_t Id() const { return id_; }
    bool operator==(const EventInstance&) const = default;

private:
    friend class AudioEngine;
    explicit EventInstance(std::uint32_t id) : id_(id) {}
    std::uint32_t id_ = 0;
};

class AudioBus {
public:
    explicit AudioBus(AudioBusId id) : id_(id) {}
    AudioBusId Id() const { return id_; }
    std::string_view Path() const { return BusPath(id_); }
    // Clamped to 0..1; a value that is not a number keeps the present volume and is logged.
    void SetVolume(float volume);
    float GetVolume() const;

private:
    AudioBusId id_;
};

class AudioEngine {
public:
    // Reads "audio/<name>.bank.json" below the asset root and hands it to the output for its
    // sample data. Loading a bank that is loaded or loading does nothing.
    static Result<void> LoadBank(std::string_view name);
    // True once the bank's events are known and the output has its sample data.
    static bool IsBankLoaded(std::string_view name);
    // Installs an already read bank (tests, tools).
    static void UseBank(AudioBankData bank);

    static bool HasEvent(std::string_view path);
    // An invalid handle when the path is not an event.
    static EventInstance CreateInstance(std::string_view path);
    static std::optional<AudioBus> GetBus(std::string_view path);

    // Frees finished released instances; the audio manager calls it every frame.
    static void Update();

    // The backend that makes sound; null goes back to silence.
    static void UseOutput(std::unique_ptr<AudioOutput> output);
    static AudioOutput* Output();

    // Paths of the started instances, oldest first (bounded: the oldest go first).
    static const std::vector<std::string>& Fired();
    static void ClearFired();
    static std::size_t InstanceCount();

    // Back to a fresh engine: no bank, no instances, all buses at 1, the record empty. The
    // output stays.
    static void Reset();
};

} // namespace tessmoor
