/*
 * Plays sounds and music by event path, keeps handles to what it started, and sets bus volumes.
 * The handles and the warnings already given live in one shared state behind the static methods,
 * until Reset empties it. The component side supplies the timing: OnStart asks for the bank, and
 * Update drives the audio engine, applies the stored volumes once the bank is loaded and from then
 * on regularly drops finished sounds. Copies of one sound may overlap, while a music event that is
 * already listed is not started again.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "persist/PreferenceKeys.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Tween.h"

namespace tessmoor {
namespace {

constexpr const char* kBankName = "Master";

// CleanUpSoundInstances prunes the sound list alone; a music entry stays until StopMusicEvent or
// Reset takes it out.
struct ManagerState {
    std::vector<EventInstance> musicInstances;
    std::vector<EventInstance> soundInstances;
    // Names already warned about, so that a missing sound fired every turn logs once.
    std::set<std::string, std::less<>> warned;
};
// Created on first use, so a call made during static initialisation finds it ready.
ManagerState& State() {
    static ManagerState state;
    return state;
}

std::string SoundPath(std::string_view name) { return "event:/Sound/" + std::string(name); }
std::string MusicPath(MusicEvent m) { return "event:/Music/" + std::string(ToString(m)); }

void WarnOnce(const std::string& key, const std::string& line) {
    // insert reports true only for a new key. The key is separate from the text, so messages with
    // changing numbers can still count as one warning.
    if (State().warned.insert(key).second)
        Log::Error(line);
}

// Gives the first match, which is the oldest when a sound is listed more than once. The iterator
// is good only until the list changes.
std::vector<EventInstance>::iterator FindByPath(std::vector<EventInstance>& list, const std::string& path) {
    return std::find_if(list.begin(), list.end(), [&path](const EventInstance& i) { return i.GetPath() == path; });
}

// The music parameter is set as a number, so labels are translated here. The match is exact,
// including case; an unknown label gives nullopt and the music keeps its section.
std::optional<float> SectionOfLabel(std::string_view label) {
    if (label == "Menu")
        return 0.0f;
    if (label == "InGame")
        return 1.0f;
    if (label == "Scoreboard")
        return 2.0f;
    return std::nullopt;
}

const char* BusPathOf(AudioManager::VolumeType t) {
    switch (t) {
    case AudioManager::VolumeType::Master: return "bus:/Master";
    case AudioManager::VolumeType::Music: return "bus:/Master/Music";
    case AudioManager::VolumeType::Sound: return "bus:/Master/Sound";
    }
    return "bus:/Master";
}

std::string VolumeText(float v) {
    std::string text = std::to_string(v);
    // "0.500000" reads as "0.5".
    if (text.find('.') != std::string::npos) {
        // Zeros go first, then a point left at the end: "1.000000" becomes "1." and then "1". Text
        // without a point, as for a value that is not a number, never gets here.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

} // namespace

std::string_view ToString(MusicEvent e) {
    switch (e) {
    case MusicEvent::MusicGameplay: return "MusicGameplay";
    }
    return {};
}

std::string_view ToString(AudioManager::VolumeType t) {
    switch (t) {
    case AudioManager::VolumeType::Master: return "Master";
    case AudioManager::VolumeType::Music: return "Music";
    case AudioManager::VolumeType::Sound: return "Sound";
    }
    return {};
}

// These are the live lists, not copies: what a caller changes in them changes for the manager too.
std::vector<EventInstance>& AudioManager::musicInstances() { return State().musicInstances; }
std::vector<EventInstance>& AudioManager::soundInstances() { return State().soundInstances; }

void AudioManager::PlaySoundEvent(SoundEvent soundEvent) {
    const std::string_view name = ToString(soundEvent);
    const std::string path = SoundPath(name);
    // An empty name is caught as well, since its path would be just the bare prefix.
    if (name.empty() || !AudioEngine::HasEvent(path)) {
        WarnOnce(path, "Sound event not found: " + std::string(name.empty() ? "(no name)" : name));
        return;
    }
    EventInstance instance = AudioEngine::CreateInstance(path);
    // Placed at the camera before the start, so the sound begins there. Without an engine there is
    // no camera to ask, and the step is skipped.
    if (Engine::Exists())
        instance.Set3DAttributes(Engine::Get().camera().position);
    // The list holds a copy while Start and Release go through the local variable, so
    // EventInstance has to behave as a handle to one shared sound.
    State().soundInstances.push_back(instance);
    instance.Start();
    Log::Write("Play Sound: " + path);
    // Sounds are released straight after starting; music is released in StopMusicEvent instead.
    instance.Release();
}

void AudioManager::PlaySoundEvent(std::string_view name) {
    // Resolving the name to the enum sends both overloads through the same check, listing and log
    // line.
    if (auto e = SoundEventByName(name)) {
        PlaySoundEvent(*e);
        return;
    }
    WarnOnce(SoundPath(name), "Unknown sound event: " + std::string(name));
}

// One call ends one entry: of three listed copies of a sound, two play on. It cuts off at once,
// where music may fade.
void AudioManager::StopSoundEvent(SoundEvent soundEvent) {
    auto& list = State().soundInstances;
    const auto it = FindByPath(list, SoundPath(ToString(soundEvent)));
    if (it == list.end())
        return;
    it->Stop(StopMode::Immediate);
    it->Release();
    list.erase(it);
}

void AudioManager::PlayMusicEvent(MusicEvent musicEvent) {
    const std::string path = MusicPath(musicEvent);
    auto& list = State().musicInstances;
    const auto running = FindByPath(list, path);
    // A repeated request leaves the running music alone instead of restarting it or layering a
    // second copy.
    if (running != list.end()) {
        Log::Write("Music already playing: " + path);
        return;
    }
    Log::Write("Play Music: " + path);
    EventInstance instance = AudioEngine::CreateInstance(path);
    // Checked before listing, so a failed creation leaves no entry behind and a later call tries
    // again, without a second warning.
    if (!instance.IsValid()) {
        WarnOnce(path, "Music event not found: " + path);
        return;
    }
    instance.Start();
    list.push_back(instance);
}

void AudioManager::StopMusicEvent(MusicEvent musicEvent) {
    Log::Write("Stop Music Event");
    auto& list = State().musicInstances;
    const auto it = FindByPath(list, MusicPath(musicEvent));
    if (it == list.end())
        return;
    // The entry goes at once although the music may still be fading, so a PlayMusicEvent right
    // after this starts a new instance.
    it->Stop(StopMode::AllowFadeOut);
    it->Release();
    list.erase(it);
}

void AudioManager::SetMusicParameter(MusicEvent musicEvent, std::string_view label) {
    auto& list = State().musicInstances;
    const std::string path = MusicPath(musicEvent);
    const auto it = FindByPath(list, path);
    if (it == list.end())
        return;
    Log::Write("Change parameter on " + path + " to " + std::string(label));
    // The request is already logged at this point, so an unknown label shows up as a change line
    // with no result after it.
    const std::optional<float> value = SectionOfLabel(label);
    if (!value)
        return;
    const Result<void> set = it->SetParameterByName(kMusicParameter, *value);
    Log::Write(set ? std::string("OK") : set.error());
}

float AudioManager::GetVolumeForMusicEvent(MusicEvent musicEvent) {
    auto& list = State().musicInstances;
    const auto it = FindByPath(list, MusicPath(musicEvent));
    // 0 can mean either that the music is not listed or that its volume is 0.
    return it == list.end() ? 0.0f : it->GetVolume();
}

void AudioManager::ChangeVolumeForMusicEvent(MusicEvent musicEvent, float volume) {
    auto& list = State().musicInstances;
    const auto it = FindByPath(list, MusicPath(musicEvent));
    if (it == list.end() || !std::isfinite(volume))
        return;
    // The fade outlives this call, so it captures its own handle; an iterator could dangle once
    // the list changes.
    EventInstance instance = *it;
    // With no engine to run a fade, the volume jumps straight to its target.
    if (!Engine::Exists()) {
        instance.SetVolume(volume);
        return;
    }
    // The manager's node owns the fade, so it ends with the manager.
    DoValue(Instance(), instance.GetVolume(), volume, kMusicFadeSeconds,
            [instance](float v) mutable { instance.SetVolume(v); })
        .SetEase(Ease::OutSine);
}

void AudioManager::SetVolume(float volume, VolumeType volumeType) {
    Log::Write("set volume to " + VolumeText(volume) + " for " + std::string(ToString(volumeType)));
    float safe = volume;
    // Tested before the range, because not-a-number fails both comparisons below and would slip
    // through. Infinity also takes the fallback instead of being clamped, while 1.5 becomes 1 and
    // -0.2 becomes 0.
    if (!std::isfinite(volume)) {
        safe = kFallbackVolume;
        WarnOnce("volume-nan-" + std::string(ToString(volumeType)),
                 "Volume for " + std::string(ToString(volumeType)) + " is not a number; " + VolumeText(safe) +
                     " is used");
    } else if (volume < 0 || volume > 1) {
        safe = std::clamp(volume, 0.0f, 1.0f);
        WarnOnce("volume-range-" + std::string(ToString(volumeType)),
                 "Volume " + VolumeText(volume) + " for " + std::string(ToString(volumeType)) +
                     " is outside 0 to 1; " + VolumeText(safe) + " is used");
    }
    // If the bus is not available the value is dropped, not kept for later.
    if (auto bus = AudioEngine::GetBus(BusPathOf(volumeType)))
        bus->SetVolume(safe);
}

float AudioManager::GetVolume(VolumeType volumeType) {
    const auto bus = AudioEngine::GetBus(BusPathOf(volumeType));
    return bus ? bus->GetVolume() : 0.0f;
}

void AudioManager::CleanUpSoundInstances() {
    auto& list = State().soundInstances;
    // Validity is tested first, so the playback state is asked only of valid handles.
    std::erase_if(list, [](const EventInstance& i) {
        return !i.IsValid() || i.GetPlaybackState() == PlaybackState::Stopped;
    });
}

void AudioManager::Reset() {
    ManagerState& s = State();
    s.musicInstances.clear();
    s.soundInstances.clear();
    // Forgetting the keys lets the same problems be logged again.
    s.warned.clear();
}

void AudioManager::OnStart() {
    if (IsDuplicate())
        return;
    // Set even when loading fails, which does no harm because Update also waits for the bank to
    // report itself loaded.
    bankRequested_ = true;
    if (Result<void> loading = AudioEngine::LoadBank(kBankName); !loading) {
        // The game goes on in silence; every path is taken and nothing plays. Said once per
        // run, however many times the scenes make a manager.
        WarnOnce("bank", loading.error());
    }
}

void AudioManager::Update(float deltaTime) {
    // Runs before the early return below, so the audio engine is also driven while the bank is
    // still loading.
    AudioEngine::Update();
    if (!volumesApplied && bankRequested_ && AudioEngine::IsBankLoaded(kBankName)) {
        volumesApplied = true;
        Log::Write(std::string("Bank Loaded: ") + kBankName);
        ApplyStoredVolumes();
    }
    if (!volumesApplied)
        return;
    sinceCleanUp_ += deltaTime;
    if (sinceCleanUp_ >= kCleanUpSeconds) {
        // Reset to zero, not reduced by the interval, so one very long frame causes a single
        // clean-up.
        sinceCleanUp_ = 0;
        CleanUpSoundInstances();
    }
}

void AudioManager::ApplyStoredVolumes() {
    const PreferenceStore& store = Preferences::Get();
    // A volume that was never stored reads as 0, which silences its bus. The master bus is not
    // touched here.
    const float sound = store.GetFloat(prefs::soundVolume, 0);
    const float music = store.GetFloat(prefs::musicVolume, 0);
    Log::Write(VolumeText(sound) + " / " + VolumeText(music));
    SetVolume(sound, VolumeType::Sound);
    SetVolume(music, VolumeType::Music);
}

// Clears the guard that Update checks, so the stored volumes can be applied afresh.
void AudioManager::OnInstanceDestroy() { volumesApplied = false; }

} // namespace tessmoor
