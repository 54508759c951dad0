#pragma once
// All sound goes through here. The game names sounds by SoundEvent and the music by
// MusicEvent; the manager turns them into the event paths "event:/Sound/" + name and
// "event:/Music/" + name on the audio engine, steers the music's section by the parameter
// "MusicScene", and sets the volumes of the three buses.
//
// The calls are static and work with or without the manager's node: a headless tool fires
// sounds with no manager at all. The node (one for the app, made in the first scene) loads
// the bank "Master", applies the stored volumes once it has loaded, and keeps the list of
// sound instances trim.
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundEvent.h"
#include "platform/AudioEngine.h"
#include "platform/Manager.h"

namespace tessmoor {

enum class MusicEvent : std::int32_t { MusicGameplay = 0 };
std::string_view ToString(MusicEvent e);

class AudioManager : public SingleInstance<AudioManager> {
public:
    enum class VolumeType : std::int32_t { Master = 0, Music = 1, Sound = 2 };

    // The music's sections by the label a caller passes: "Menu" 0, "InGame" 1, "Scoreboard" 2.
    static constexpr const char* kMusicParameter = "MusicScene";
    // Seconds between two clean-ups of the sound list.
    static constexpr float kCleanUpSeconds = 3;
    // The volume a stored value that is not a number stands for: the first start's.
    static constexpr float kFallbackVolume = 0.5f;
    static constexpr float kMusicFadeSeconds = 1;

    static void PlaySoundEvent(SoundEvent soundEvent);
    // A sound named at run time, such as a kingdom's "FireCrystalActive"; an unknown name
    // logs a warning and plays nothing.
    static void PlaySoundEvent(std::string_view name);
    // Stops the oldest started instance of the sound at once.
    static void StopSoundEvent(SoundEvent soundEvent);

    // Starts the music unless it runs already.
    static void PlayMusicEvent(MusicEvent musicEvent);
    // Stops the music, letting it fade out.
    static void StopMusicEvent(MusicEvent musicEvent);
    // Picks the music's section by label; no running music or another label changes nothing.
    static void SetMusicParameter(MusicEvent musicEvent, std::string_view label);
    // The running music's own volume (0 when it does not run), and a fade of it over 1 s.
    static float GetVolumeForMusicEvent(MusicEvent musicEvent);
    static void ChangeVolumeForMusicEvent(MusicEvent musicEvent, float volume);

    // Sets a bus: 1 is the authored level, 0 silence. Values outside 0..1 are clamped and a
    // value that is not a number stands for 0.5; either is logged.
    static void SetVolume(float volume, VolumeType volumeType);
    static float GetVolume(VolumeType volumeType);

    static std::vector<EventInstance>& musicInstances();
    static std::vector<EventInstance>& soundInstances();

    // Drops finished instances from the sound list.
    static void CleanUpSoundInstances();
    // Forgets the lists and the warnings already given (tests).
    static void Reset();

    // Whether the bank has loaded and the stored volumes are applied.
    bool volumesApplied = false;

    void OnStart() override;
    void Update(float deltaTime) override;

private:
    void OnInstanceDestroy() override;
    void ApplyStoredVolumes();
    float sinceCleanUp_ = 0;
    bool bankRequested_ = false;
};

std::string_view ToString(AudioManager::VolumeType t);

} // namespace tessmoor
