#pragma once
// A bank of audio events: for every event path, what it plays, on which bus and how loud.
// Banks are data, "audio/<name>.bank.json" below the asset root:
//
//   {"name": "Master", "events": [
//     {"path": "event:/Sound/CardFlip", "bus": "bus:/Master/Sound",
//      "file": "Sound/CardFlip.ogg", "length": 0.35, "volume": 0.8},
//     {"path": "event:/Music/MusicGameplay", "bus": "bus:/Master/Music",
//      "sections": ["Music/Menu.ogg", "Music/InGame.ogg", "Music/Scoreboard.ogg"],
//      "parameter": "MusicScene", "barSeconds": 2.4, "crossfadeSeconds": 0.1}]}
//
// A sound plays its file once; one given "steps" (a list of files) and "resetSeconds" plays
// the next of them each time it is fired soon after the last. Music loops one of its sections; the value of its parameter
// (0, 1, 2, ...) picks the section, and a change takes effect at the next bar with a short
// cross-fade. File names are relative to the bank's folder.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Result.h"

namespace tessmoor {

enum class AudioBusId { Master = 0, Music = 1, Sound = 2 };
inline constexpr int kAudioBusCount = 3;

struct AudioEventData {
    std::string path;
    AudioBusId bus = AudioBusId::Sound;
    // One file for a sound, one per section for music.
    std::vector<std::string> files;
    bool isMusic = false;
    // Seconds a sound lasts; the engine counts a released sound as finished after it.
    float length = 0;
    // The event's own level, 1 as authored.
    float volume = 1;
    // A sound with steps plays its files in turn, one step higher each time it is fired
    // within `resetSeconds` of the last time, and from the first again after a pause.
    float resetSeconds = 0;
    // Music only: the parameter that picks the section, the bar length at which a change
    // takes effect and the length of the cross-fade.
    std::string parameter;
    float barSeconds = 0;
    float crossfadeSeconds = 0;
};

struct AudioBankData {
    std::string name;
    // Folder of the bank file below the asset root; files are relative to it.
    std::string folder;
    std::vector<AudioEventData> events;

    // Builds the index by path that Find uses; Find searches the list until then.
    void Index();
    const AudioEventData* Find(std::string_view path) const;

private:
    // Asked for every sound a game plays: hashed, looked up by a view without a copy.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
    };
    std::unordered_map<std::string, std::size_t, PathHash, std::equal_to<>> index_;
};

// "bus:/Master", "bus:/Master/Music", "bus:/Master/Sound".
std::string_view BusPath(AudioBusId bus);
bool BusByPath(std::string_view path, AudioBusId& bus);

// Reads a bank text. An event with a fault is left out and named in `problems`; the text as a
// whole fails only when it is not a bank at all.
Result<AudioBankData> ParseAudioBank(std::string_view text, std::string_view source, std::vector<std::string>& problems);

} // namespace tessmoor
