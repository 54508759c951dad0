// The mixer on sections and sounds of known shape (constant levels), so that every sample
// of the result can be worked out by hand: where the music changes section, how the change
// blends, and how stopping and bus changes ramp.
#include "platform/AudioMixer.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

namespace tessmoor {
namespace {

constexpr int kRate = 1000;
constexpr int kBlock = 100;

// Files named "level:<value>:<frames>" decode to that many frames of a constant level.
Result<SampleData> ConstantDecoder(const std::string& path, int) {
    const auto first = path.find("level:");
    if (first == std::string::npos)
        return Error{path + ": no such file"};
    SampleData d;
    const std::string rest = path.substr(first + 6);
    const float level = std::stof(rest.substr(0, rest.find(':')));
    const int frames = std::stoi(rest.substr(rest.find(':') + 1));
    d.samples.assign(static_cast<std::size_t>(frames), level);
    return d;
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest() : mixer(kRate, ConstantDecoder) {
        music.path = "event:/Music/M";
        music.bus = AudioBusId::Music;
        music.isMusic = true;
        // Bars of 0.5 s (500 frames), a cross-fade of 0.2 s.
        music.files = {"level:0.5:1000", "level:0.2:1000"};
        music.parameter = "MusicScene";
        music.barSeconds = 0.5f;
        music.crossfadeSeconds = 0.2f;
        sound.path = "event:/Sound/S";
        sound.files = {"level:0.25:300"};
        AudioBankData bank;
        bank.events = {music, sound};
        mixer.LoadBank(bank);
        while (!mixer.BankLoaded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The left channel of the next `frames` frames, rendered in blocks.
    std::vector<float> Render(int frames) {
        std::vector<float> left;
        std::vector<float> block(2 * kBlock);
        for (int done = 0; done < frames; done += kBlock) {
            mixer.Render(block.data(), kBlock);
            for (int i = 0; i < kBlock; ++i)
                left.push_back(block[2 * static_cast<std::size_t>(i)]);
        }
        return left;
    }

    AudioMixer mixer;
    AudioEventData music, sound;
};

TEST_F(AudioMixerTest, TheSectionChangesOnTheNextBarWithAnEqualPowerCrossFade) {
    mixer.StartVoice(1, music, 1, 0);
    std::vector<float> out = Render(300);
    // Asked at 0.3 s: the change waits for the bar line at 0.5 s.
    mixer.SetVoiceParameter(1, 1);
    const std::vector<float> rest = Render(700);
    out.insert(out.end(), rest.begin(), rest.end());
    for (int i = 0; i < 500; ++i)
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(i)], 0.5f) << i;
    // 0.2 * sin + 0.5 * cos of the fade's quarter turn, over 200 frames.
    for (int i = 500; i < 700; ++i) {
        const double k = (i - 500) / 200.0 * std::numbers::pi / 2;
        ASSERT_NEAR(out[static_cast<std::size_t>(i)], 0.2 * std::sin(k) + 0.5 * std::cos(k), 1e-5) << i;
    }
    for (int i = 700; i < 1000; ++i)
        ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(i)], 0.2f) << i;
    // A hard cut would step by 0.3 at once; the fade's steepest step is 0.5 * pi/2 / 200.
    float steepest = 0;
    for (std::size_t i = 1; i < out.size(); ++i)
        steepest = std::max(steepest, std::abs(out[i] - out[i - 1]));
    EXPECT_LT(steepest, 0.005f);
}

TEST_F(AudioMixerTest, TheLastAskedSectionWinsAndAskingForTheSoundingOneCancels) {
    mixer.StartVoice(1, music, 1, 1);
    Render(100);
    mixer.SetVoiceParameter(1, 0);
    mixer.SetVoiceParameter(1, 1);
    EXPECT_FLOAT_EQ(Render(1000).back(), 0.2f);
    // Values round to the nearest section and stay within the sections there are.
    mixer.SetVoiceParameter(1, 7);
    EXPECT_FLOAT_EQ(Render(1000).back(), 0.2f);
    mixer.SetVoiceParameter(1, -3);
    EXPECT_FLOAT_EQ(Render(1000).back(), 0.5f);
}

TEST_F(AudioMixerTest, SoundsAddUpOnTheirBusAndEndOnTheirOwn) {
    mixer.SetBusVolume(AudioBusId::Sound, 0.5f);
    Render(kBlock); // the bus ramps to its new volume over one block
    for (std::uint32_t v = 10; v < 14; ++v)
        mixer.StartVoice(v, sound, 1, 0);
    const std::vector<float> out = Render(400);
    // Four sounds of 0.25 on a bus at 0.5.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[299], 0.5f);
    EXPECT_FLOAT_EQ(out[300], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixerLoadingTest, AVoiceStartedBeforeItsDataIsReadStartsOnceItIs) {
    std::atomic<bool> release{false};
    AudioMixer mixer(kRate, [&release](const std::string& path, int rate) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ConstantDecoder(path, rate);
    });
    AudioEventData music;
    music.path = "event:/Music/M";
    music.isMusic = true;
    music.bus = AudioBusId::Music;
    music.files = {"level:0.5:1000", "level:0.2:1000"};
    music.parameter = "MusicScene";
    music.barSeconds = 0.5f;
    AudioBankData bank;
    bank.events = {music};
    mixer.LoadBank(bank);
    mixer.StartVoice(1, music, 1, 0);
    mixer.SetVoiceParameter(1, 1);
    std::vector<float> block(2 * kBlock);
    mixer.Update();
    mixer.Render(block.data(), kBlock);
    EXPECT_FLOAT_EQ(block[0], 0.0f);
    release = true;
    while (!mixer.BankLoaded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mixer.Update();
    mixer.Render(block.data(), kBlock);
    // It starts in the section asked for while it waited.
    EXPECT_FLOAT_EQ(block[0], 0.2f);
}

TEST(AudioMixerStepsTest, ASoundWithStepsPlaysTheFileOfItsStep) {
    AudioMixer mixer(kRate, ConstantDecoder);
    AudioEventData ticks;
    ticks.path = "event:/Sound/T";
    ticks.files = {"level:0.1:50", "level:0.3:50", "level:0.6:50"};
    ticks.resetSeconds = 1;
    AudioBankData bank;
    bank.events = {ticks};
    mixer.LoadBank(bank);
    while (!mixer.BankLoaded())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<float> block(2 * kBlock);
    for (const auto& [step, level] : {std::pair{0, 0.1f}, {1, 0.3f}, {2, 0.6f}, {9, 0.6f}}) {
        mixer.StartVoice(static_cast<std::uint32_t>(step + 1), ticks, 1, static_cast<float>(step));
        mixer.Render(block.data(), kBlock);
        EXPECT_FLOAT_EQ(block[0], level) << "step " << step;
    }
}

TEST_F(AudioMixerTest, ManySoundsAtOnceAreTurnedDownInsteadOfClipping) {
    for (std::uint32_t v = 10; v < 18; ++v)
        mixer.StartVoice(v, sound, 1, 0);
    // Eight sounds of 0.25 add up to 2; the mix holds at the limit.
    const std::vector<float> out = Render(300);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_LE(out[i], AudioMixer::kLimit + 1e-6f) << i;
    EXPECT_NEAR(out[150], AudioMixer::kLimit, 0.01f);
    // Once they end the level comes back: a single sound after a pause is heard as it is.
    Render(2000);
    mixer.StartVoice(30, sound, 1, 0);
    EXPECT_NEAR(Render(100)[50], 0.25f, 0.001f);
}

TEST_F(AudioMixerTest, StoppingRampsDownInsteadOfCutting) {
    mixer.StartVoice(1, music, 1, 0);
    Render(100);
    mixer.StopVoice(1, StopMode::Immediate);
    const std::vector<float> out = Render(100);
    // Five milliseconds are five frames here.
    EXPECT_GT(out[0], 0.3f);
    EXPECT_LT(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[5], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

} // namespace
} // namespace tessmoor
