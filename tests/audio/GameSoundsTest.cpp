// The sounds of whole games, as the silent engine records them: headless games played by the
// bot through touches, from the board's build-up to game over. Every fired event is one the
// game has a sound for, none of the sounds that the game never plays is fired, and the
// build-up, the turns and the end fire theirs in order.
#include <set>

#include "audio/AudioManager.h"
#include "core/KingdomUIController.h"
#include "platform/Assets.h"
#include "sim/GameSceneFixture.h"

namespace tessmoor::sim {
namespace {

const std::set<std::string> kNeverPlayed = {"MenuTutorialStart", "ButtonRefresh", "CardMoves",
                                            "CardLands",         "CardDissapear", "CardSelectMenu"};

std::string Sound(const std::string& name) { return "event:/Sound/" + name; }

class GameSoundsTest : public GameSceneFixture {
protected:
    std::vector<std::string> PlayToTheEnd() {
        const GameReport report = game_->Play();
        EXPECT_FALSE(report.failure) << report.failure.value_or("");
        game_->engine().RunFor(30.0);
        EXPECT_TRUE(gc().gameEnd);
        return AudioEngine::Fired();
    }
    static std::size_t Index(const std::vector<std::string>& fired, const std::string& path, std::size_t from = 0) {
        const auto it = std::find(fired.begin() + static_cast<std::ptrdiff_t>(from), fired.end(), path);
        return static_cast<std::size_t>(it - fired.begin());
    }
};

TEST_F(GameSoundsTest, WholeGamesFireOnlyTheSoundsOfTheTableAndInTheirOrder) {
    std::set<std::string> heard;
    for (int seed : {3, 8, 21}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Boot(GameMode::normal, seed);
        // The crystals of this board, as the build-up shows them.
        std::vector<std::string> appears;
        for (const KingdomUIController* crystal : gc().boardController->kingdomUIs)
            appears.push_back(Sound(std::string(ToString(crystal->kingdomType)) + "CrystalAppears"));
        const std::vector<std::string> fired = PlayToTheEnd();
        ASSERT_FALSE(fired.empty());
        // With the bank loaded the engine knows which paths are events.
        ASSERT_TRUE(AudioEngine::IsBankLoaded("Master"));

        // Every path is an event of the shipped bank and none is one the game never plays.
        for (const std::string& path : fired) {
            EXPECT_TRUE(AudioEngine::HasEvent(path)) << path;
            ASSERT_EQ(path.rfind("event:/", 0), 0u) << path;
            const std::string name = path.substr(path.rfind('/') + 1);
            EXPECT_EQ(kNeverPlayed.count(name), 0u) << name << " is fired";
            heard.insert(name);
        }

        // The build-up: the tiles, then each crystal in board order; the piles before the
        // first card is dealt.
        const std::size_t tiles = Index(fired, Sound("TileAppears"));
        ASSERT_LT(tiles, fired.size());
        std::size_t at = tiles;
        for (const std::string& crystal : appears) {
            const std::size_t next = Index(fired, crystal, at);
            EXPECT_LT(next, fired.size()) << crystal << " missing or out of order";
            at = next;
        }
        EXPECT_LT(Index(fired, Sound("DeckShuffle")), Index(fired, Sound("CardFlip")));

        // Every god put down by the player was picked up and lifted off its card first.
        std::size_t last = 0;
        int placed = 0;
        for (std::size_t i = 0; i < fired.size(); ++i) {
            if (fired[i] != Sound("GodTilePlace"))
                continue;
            const std::vector<std::string> turn(fired.begin() + static_cast<std::ptrdiff_t>(last),
                                                fired.begin() + static_cast<std::ptrdiff_t>(i));
            EXPECT_NE(std::find(turn.begin(), turn.end(), Sound("CardSelect")), turn.end()) << "placement " << placed;
            EXPECT_NE(std::find(turn.begin(), turn.end(), Sound("GodCardLeave")), turn.end()) << "placement " << placed;
            last = i;
            ++placed;
        }
        EXPECT_GE(placed, 5);

        // One end sound, after the last placement.
        const long completed = CountSounds("BoardCompleted");
        const long failed = CountSounds("BoardFail");
        EXPECT_EQ(completed + failed, 1);
        const std::size_t end = std::min(Index(fired, Sound("BoardCompleted")), Index(fired, Sound("BoardFail")));
        EXPECT_GT(end, last);
    }
    // Over the three games the sounds of a turn's steps were all heard.
    for (const char* name : {"CardSelect", "CardDeselect", "GodCardLeave", "GodBoardPreview", "GodTilePlace",
                             "CardFlip", "CardRemove", "ManaGemReduce"})
        EXPECT_EQ(heard.count(name), 1u) << name << " never fired";
    bool kingdomSound = false;
    for (const std::string& name : heard)
        kingdomSound = kingdomSound || name.ends_with("GodIncrease") || name.ends_with("CrystalIncrease");
    EXPECT_TRUE(kingdomSound);
}

TEST_F(GameSoundsTest, TheGameSceneMovesTheMusicToItsInGameSection) {
    AudioManager::PlayMusicEvent(MusicEvent::MusicGameplay);
    AudioManager::SetMusicParameter(MusicEvent::MusicGameplay, "Menu");
    const EventInstance music = AudioManager::musicInstances().front();
    Boot(GameMode::normal, 5);
    EXPECT_EQ(music.GetParameterByName(AudioManager::kMusicParameter), 1.0f);
    AudioManager::StopMusicEvent(MusicEvent::MusicGameplay);
    AudioManager::Reset();
}

} // namespace
} // namespace tessmoor::sim
