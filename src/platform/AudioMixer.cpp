/*
 * Mixes the sounding voices into interleaved stereo, with decoding, control and rendering kept
 * apart. The control calls put Commands into a queue under a mutex; Render takes the whole batch,
 * applies it to `voices_` and mixes, so the voices are touched by Render alone. LoadBank starts a
 * thread that decodes each event into a Slot and then sets its ready flag. A start that comes
 * before its slot is ready waits in `pending_` until Update posts it, so Update has to be called
 * regularly.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Log.h"

namespace tessmoor {

// Carries everything Apply needs, sample data included through shared pointers, so rendering never
// looks at slots or the bank. Which fields count depends on `kind`.
struct AudioMixer::Command {
    enum class Kind { Start, Stop, Volume, Parameter, Bus };
    Kind kind = Kind::Start;
    std::uint32_t voice = 0;
    std::vector<std::shared_ptr<const SampleData>> data;
    bool isMusic = false;
    AudioBusId bus = AudioBusId::Sound;
    // The instance volume, the section, or the bus volume.
    float value = 0;
    float eventVolume = 1;
    float parameter = 0;
    std::uint64_t barFrames = 0;
    std::uint64_t crossfadeFrames = 0;
    StopMode mode = StopMode::Immediate;
};

struct AudioMixer::Voice {
    std::uint32_t id = 0;
    std::vector<std::shared_ptr<const SampleData>> data;
    bool isMusic = false;
    AudioBusId bus = AudioBusId::Sound;
    float eventVolume = 1;
    // `target` is the volume last asked for and `gain` the one reached at the end of the last
    // block; MixVoice ramps from one to the other.
    float target = 1;
    float gain = 1;
    // A sound's read position, in frames.
    std::size_t position = 0;
    // Music: frames since it began (the bar grid counts from there), the sounding section,
    // the one waiting for the next bar, and the one fading out.
    std::uint64_t time = 0;
    int section = 0;
    // -1 means that no change is waiting; `fromSection` uses -1 likewise for no cross-fade.
    int nextSection = -1;
    std::uint64_t switchAt = 0;
    int fromSection = -1;
    std::uint64_t fadeStart = 0;
    // A divisor in Apply, and so never 0; PostStart keeps it at 1 or more.
    std::uint64_t barFrames = 1;
    std::uint64_t crossfadeFrames = 1;
    // Stopping: the stop ramp runs from 1 to 0, `stopStep` each frame.
    bool stopping = false;
    float stopGain = 1;
    float stopStep = 0;
    bool done = false;
};

namespace {
// Rounds to the nearest index and clamps it: with three files 1.6 gives 2, -1 gives 0 and 7 gives
// 2. `count` must be at least 1, or the upper bound falls below the lower; PostStart posts no
// voice without files.
int SectionOf(float value, std::size_t count) {
    const long rounded = std::lround(value);
    return static_cast<int>(std::clamp<long>(rounded, 0, static_cast<long>(count) - 1));
}

// Left and right of frame `frame` of data, looping when `loop`.
inline void ReadFrame(const SampleData& d, std::uint64_t frame, float& left, float& right) {
    // Frame numbers past the end wrap round: with 1000 stereo frames, frame 1002 is frame 2,
    // samples 4 and 5. Mono goes to both sides. The check for no frames keeps the modulo from
    // dividing by zero.
    const std::size_t frames = d.Frames();
    if (frames == 0) {
        left = right = 0;
        return;
    }
    const std::size_t i = static_cast<std::size_t>(frame % frames) * static_cast<std::size_t>(d.channels);
    left = d.samples[i];
    right = d.channels > 1 ? d.samples[i + 1] : left;
}
} // namespace

AudioMixer::AudioMixer(int sampleRate, Decoder decoder) : sampleRate_(sampleRate), decoder_(std::move(decoder)) {
    // Apply never holds more voices than this, so adding one while rendering does not move the
    // vector to new memory.
    voices_.reserve(2 * kMaxVoices);
}

// The loader uses members of this object, so it must end before they go. Destroying a thread still
// joinable would also terminate the program. The wait lasts until the whole bank is decoded.
AudioMixer::~AudioMixer() {
    if (loader_.joinable())
        loader_.join();
}

void AudioMixer::LoadBank(const AudioBankData& bank) {
    if (loading_)
        return;
    // Set before any work, so a further call returns at once and never assigns to a thread that is
    // still joinable.
    loading_ = true;
    std::vector<AudioEventData> order = bank.events;
    // Sounds are decoded before music, each group in the order of the bank.
    std::stable_partition(order.begin(), order.end(), [](const AudioEventData& e) { return !e.isMusic; });
    // All slots exist before the thread starts: the vector does not grow while the thread indexes
    // it, and slot i belongs to order[i].
    for (const AudioEventData& e : order) {
        slotByPath_.emplace(e.path, slots_.size());
        slots_.push_back(std::make_unique<Slot>());
    }
    // The thread owns its copies of the event list and the folder, so `bank` need not outlive the
    // call.
    loader_ = std::thread([this, order = std::move(order), folder = bank.folder]() {
        std::vector<std::string> problems;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const AudioEventData& event = order[i];
            std::vector<std::shared_ptr<const SampleData>> files;
            for (const std::string& file : event.files) {
                Result<SampleData> data = decoder_(folder + "/" + file, sampleRate_);
                if (!data) {
                    problems.push_back(event.path + " plays nothing: " + data.error());
                    // One file that fails empties the whole event. Keeping the others would shift
                    // the section and step numbers. PostStart drops events without files.
                    files.clear();
                    break;
                }
                files.push_back(std::make_shared<const SampleData>(std::move(data).value()));
            }
            slots_[i]->files = std::move(files);
            // The files are written first and the flag is set with release order; whoever reads it
            // as true with acquire order sees the complete list. `loadProblems_` and `loaded_`
            // follow the same pattern below.
            slots_[i]->ready.store(true, std::memory_order_release);
        }
        loadProblems_ = std::move(problems);
        loaded_.store(true, std::memory_order_release);
    });
}

bool AudioMixer::BankLoaded() {
    if (!loaded_.load(std::memory_order_acquire))
        return false;
    if (!problemsLogged_) {
        // Logged here, on the main loop, once: the log is not for other threads.
        problemsLogged_ = true;
        for (const std::string& p : loadProblems_)
            Log::Error(p);
    }
    return true;
}

void AudioMixer::StartVoice(std::uint32_t voice, const AudioEventData& event, float volume, float parameter) {
    const auto it = slotByPath_.find(event.path);
    if (it == slotByPath_.end())
        return;
    const Slot& slot = *slots_[it->second];
    if (!slot.ready.load(std::memory_order_acquire)) {
        // Keeps a copy of the event along with the time of firing, from which Update decides
        // whether a sound has waited too long.
        pending_.push_back({voice, it->second, event, volume, parameter, std::chrono::steady_clock::now()});
        return;
    }
    PostStart(voice, slot, event, volume, parameter);
}

void AudioMixer::PostStart(std::uint32_t voice, const Slot& slot, const AudioEventData& event, float volume,
                           float parameter) {
    if (slot.files.empty())
        return;
    Command c;
    c.kind = Command::Kind::Start;
    c.voice = voice;
    c.data = slot.files;
    c.isMusic = event.isMusic;
    c.bus = event.bus;
    c.value = volume;
    c.eventVolume = event.volume;
    c.parameter = parameter;
    // A bar of 2.4 seconds at 48000 frames a second is 115200 frames, and a cross-fade of 0.1
    // seconds is 4800. The minimum of 1 keeps the divisions in Apply and MixVoice defined.
    c.barFrames = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(event.barSeconds * sampleRate_)));
    c.crossfadeFrames =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(event.crossfadeSeconds * sampleRate_)));
    Post(std::move(c));
}

void AudioMixer::Update() {
    if (pending_.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(pending_, [this, now](const PendingStart& p) {
        const Slot& slot = *slots_[p.slot];
        if (slot.ready.load(std::memory_order_acquire)) {
            PostStart(p.voice, slot, p.event, p.volume, p.parameter);
            return true;
        }
        // A sound still not decoded after the allowed delay is given up, as it would come too late
        // for its cause; music waits as long as it takes.
        return !p.event.isMusic && now - p.firedAt > std::chrono::duration<double>(kMaxStartDelaySeconds);
    });
}

void AudioMixer::StopVoice(std::uint32_t voice, StopMode mode) {
    // A waiting start must go too, or Update would start the voice after its stop. The command is
    // posted in any case; Apply ignores ids it does not know.
    std::erase_if(pending_, [voice](const PendingStart& p) { return p.voice == voice; });
    Command c;
    c.kind = Command::Kind::Stop;
    c.voice = voice;
    c.mode = mode;
    Post(std::move(c));
}

void AudioMixer::SetVoiceVolume(std::uint32_t voice, float volume) {
    // A waiting start takes the new value, since a command that reaches Apply before the voice
    // exists has no effect. SetVoiceParameter does the same.
    for (PendingStart& p : pending_)
        if (p.voice == voice)
            p.volume = volume;
    Command c;
    c.kind = Command::Kind::Volume;
    c.voice = voice;
    c.value = volume;
    Post(std::move(c));
}

void AudioMixer::SetVoiceParameter(std::uint32_t voice, float value) {
    for (PendingStart& p : pending_)
        if (p.voice == voice)
            p.parameter = value;
    Command c;
    c.kind = Command::Kind::Parameter;
    c.voice = voice;
    c.value = value;
    Post(std::move(c));
}

void AudioMixer::SetBusVolume(AudioBusId bus, float volume) {
    Command c;
    c.kind = Command::Kind::Bus;
    c.bus = bus;
    c.value = volume;
    Post(std::move(c));
}

// Commands keep the order of the calls, so a volume posted after a start finds its voice. The lock
// covers just the push, as Render gives up on a queue it finds locked.
void AudioMixer::Post(Command command) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(command));
}

void AudioMixer::Apply(const Command& c) {
    if (c.kind == Command::Kind::Bus) {
        // Sets the target alone; the next mix ramps towards it, which avoids a click.
        busTarget_[static_cast<int>(c.bus)] = c.value;
        return;
    }
    if (c.kind == Command::Kind::Start) {
        auto v = std::make_unique<Voice>();
        v->id = c.voice;
        v->data = c.data;
        v->isMusic = c.isMusic;
        v->bus = c.bus;
        v->eventVolume = c.eventVolume;
        // Both equal, so a new voice begins at its full level without a ramp.
        v->target = v->gain = c.value;
        v->barFrames = c.barFrames;
        v->crossfadeFrames = c.crossfadeFrames;
        v->section = SectionOf(c.parameter, v->data.size());
        // Voices already fading out do not count against the limit.
        std::size_t sounding = 0;
        for (const auto& other : voices_)
            sounding += other->stopping ? 0 : 1;
        if (sounding >= kMaxVoices) {
            // New voices go to the end and erasing keeps the order, so the first match is the
            // oldest sound. Music never gives way: if nothing else sounds, the new voice is added
            // on top.
            const auto oldest = std::find_if(voices_.begin(), voices_.end(),
                                             [](const auto& o) { return !o->isMusic && !o->stopping; });
            if (oldest != voices_.end()) {
                (*oldest)->stopping = true;
                (*oldest)->stopStep = 1.0f / (kImmediateStopSeconds * static_cast<float>(sampleRate_));
            }
        }
        // Ramping voices end within milliseconds; past twice the limit a new one waits out.
        if (voices_.size() >= 2 * kMaxVoices)
            return;
        voices_.push_back(std::move(v));
        return;
    }
    const auto it = std::find_if(voices_.begin(), voices_.end(), [&c](const auto& v) { return v->id == c.voice; });
    if (it == voices_.end())
        return;
    Voice& v = **it;
    switch (c.kind) {
    case Command::Kind::Stop: {
        const float seconds = c.mode == StopMode::Immediate ? kImmediateStopSeconds
                              : v.isMusic                   ? kMusicFadeOutSeconds
                                                            : kSoundFadeOutSeconds;
        v.stopping = true;
        // The larger step wins, so a second stop can shorten a fade under way but not lengthen it.
        v.stopStep = std::max(v.stopStep, 1.0f / (seconds * static_cast<float>(sampleRate_)));
        break;
    }
    case Command::Kind::Volume: v.target = c.value; break;
    case Command::Kind::Parameter: {
        // A sound's file is chosen at its start and stays.
        if (!v.isMusic)
            break;
        const int section = SectionOf(c.value, v.data.size());
        // Going back to the section now playing cancels a change that still waits for its bar.
        if (section == v.section) {
            v.nextSection = -1;
            break;
        }
        // With 115200 frames to a bar and the voice at frame 300000, two bars are complete and the
        // change falls at 3 * 115200 = 345600.
        v.nextSection = section;
        // The next bar line from now; a change exactly on one waits for the following.
        v.switchAt = (v.time / v.barFrames + 1) * v.barFrames;
        break;
    }
    default: break;
    }
}

// Adds one voice to `out`, which Render has cleared. Volume and bus gain run in a straight line
// across the block: from 1 to 0 over 480 frames, frame 240 is at 0.5. The next block starts from
// the value this one aimed at, so there is no jump between blocks.
void AudioMixer::MixVoice(Voice& v, float* out, int frames, float busStart, float busEnd) {
    const float gainStart = v.gain * v.eventVolume;
    const float gainEnd = v.target * v.eventVolume;
    const float step = 1.0f / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) * step;
        float gain = (gainStart + (gainEnd - gainStart) * t) * (busStart + (busEnd - busStart) * t);
        if (v.stopping) {
            // The ramp runs on from block to block; once it reaches 0 the voice is marked and
            // Render erases it after the mix.
            v.stopGain -= v.stopStep;
            if (v.stopGain <= 0) {
                v.done = true;
                break;
            }
            gain *= v.stopGain;
        }
        float left = 0, right = 0;
        if (v.isMusic) {
            // `time` is not set back at the change: both sections are read at the same frame
            // count, so the new one enters in step with the old one.
            if (v.nextSection >= 0 && v.time >= v.switchAt) {
                v.fromSection = v.section;
                v.section = v.nextSection;
                v.nextSection = -1;
                v.fadeStart = v.time;
            }
            ReadFrame(*v.data[static_cast<std::size_t>(v.section)], v.time, left, right);
            if (v.fromSection >= 0) {
                // Halfway, at frame 2400 of 4800, k is 0.5 and both gains are about 0.707, whose
                // squares add up to 1.
                const float k = static_cast<float>(v.time - v.fadeStart) / static_cast<float>(v.crossfadeFrames);
                if (k >= 1) {
                    v.fromSection = -1;
                } else {
                    // Equal power: the level holds through the change of two unlike sections.
                    const float in = std::sin(k * std::numbers::pi_v<float> / 2);
                    const float outGain = std::cos(k * std::numbers::pi_v<float> / 2);
                    float oldLeft, oldRight;
                    ReadFrame(*v.data[static_cast<std::size_t>(v.fromSection)], v.time, oldLeft, oldRight);
                    left = left * in + oldLeft * outGain;
                    right = right * in + oldRight * outGain;
                }
            }
            ++v.time;
        } else {
            // A sound's parameter is its step.
            const SampleData& d = *v.data[static_cast<std::size_t>(v.section)];
            // The end is checked before reading because ReadFrame would wrap round and repeat the
            // sound.
            if (v.position >= d.Frames()) {
                v.done = true;
                break;
            }
            ReadFrame(d, v.position, left, right);
            ++v.position;
        }
        out[2 * i] += left * gain;
        out[2 * i + 1] += right * gain;
    }
    v.gain = v.target;
}

// `frames` counts left and right pairs. Commands are applied before mixing, so what was taken from
// the queue is heard from the first frame of this block.
void AudioMixer::Render(float* out, int frames) {
    {
        // Never waits: commands posted while the main loop holds the queue come next block.
        std::unique_lock lock(queueMutex_, std::try_to_lock);
        // `taken_` is empty at this point, so the swap leaves an empty queue behind and the lock
        // is held for a moment only.
        if (lock.owns_lock())
            taken_.swap(queue_);
    }
    for (const Command& c : taken_)
        Apply(c);
    // Without this the next swap would put the applied commands back into the queue and they would
    // run again.
    taken_.clear();

    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
    const float masterStart = busGain_[0];
    const float masterEnd = busTarget_[0];
    for (auto& v : voices_) {
        const int bus = static_cast<int>(v->bus);
        // A music voice's bus gain is multiplied by the master's: 0.5 under a master of 0.5 gives
        // 0.25.
        MixVoice(*v, out, frames, busGain_[bus] * masterStart, busTarget_[bus] * masterEnd);
    }
    // Only after the last voice, as each voice needs the old gains as the start of its ramp.
    for (int b = 0; b < kAudioBusCount; ++b)
        busGain_[b] = busTarget_[b];
    std::erase_if(voices_, [](const auto& v) { return v->done; });
    // The share of the gap to full gain that is recovered each frame; after kLimiterReleaseSeconds
    // about 37 percent of the gap is left.
    const float release = 1.0f - std::exp(-1.0f / (kLimiterReleaseSeconds * static_cast<float>(sampleRate_)));
    for (int i = 0; i < frames; ++i) {
        float& left = out[2 * i];
        float& right = out[2 * i + 1];
        const float peak = std::max(std::abs(left), std::abs(right));
        // The gain drops at once on the frame that is too loud: a peak of twice kLimit brings it
        // to 0.5. Both sides share it, which keeps the stereo balance, and it carries over into
        // the next block.
        if (peak * limiterGain_ > kLimit)
            limiterGain_ = kLimit / peak;
        left = std::clamp(left * limiterGain_, -1.0f, 1.0f);
        right = std::clamp(right * limiterGain_, -1.0f, 1.0f);
        limiterGain_ += (1.0f - limiterGain_) * release;
    }
    activeVoices_.store(static_cast<int>(voices_.size()), std::memory_order_release);
    framesRendered_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_acq_rel);
}

} // namespace tessmoor
