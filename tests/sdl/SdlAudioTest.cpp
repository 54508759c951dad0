// The game's sound as SDL renders it: the disk audio driver writes every block the mixer
// makes to a file, and sox measures the file. The driver is run faster than real time (a
// short pause per block), and positions in the file are mixer frames, so the checks do not
// depend on the speed of the machine.
#include "platform/sdl/SdlAudio.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioManager.h"
#include "platform/Assets.h"
#include "platform/AudioEngine.h"
#include "platform/Log.h"
#include "support/TempFolder.h"

namespace tessmoor {
namespace {

constexpr int kRate = SdlAudioOutput::kSampleRate;
constexpr double kBarSeconds = 2.4;

struct Level {
    double rmsDb = -1000;
    double peakDb = -1000;
};

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        raw_ = folder_.File("out.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw_.c_str(), 1);
        // Milliseconds between blocks of 23 ms: about ten times real time.
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        Log::Clear();
        Log::SetEnabled(true);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        AudioEngine::Reset();
        AudioManager::Reset();
    }
    void TearDown() override {
        AudioEngine::UseOutput(nullptr);
        AudioEngine::Reset();
        AudioManager::Reset();
        Log::SetEnabled(false);
        Log::Clear();
    }

    // Opens the device and loads the bank, waiting for its sample data.
    void Open() {
        auto output = SdlAudioOutput::Open();
        ASSERT_TRUE(output.ok()) << output.error();
        mixer_ = &output.value()->Mixer();
        AudioEngine::UseOutput(std::move(output).value());
        ASSERT_TRUE(AudioEngine::LoadBank("Master").ok());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!AudioEngine::IsBankLoaded("Master") && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(AudioEngine::IsBankLoaded("Master"));
    }

    std::uint64_t Now() const { return mixer_->FramesRendered(); }
    // Waits until the mixer has rendered `seconds` more; returns the frame it started from.
    std::uint64_t Wait(double seconds) const {
        const std::uint64_t from = Now();
        const auto until = from + static_cast<std::uint64_t>(seconds * kRate);
        while (Now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return from;
    }
    // Closes the device, so that the file is complete.
    void Close() {
        AudioEngine::UseOutput(nullptr);
        mixer_ = nullptr;
    }

    // sox's levels of `seconds` from frame `from`, after the given effects.
    Level Measure(std::uint64_t from, double seconds, const std::string& effects = "") const {
        const std::string command = "sox -t raw -r " + std::to_string(kRate) +
                                    " -e floating-point -b 32 -c 2 '" + raw_ + "' -n trim " + std::to_string(from) +
                                    "s " + std::to_string(static_cast<long>(seconds * kRate)) + "s " + effects +
                                    " stats 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        Level level;
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            const std::string text = line;
            auto value = [&text](const char* key, double& out) {
                if (text.rfind(key, 0) != 0)
                    return;
                const std::string rest = text.substr(std::string(key).size());
                out = rest.find("-inf") != std::string::npos ? -1000 : std::strtod(rest.c_str(), nullptr);
            };
            value("RMS lev dB", level.rmsDb);
            value("Pk lev dB", level.peakDb);
        }
        if (pipe) {
            EXPECT_EQ(pclose(pipe), 0) << command;
        }
        return level;
    }

    // The left channel of the file.
    std::vector<float> Left() const {
        std::ifstream in(raw_, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> frames(bytes.size() / (2 * sizeof(float)));
        for (std::size_t i = 0; i < frames.size(); ++i)
            std::memcpy(&frames[i], bytes.data() + i * 2 * sizeof(float), sizeof(float));
        return frames;
    }

    TempFolder folder_;
    std::string raw_;
    const AudioMixer* mixer_ = nullptr;
};

TEST_F(SdlAudioTest, AFiredSoundSoundsInTheNextBlocksAndNotBefore) {
    Open();
    AudioManager::SetVolume(1, AudioManager::VolumeType::Sound);
    Wait(0.3);
    const std::uint64_t fired = Now();
    AudioManager::PlaySoundEvent(SoundEvent::ButtonClick);
    Wait(0.5);
    Close();
    EXPECT_LT(Measure(0, static_cast<double>(fired) / kRate).peakDb, -120) << "sound before it was fired";
    // Two blocks of 1024 frames cover the block being mixed when it was fired: under 50 ms,
    // three frames of the game at 60 per second.
    const Level onset = Measure(fired, 2.0 * SdlAudioOutput::kBufferFrames / kRate + 0.005);
    EXPECT_GT(onset.peakDb, -20) << "no sound within two blocks of the firing";
    EXPECT_NE(Log::Lines().end(),
              std::find(Log::Lines().begin(), Log::Lines().end(), "Play Sound: event:/Sound/ButtonClick"));
}

TEST_F(SdlAudioTest, TheSoundBusAtZeroSilencesSoundsButNotMusic) {
    Open();
    AudioManager::SetVolume(0, AudioManager::VolumeType::Sound);
    AudioManager::SetVolume(0, AudioManager::VolumeType::Music);
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    Wait(0.1);
    const std::uint64_t bothOff = Now();
    AudioManager::PlaySoundEvent(SoundEvent::BoardCompleted);
    Wait(1.0);
    AudioManager::SetVolume(1, AudioManager::VolumeType::Music);
    Wait(0.1);
    const std::uint64_t musicOn = Now();
    AudioManager::PlaySoundEvent(SoundEvent::BoardCompleted);
    Wait(1.0);
    AudioManager::SetVolume(1, AudioManager::VolumeType::Sound);
    AudioManager::SetVolume(0, AudioManager::VolumeType::Music);
    Wait(0.1);
    const std::uint64_t soundOn = Now();
    AudioManager::PlaySoundEvent(SoundEvent::BoardCompleted);
    Wait(1.0);
    Close();
    EXPECT_LT(Measure(bothOff, 0.9).peakDb, -120) << "a sound on a silent bus";
    EXPECT_GT(Measure(musicOn, 0.9).rmsDb, -45) << "the music fell silent with the sound bus";
    EXPECT_GT(Measure(soundOn + 2048, 0.8).rmsDb, -40) << "the sound bus did not come back";
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Master), 1.0f);
}

TEST_F(SdlAudioTest, TheBusVolumeScalesTheLevelLinearly) {
    Open();
    struct Case {
        float volume;
        std::uint64_t from = 0;
    };
    std::vector<Case> cases = {{1.0f}, {0.5f}, {0.25f}};
    for (Case& c : cases) {
        AudioManager::SetVolume(c.volume, AudioManager::VolumeType::Sound);
        Wait(0.1);
        c.from = Now();
        AudioManager::PlaySoundEvent(SoundEvent::BoardCompleted);
        Wait(2.5);
    }
    Close();
    // Each measured from a block after its firing, over the same stretch of the sound.
    const double full = Measure(cases[0].from + 2048, 2.0).rmsDb;
    ASSERT_GT(full, -40);
    EXPECT_NEAR(Measure(cases[1].from + 2048, 2.0).rmsDb - full, 20 * std::log10(0.5), 0.5);
    EXPECT_NEAR(Measure(cases[2].from + 2048, 2.0).rmsDb - full, 20 * std::log10(0.25), 0.5);
}

TEST_F(SdlAudioTest, MusicSectionsDifferAndSwitchOnABarWithoutAGapOrAClick) {
    Open();
    AudioManager::SetVolume(1, AudioManager::VolumeType::Music);
    const std::uint64_t started = Now();
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    Wait(2 * kBarSeconds);
    struct Section {
        const char* label;
        std::uint64_t asked = 0;
    };
    std::vector<Section> sections = {{"InGame"}, {"Scoreboard"}, {"Menu"}};
    for (Section& s : sections) {
        s.asked = Now();
        AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, s.label);
        Wait(3 * kBarSeconds);
    }
    Close();
    const std::vector<float> left = Left();
    const auto bar = static_cast<std::uint64_t>(kBarSeconds * kRate);

    // Each section alone: a bar and a half after the bar the change waited for.
    struct Heard {
        Level all, high;
    };
    std::vector<Heard> heard;
    for (std::uint64_t start : {started + bar / 2, sections[0].asked + 2 * bar, sections[1].asked + 2 * bar}) {
        heard.push_back({Measure(start, 0.9 * kBarSeconds), Measure(start, 0.9 * kBarSeconds, "highpass 1500")});
        EXPECT_GT(heard.back().all.rmsDb, -50);
    }
    // Menu, in game and scoreboard: each pair differs in level or in its share of highs.
    for (std::size_t a = 0; a < heard.size(); ++a)
        for (std::size_t b = a + 1; b < heard.size(); ++b) {
            const double level = std::abs(heard[a].all.rmsDb - heard[b].all.rmsDb);
            const double highs =
                std::abs((heard[a].high.rmsDb - heard[a].all.rmsDb) - (heard[b].high.rmsDb - heard[b].all.rmsDb));
            EXPECT_TRUE(level > 2 || highs > 3) << "sections " << a << " and " << b << " sound alike: " << level
                                                << " dB apart, highs " << highs << " dB apart";
        }

    // The steepest step between two samples within a section sets the bound for a click.
    auto steepest = [&left](std::uint64_t from, std::uint64_t to) {
        float most = 0;
        for (std::uint64_t i = from + 1; i < to && i < left.size(); ++i)
            most = std::max(most, std::abs(left[i] - left[i - 1]));
        return most;
    };
    float within = 0;
    for (std::uint64_t start : {started + bar / 2, sections[0].asked + 2 * bar, sections[1].asked + 2 * bar})
        within = std::max(within, steepest(start, start + bar));
    for (const Section& s : sections) {
        // The change comes at the next bar line, so within a bar and a block of the asking.
        const std::uint64_t to = s.asked + bar + 4096 + static_cast<std::uint64_t>(0.3 * kRate);
        EXPECT_LE(steepest(s.asked, to), 1.5f * within) << "a click on the way to " << s.label;
        // No gap: every 50 ms holds sound.
        for (std::uint64_t w = s.asked; w + 2205 < to; w += 2205) {
            double sum = 0;
            for (std::uint64_t i = w; i < w + 2205; ++i)
                sum += static_cast<double>(left[i]) * left[i];
            EXPECT_GT(10 * std::log10(sum / 2205 + 1e-30), -60) << "a gap at frame " << w << " going to " << s.label;
        }
    }
}

TEST_F(SdlAudioTest, AMissingOrBrokenSoundFileIsLoggedOnceAndTheRestPlays) {
    TempFolder assets;
    std::filesystem::create_directories(assets.File("audio/Sound"));
    std::filesystem::copy_file(std::string(TESSMOOR_ASSET_DIR) + "/audio/Sound/BoardCompleted.ogg",
                               assets.File("audio/Sound/Good.ogg"));
    assets.Write("audio/Sound/Broken.ogg", "this is not an Ogg Vorbis file");
    assets.Write("audio/Master.bank.json", R"({"name": "Master", "events": [
        {"path": "event:/Sound/BoardCompleted", "bus": "bus:/Master/Sound", "file": "Sound/Good.ogg", "length": 2.4},
        {"path": "event:/Sound/BoardFail", "bus": "bus:/Master/Sound", "file": "Sound/Broken.ogg", "length": 1},
        {"path": "event:/Sound/TileAppears", "bus": "bus:/Master/Sound", "file": "Sound/Missing.ogg", "length": 1}]})");
    Assets::SetRoot(assets.Path());
    Open();
    const std::uint64_t broken = Now();
    for (int i = 0; i < 3; ++i) {
        AudioManager::PlaySoundEvent(SoundEvent::BoardFail);
        AudioManager::PlaySoundEvent(SoundEvent::TileAppears);
    }
    Wait(0.5);
    const std::uint64_t good = Now();
    AudioManager::PlaySoundEvent(SoundEvent::BoardCompleted);
    Wait(0.5);
    Close();
    EXPECT_LT(Measure(broken, 0.45).peakDb, -120);
    EXPECT_GT(Measure(good, 0.45).peakDb, -20);
    auto count = [](const std::string& fragment) {
        return std::count_if(Log::Lines().begin(), Log::Lines().end(),
                             [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    };
    EXPECT_EQ(count("event:/Sound/BoardFail plays nothing"), 1);
    EXPECT_EQ(count("event:/Sound/TileAppears plays nothing"), 1);
    EXPECT_EQ(count("Missing.ogg"), 1);
}

} // namespace
} // namespace tessmoor
