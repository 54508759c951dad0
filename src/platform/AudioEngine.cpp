/*
 * Keeps the book of event instances and passes what should be heard to an optional output. All
 * state sits in one static EngineState; an EventInstance carries only an id, which is looked up on
 * each call, so a handle to a freed instance does nothing or returns a default. The same id names
 * the voice in the output. The engine judges when a sound is over from the clock and the authored
 * length, without asking the output. Nothing here is locked, so the calls belong on one thread.
 */
#include "platform/AudioEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/Assets.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tessmoor {
namespace {

// The record keeps this many paths and drops the older half when it is full.
constexpr std::size_t kMaxFired = 100000;
// Released instances that never finish (no clock runs) are dropped beyond this many.
constexpr std::size_t kMaxReleased = 512;

// `event` points into the loaded bank's list, so it must be cleared or the instance dropped before
// that bank goes; UseBank and Reset see to this.
struct InstanceData {
    std::string path;
    // Null before a bank is loaded: the event is taken on trust and plays nothing.
    const AudioEventData* event = nullptr;
    PlaybackState state = PlaybackState::Starting;
    bool started = false;
    bool released = false;
    double startTime = 0;
    float volume = 1;
    std::map<std::string, float, std::less<>> parameters;
    Vec3 position;
};

struct EngineState {
    std::unique_ptr<AudioOutput> output;
    std::optional<AudioBankData> bank;
    std::map<std::uint32_t, InstanceData> instances;
    // Starts at 1 because id 0 marks the empty handle.
    std::uint32_t nextId = 1;
    std::array<float, kAudioBusCount> busVolumes{1, 1, 1};
    // Sounds with steps: when each was last started and at which step.
    struct StepState {
        double lastStart = 0;
        int step = -1;
    };
    // Kept by path and not by instance, so a new instance of the same event carries on the step
    // count of the last one.
    std::map<std::string, StepState, std::less<>> steps;
    std::vector<std::string> fired;
};

EngineState& State() {
    static EngineState state;
    return state;
}

// Without an Engine time stands at 0: a started sound with a length above 0 then ends only by
// Stop.
double Now() { return Engine::Exists() ? Engine::Get().time().time : 0.0; }

InstanceData* Find(std::uint32_t id) {
    auto& instances = State().instances;
    const auto it = instances.find(id);
    return it == instances.end() ? nullptr : &it->second;
}

// A sound of length 0.35 started at 2.0 is finished from 2.35 on. An instance without an event has
// no length and finishes only through the Stopped state.
bool Finished(const InstanceData& d, double now) {
    if (d.state == PlaybackState::Stopped)
        return true;
    // Music loops until stopped; a sound ends after its length.
    return d.started && d.event && !d.event->isMusic && now >= d.startTime + d.event->length;
}

// The first pass frees released instances that have finished and counts the released ones left.
// The second drops the oldest of those until kMaxReleased remain: with 520 left, 8 go. Music is
// passed over, so the count may stay above the limit. Dropped voices may still be sounding, hence
// the StopVoice before each erase.
void FreeFinished() {
    EngineState& s = State();
    const double now = Now();
    std::size_t released = 0;
    for (auto it = s.instances.begin(); it != s.instances.end();) {
        if (it->second.released && Finished(it->second, now)) {
            it = s.instances.erase(it);
            continue;
        }
        released += it->second.released ? 1 : 0;
        ++it;
    }
    // Ids grow, so the first released ones are the oldest.
    for (auto it = s.instances.begin(); released > kMaxReleased && it != s.instances.end();) {
        if (it->second.released && !(it->second.event && it->second.event->isMusic)) {
            if (s.output)
                s.output->StopVoice(it->first, StopMode::Immediate);
            it = s.instances.erase(it);
            --released;
        } else {
            ++it;
        }
    }
}

// 0 stands for a missing event, a missing parameter name and a value never set, so music starts
// with its first section by default.
float FirstParameterValue(const InstanceData& d) {
    if (!d.event || d.event->parameter.empty())
        return 0;
    const auto it = d.parameters.find(d.event->parameter);
    return it == d.parameters.end() ? 0 : it->second;
}

} // namespace

bool EventInstance::IsValid() const { return id_ != 0 && Find(id_) != nullptr; }

// Every start is recorded, even with no event or output to play it. A value or volume set
// beforehand reaches the output here, as the setters pass on only what belongs to a started
// instance.
void EventInstance::Start() {
    InstanceData* d = Find(id_);
    if (!d)
        return;
    EngineState& s = State();
    d->started = true;
    d->state = PlaybackState::Playing;
    d->startTime = Now();
    s.fired.push_back(d->path);
    // Entry 100001 triggers the cut, which drops the oldest 50000 at once; a cut for each new
    // entry would shift the whole list every time.
    if (s.fired.size() > kMaxFired)
        s.fired.erase(s.fired.begin(), s.fired.begin() + kMaxFired / 2);
    float parameter = FirstParameterValue(*d);
    if (d->event && !d->event->isMusic && d->event->files.size() > 1) {
        EngineState::StepState& step = s.steps[d->path];
        const int last = static_cast<int>(d->event->files.size()) - 1;
        // With three files and `resetSeconds` 1, starts at 0, 0.5, 1.2 and 1.9 give steps 0, 1, 2,
        // 2: the last file repeats. A start at 3.5 comes 1.6 after the last and goes back to 0.
        // The initial -1 makes the very first start step 0.
        step.step = step.step >= 0 && d->startTime - step.lastStart <= d->event->resetSeconds
                        ? std::min(step.step + 1, last)
                        : 0;
        step.lastStart = d->startTime;
        // Stored so that GetParameterByName("step") can tell which file was chosen.
        d->parameters["step"] = static_cast<float>(step.step);
        parameter = static_cast<float>(step.step);
    }
    if (s.output && d->event)
        s.output->StartVoice(id_, *d->event, d->volume, parameter);
}

// An instance not yet started, or already stopped, is left alone, so the mode of the first Stop
// stands.
void EventInstance::Stop(StopMode mode) {
    InstanceData* d = Find(id_);
    if (!d || !d->started || d->state == PlaybackState::Stopped)
        return;
    // The engine's state follows at once; the output fades out on its own.
    d->state = PlaybackState::Stopped;
    if (State().output)
        State().output->StopVoice(id_, mode);
}

// Only marks the instance; FreeFinished erases it later. One that was never started is set to
// Stopped, as it would otherwise never count as finished. Released music plays on until Stop.
void EventInstance::Release() {
    InstanceData* d = Find(id_);
    if (!d)
        return;
    d->released = true;
    if (!d->started)
        d->state = PlaybackState::Stopped;
}

PlaybackState EventInstance::GetPlaybackState() const {
    const InstanceData* d = Find(id_);
    if (!d)
        return PlaybackState::Stopped;
    // The stored state stays Playing when a sound runs out, so the clock is asked as well.
    return Finished(*d, Now()) ? PlaybackState::Stopped : d->state;
}

std::string EventInstance::GetPath() const {
    const InstanceData* d = Find(id_);
    return d ? d->path : std::string{};
}

float EventInstance::GetVolume() const {
    const InstanceData* d = Find(id_);
    return d ? d->volume : 0.0f;
}

void EventInstance::SetVolume(float volume) {
    InstanceData* d = Find(id_);
    if (!d || !std::isfinite(volume))
        return;
    d->volume = std::clamp(volume, 0.0f, 1.0f);
    if (State().output && d->started)
        State().output->SetVoiceVolume(id_, d->volume);
}

Result<void> EventInstance::SetParameterByName(std::string_view name, float value) {
    InstanceData* d = Find(id_);
    if (!d)
        return Error{"the event instance is gone"};
    if (!std::isfinite(value))
        return Error{"parameter \"" + std::string(name) + "\" of " + d->path + " cannot be set to a value that is not a number"};
    // An instance without an event accepts every name; one with an event accepts only that event's
    // own parameter.
    if (d->event && d->event->parameter != name)
        return Error{d->path + " has no parameter \"" + std::string(name) + "\""};
    d->parameters[std::string(name)] = value;
    if (State().output && d->started && d->event)
        State().output->SetVoiceParameter(id_, value);
    return {};
}

std::optional<float> EventInstance::GetParameterByName(std::string_view name) const {
    const InstanceData* d = Find(id_);
    if (!d)
        return std::nullopt;
    const auto it = d->parameters.find(name);
    if (it != d->parameters.end())
        return it->second;
    // A parameter never set stands at 0.
    if (d->event && d->event->parameter == name)
        return 0.0f;
    return std::nullopt;
}

void EventInstance::Set3DAttributes(Vec3 position) {
    // The mix is not spatial; the position is kept for whoever asks.
    if (InstanceData* d = Find(id_))
        d->position = position;
}

void AudioBus::SetVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Error("Volume of " + std::string(Path()) + " not changed: the value is not a number");
        return;
    }
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Stored even when there is no output; UseOutput hands the volumes to one installed later.
    State().busVolumes[static_cast<std::size_t>(id_)] = volume;
    if (State().output)
        State().output->SetBusVolume(id_, volume);
}

float AudioBus::GetVolume() const { return State().busVolumes[static_cast<std::size_t>(id_)]; }

Result<void> AudioEngine::LoadBank(std::string_view name) {
    EngineState& s = State();
    // A bank of the same name is not read again. Another name replaces the present bank, but only
    // in UseBank at the end, so a failed load leaves the old one in use.
    if (s.bank && s.bank->name == name)
        return {};
    const std::string folder = "audio";
    const std::string file = folder + "/" + std::string(name) + ".bank.json";
    Result<std::string> text = Assets::ReadText(file);
    if (!text)
        return Error{"Bank " + std::string(name) + " not loaded: " + text.error()};
    std::vector<std::string> problems;
    Result<AudioBankData> bank = ParseAudioBank(text.value(), Assets::Root() + "/" + file, problems);
    for (const std::string& p : problems)
        Log::Error(p);
    if (!bank)
        return Error{"Bank " + std::string(name) + " not loaded: " + bank.error()};
    // Must be set before UseBank, which passes the bank and its folder on to the output.
    bank.value().folder = folder;
    UseBank(std::move(bank).value());
    return {};
}

bool AudioEngine::IsBankLoaded(std::string_view name) {
    EngineState& s = State();
    return s.bank && s.bank->name == name && (!s.output || s.output->BankLoaded());
}

// The order matters: the instances let go of their events before the assignment destroys the old
// list, and the index is built before anything looks up a path.
void AudioEngine::UseBank(AudioBankData bank) {
    EngineState& s = State();
    // Instances made before hold no event; they play nothing and end when stopped.
    for (auto& [id, d] : s.instances)
        d.event = nullptr;
    s.bank = std::move(bank);
    s.bank->Index();
    if (s.output)
        s.output->LoadBank(*s.bank);
}

bool AudioEngine::HasEvent(std::string_view path) {
    const EngineState& s = State();
    return !s.bank || s.bank->Find(path) != nullptr;
}

// An unknown path gives the empty handle, on which Start and Stop do nothing. Before a bank is
// loaded every path gets an instance.
EventInstance AudioEngine::CreateInstance(std::string_view path) {
    EngineState& s = State();
    if (!HasEvent(path))
        return {};
    // Finished instances go once a frame (Update); here only when far too many are held.
    if (s.instances.size() > kMaxReleased)
        FreeFinished();
    InstanceData d;
    d.path = std::string(path);
    d.event = s.bank ? s.bank->Find(path) : nullptr;
    // Growing ids keep the map in order of creation, on which FreeFinished relies.
    const std::uint32_t id = s.nextId++;
    s.instances.emplace(id, std::move(d));
    return EventInstance(id);
}

std::optional<AudioBus> AudioEngine::GetBus(std::string_view path) {
    AudioBusId id;
    if (!BusByPath(path, id))
        return std::nullopt;
    return AudioBus(id);
}

void AudioEngine::Update() {
    FreeFinished();
    if (State().output)
        State().output->Update();
}

// The former output is destroyed by the assignment. The new one gets the bus volumes and the bank,
// but instances already playing are not started again on it.
void AudioEngine::UseOutput(std::unique_ptr<AudioOutput> output) {
    EngineState& s = State();
    s.output = std::move(output);
    if (!s.output)
        return;
    for (int i = 0; i < kAudioBusCount; ++i)
        s.output->SetBusVolume(static_cast<AudioBusId>(i), s.busVolumes[static_cast<std::size_t>(i)]);
    if (s.bank)
        s.output->LoadBank(*s.bank);
}

AudioOutput* AudioEngine::Output() { return State().output.get(); }
const std::vector<std::string>& AudioEngine::Fired() { return State().fired; }
void AudioEngine::ClearFired() { State().fired.clear(); }
std::size_t AudioEngine::InstanceCount() { return State().instances.size(); }

void AudioEngine::Reset() {
    EngineState& s = State();
    // Runs before the instances are cleared, since their ids are the only record of which voices
    // to stop.
    if (s.output)
        for (const auto& [id, d] : s.instances)
            if (d.started)
                s.output->StopVoice(id, StopMode::Immediate);
    s.bank.reset();
    // `nextId` is not set back, so a handle from before the reset cannot match a new instance.
    s.instances.clear();
    s.steps.clear();
    s.fired.clear();
    s.busVolumes = {1, 1, 1};
    if (s.output)
        for (int i = 0; i < kAudioBusCount; ++i)
            s.output->SetBusVolume(static_cast<AudioBusId>(i), 1);
}

} // namespace tessmoor
