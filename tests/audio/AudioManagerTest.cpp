/*
 * Checks AudioManager together with the audio engine and the bank parser. The fixture tests drive
 * the manager's static calls and then read the results from three places: the paths the engine
 * recorded as fired, the manager's lists of live instances, and the log. Most of them first start
 * a manager node and run frames, because the bank and the stored volumes are only in place after
 * that. The last test feeds bank text straight to the parser and needs no engine.
 */
#include "audio/AudioManager.h"

#include <cmath>
#include <limits>

#include "../platform/EngineFixture.h"
#include "persist/PreferenceKeys.h"
#include "platform/Assets.h"
#include "platform/PreferenceStore.h"

namespace tessmoor {
namespace {

constexpr const char* kMusic = "event:/Music/MusicGameplay";

class AudioManagerTest : public EngineFixture {
protected:
    // The engine and the manager keep static state that outlives a test, so both are reset here
    // and again in the destructor. Logging is switched on because many checks read the log lines.
    AudioManagerTest() {
        Log::SetEnabled(true);
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        Preferences::Use(nullptr);
        AudioEngine::Reset();
        AudioManager::Reset();
    }
    ~AudioManagerTest() override {
        AudioEngine::Reset();
        AudioManager::Reset();
        Preferences::Use(nullptr);
    }

    // The manager's node, past the frame in which the bank loaded.
    AudioManager& StartedManager() {
        // The check on volumesApplied is an EXPECT because gtest's fatal ASSERT macros only work
        // in functions that return void.
        AudioManager& manager = Spawn("AudioManager").AddComponent<AudioManager>();
        engine.RunFrame();
        engine.RunFrame();
        EXPECT_TRUE(manager.volumesApplied);
        return manager;
    }

    // Counts the lines holding the fragment, which shows that a message came exactly once;
    // Log::Contains could not tell one line from several.
    static long LogCount(const std::string& fragment) {
        return std::count_if(Log::Lines().begin(), Log::Lines().end(),
                             [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
    static long FiredCount(const std::string& path) {
        return std::count(AudioEngine::Fired().begin(), AudioEngine::Fired().end(), path);
    }
    // Call this only while music is playing: front() needs a non-empty list.
    static float MusicScene() {
        return AudioManager::musicInstances().front().GetParameterByName(AudioManager::kMusicParameter).value();
    }
};

TEST_F(AudioManagerTest, StartAppliesStoredVolumesOnceTheBankHasLoaded) {
    // Stored before the manager starts, since its start is what reads and applies them.
    Preferences::Get().SetFloat(prefs::soundVolume, 0.25f);
    Preferences::Get().SetFloat(prefs::musicVolume, 0.75f);
    StartedManager();
    EXPECT_TRUE(Log::Contains("Bank Loaded: Master"));
    EXPECT_TRUE(Log::Contains("0.25 / 0.75"));
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Sound), 0.25f);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Music), 0.75f);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Master), 1.0f);
}

TEST_F(AudioManagerTest, BrokenStoredVolumesAreRepairedAndLoggedOnce) {
    Preferences::Get().SetFloat(prefs::soundVolume, std::numeric_limits<float>::quiet_NaN());
    Preferences::Get().SetFloat(prefs::musicVolume, 7.0f);
    StartedManager();
    // The two faults are repaired differently: a value that is not a number becomes 0.5, while 7
    // is cut to the upper bound 1.
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Sound), 0.5f);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Music), 1.0f);
    // The same fault again is not logged again.
    AudioManager::SetVolume(std::numeric_limits<float>::quiet_NaN(), AudioManager::VolumeType::Sound);
    AudioManager::SetVolume(7.0f, AudioManager::VolumeType::Music);
    // Each fault occurred twice by now, once from the stored value at the start and once from the
    // direct call, so a count of 1 proves that the repeat was silent.
    EXPECT_EQ(LogCount("Volume for Sound is not a number"), 1);
    EXPECT_EQ(LogCount("Volume 7 for Music is outside 0 to 1"), 1);
    // The rest of the audio goes on.
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    AudioManager::PlaySoundEvent(SoundEvent::CardFlip);
    EXPECT_EQ(FiredCount(kMusic), 1);
    EXPECT_EQ(FiredCount("event:/Sound/CardFlip"), 1);
}

TEST_F(AudioManagerTest, AVolumeSetsOnlyItsOwnBus) {
    // No manager node is spawned here: the static volume calls work without one, and buses not yet
    // set read 1.
    AudioManager::SetVolume(0, AudioManager::VolumeType::Sound);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Sound), 0.0f);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Music), 1.0f);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Master), 1.0f);
    AudioManager::SetVolume(0.37f, AudioManager::VolumeType::Music);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Music), 0.37f);
    EXPECT_FLOAT_EQ(AudioManager::GetVolume(AudioManager::VolumeType::Sound), 0.0f);
    EXPECT_TRUE(Log::Contains("set volume to 0.37 for Music"));
}

TEST_F(AudioManagerTest, TheMusicStartsOnceAndItsSectionFollowsTheLabel) {
    StartedManager();
    // No music yet: a label changes nothing and nothing breaks.
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "InGame");
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    // The second play call is refused while the first instance lives: it is neither fired nor
    // added to the list, only logged.
    EXPECT_EQ(FiredCount(kMusic), 1);
    EXPECT_EQ(AudioManager::musicInstances().size(), 1u);
    EXPECT_TRUE(Log::Contains(std::string("Music already playing: ") + kMusic));

    struct Case {
        const char* label;
        float expected;
    };
    // All cases run on the same instance, one after the other, so their order matters. Labels
    // match whatever their letter case: "Scoreboard" and "scoreboard" both give 2.
    for (const Case c : {Case{"Scoreboard", 2}, Case{"scoreboard", 2}, Case{"InGame", 1}, Case{"Credits", 1},
                         Case{"", 1}, Case{"Menu", 0}}) {
        AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, c.label);
        EXPECT_EQ(MusicScene(), c.expected) << c.label;
    }
}

TEST_F(AudioManagerTest, StoppedMusicCanStartAgain) {
    StartedManager();
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    // A copy, so that the playback state can still be asked for after the manager has dropped the
    // instance from its list.
    EventInstance first = AudioManager::musicInstances().front();
    AudioManager::StopMusicEvent(MusicEvent::MusicGameplay);
    EXPECT_TRUE(AudioManager::musicInstances().empty());
    EXPECT_EQ(first.GetPlaybackState(), PlaybackState::Stopped);
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    // The count includes the first start, so 2 means that the stop really cleared the way for a
    // second one.
    EXPECT_EQ(FiredCount(kMusic), 2);
}

TEST_F(AudioManagerTest, TheMusicVolumeFadesOverOneSecondWithAnEaseOutSine) {
    StartedManager();
    // With no instance of the event the volume reads 0; a fresh one starts at 1.
    EXPECT_EQ(AudioManager::GetVolumeForMusicEvent(MusicEvent::MusicGameplay), 0.0f);
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    EXPECT_EQ(AudioManager::GetVolumeForMusicEvent(MusicEvent::MusicGameplay), 1.0f);
    AudioManager::ChangeVolumeForMusicEvent(MusicEvent::MusicGameplay, 0.0f);
    engine.RunFor(0.5);
    // 1 - sin(pi/4) half way.
    EXPECT_NEAR(AudioManager::GetVolumeForMusicEvent(MusicEvent::MusicGameplay), 0.2929f, 0.01f);
    // This brings the total to 1.1 s, past the end of the fade, so the value can be compared with
    // 0 exactly.
    engine.RunFor(0.6);
    EXPECT_EQ(AudioManager::GetVolumeForMusicEvent(MusicEvent::MusicGameplay), 0.0f);
}

TEST_F(AudioManagerTest, SoundsOverlapAndTheListIsKeptTrim) {
    StartedManager();
    for (int i = 0; i < 5; ++i)
        AudioManager::PlaySoundEvent(SoundEvent::ButtonClick);
    EXPECT_EQ(FiredCount("event:/Sound/ButtonClick"), 5);
    // Unlike music, the same sound may play several times at once, and each call gets its own
    // instance.
    ASSERT_EQ(AudioManager::soundInstances().size(), 5u);
    for (const EventInstance& i : AudioManager::soundInstances())
        EXPECT_EQ(i.GetPlaybackState(), PlaybackState::Playing);
    EXPECT_TRUE(Log::Contains("Play Sound: event:/Sound/ButtonClick"));
    // Every sound of the bank is over within 3 s; the next clean-up drops them all.
    engine.RunFor(AudioManager::kCleanUpSeconds + 0.5);
    // Finished sounds stay in the list until a clean-up runs, so the time above has to reach past
    // one. The instance count below shows that the engine let go of them as well, not just the
    // manager's list.
    EXPECT_TRUE(AudioManager::soundInstances().empty());
    EXPECT_EQ(AudioEngine::InstanceCount(), 0u);
}

TEST_F(AudioManagerTest, ACrystalsTicksClimbWhileTheyComeInQuickSuccession) {
    StartedManager();
    // The shipped bank: six steps, back to the first after 1.5 s without a tick.
    auto step = [] {
        // The newest instance is at the back. An instance without a step parameter gives -1, which
        // matches no expected step.
        return AudioManager::soundInstances().back().GetParameterByName("step").value_or(-1);
    };
    std::vector<float> steps;
    // The pause is measured from the previous tick, not from the first: the fourth tick comes 2 s
    // after the first but only 1 s after the third, so it still climbs to 3. The sixth tick
    // reaches 5, the last step, and the next two stay there. The wait of 2 s exceeds 1.5 s and
    // starts again at 0, and 0.3 s later comes 1.
    for (double wait : {0.0, 0.5, 0.5, 1.0, 0.2, 0.2, 0.2, 0.2, 2.0, 0.3}) {
        engine.RunFor(wait);
        AudioManager::PlaySoundEvent(std::string_view("WaterCrystalIncrease"));
        steps.push_back(step());
    }
    EXPECT_EQ(steps, (std::vector<float>{0, 1, 2, 3, 4, 5, 5, 5, 0, 1}));
    // Each kingdom climbs on its own.
    AudioManager::PlaySoundEvent(std::string_view("FireCrystalIncrease"));
    EXPECT_EQ(step(), 0);
}

TEST_F(AudioManagerTest, StopSoundEventStopsTheOldestInstanceAtOnce) {
    StartedManager();
    AudioManager::PlaySoundEvent(SoundEvent::NewHighscore);
    AudioManager::PlaySoundEvent(SoundEvent::NewHighscore);
    // Both are copied before the stop, because removing the oldest shifts the positions in the
    // list.
    const EventInstance oldest = AudioManager::soundInstances()[0];
    const EventInstance newest = AudioManager::soundInstances()[1];
    AudioManager::StopSoundEvent(SoundEvent::NewHighscore);
    EXPECT_EQ(oldest.GetPlaybackState(), PlaybackState::Stopped);
    EXPECT_EQ(newest.GetPlaybackState(), PlaybackState::Playing);
    // A stopped sound leaves the list at once, without waiting for the clean-up.
    EXPECT_EQ(AudioManager::soundInstances().size(), 1u);
    AudioManager::StopSoundEvent(SoundEvent::CardFlip); // none started: nothing happens
    EXPECT_EQ(AudioManager::soundInstances().size(), 1u);
}

TEST_F(AudioManagerTest, AnEventMissingFromTheBankIsLoggedOnceAndTheRestPlays) {
    std::vector<std::string> problems;
    Result<AudioBankData> bank = ParseAudioBank(
        R"({"name": "Master", "events": [
             {"path": "event:/Sound/CardFlip", "bus": "bus:/Master/Sound", "file": "Sound/CardFlip.ogg", "length": 0.3}]})",
        "test bank", problems);
    // ASSERT ends the test here if parsing failed, before value() is taken from a result that
    // holds none.
    ASSERT_TRUE(bank.ok());
    AudioEngine::UseBank(std::move(bank).value());
    for (int i = 0; i < 3; ++i) {
        // Two kinds of missing sound: CardSelect is a known sound whose event this small bank
        // lacks, while NoSuchSound is a name the manager does not know at all. Each has its own
        // message, logged once over the three passes.
        AudioManager::PlaySoundEvent(SoundEvent::CardSelect);
        AudioManager::PlaySoundEvent(std::string_view("NoSuchSound"));
        AudioManager::PlaySoundEvent(SoundEvent::CardFlip);
    }
    EXPECT_EQ(LogCount("Sound event not found: CardSelect"), 1);
    EXPECT_EQ(LogCount("Unknown sound event: NoSuchSound"), 1);
    // With a bank loaded, an event it lacks is not recorded as fired, so only the three CardFlip
    // calls remain.
    EXPECT_EQ(AudioEngine::Fired(), std::vector<std::string>(3, "event:/Sound/CardFlip"));
}

TEST_F(AudioManagerTest, WithoutABankEverySoundIsRecordedAndNothingPlays) {
    // Replaces the root set by the fixture before the manager starts, so the bank cannot be found.
    // The next test's constructor sets the root again.
    Assets::SetRoot("/nonexistent");
    Spawn("AudioManager").AddComponent<AudioManager>();
    engine.RunFrame();
    EXPECT_TRUE(Log::Contains("Bank Master not loaded"));
    AudioManager::PlaySoundEvent(SoundEvent::TileAppears);
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    // Without a bank there is no list of events to check against, so paths are recorded even
    // though nothing can play.
    EXPECT_EQ(AudioEngine::Fired(), (std::vector<std::string>{"event:/Sound/TileAppears", kMusic}));
}

TEST(AudioBankTest, EventsWithFaultsAreLeftOutAndNamed) {
    std::vector<std::string> problems;
    Result<AudioBankData> bank = ParseAudioBank(R"({"name": "Master", "events": [
        {"path": "event:/Sound/A", "bus": "bus:/Master/Sound", "file": "Sound/A.ogg", "length": 0.2},
        {"path": "event:/Sound/B", "bus": "bus:/Master/Nowhere", "file": "Sound/B.ogg"},
        {"path": "event:/Sound/C", "bus": "bus:/Master/Sound", "file": "../../etc/passwd"},
        {"path": "event:/Sound/D", "bus": "bus:/Master/Sound", "file": "Sound/D.ogg", "volume": -1},
        {"path": "event:/Music/M", "bus": "bus:/Master/Music", "sections": ["Music/a.ogg"]},
        {"path": "event:/Sound/A", "bus": "bus:/Master/Sound", "file": "Sound/A2.ogg"},
        {"path": "event:/Music/N", "bus": "bus:/Master/Music", "sections": ["Music/a.ogg", "Music/b.ogg"],
         "parameter": "MusicScene", "barSeconds": 2}]})",
                                                "bank.json", problems);
    ASSERT_TRUE(bank.ok());
    // Only the first A and N survive. B names an unknown bus, C a file path that climbs out with
    // "..", D a negative volume, M has sections but no parameter, and the second A repeats a path.
    ASSERT_EQ(bank.value().events.size(), 2u);
    // Of two events with the same path the first one wins, so the file is A.ogg and not A2.ogg.
    EXPECT_EQ(bank.value().events[0].files, std::vector<std::string>{"Sound/A.ogg"});
    EXPECT_TRUE(bank.value().events[1].isMusic);
    EXPECT_EQ(bank.value().events[1].files.size(), 2u);
    // One problem per rejected event, in the order of the text, which is why the checks below can
    // go by index.
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_NE(problems[0].find("event:/Sound/B"), std::string::npos);
    EXPECT_NE(problems[1].find("event:/Sound/C"), std::string::npos);
    EXPECT_NE(problems[2].find("event:/Sound/D"), std::string::npos);
    EXPECT_NE(problems[3].find("parameter"), std::string::npos);
    EXPECT_NE(problems[4].find("given twice"), std::string::npos);

    // Faults in a single event only cost that event, but a bank that is not an object, or has no
    // events list, fails as a whole.
    EXPECT_FALSE(ParseAudioBank("[1, 2]", "x", problems).ok());
    EXPECT_FALSE(ParseAudioBank(R"({"name": "Master"})", "x", problems).ok());
}

} // namespace
} // namespace tessmoor
