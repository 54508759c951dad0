/*
 * Numbers the game's sounds from 0 without gaps and declares the conversions between a number and
 * its name. The numbers double as positions in the name table of SoundEvent.cpp, so enum, count
 * and table have to change together.
 */
#pragma once
// The sounds of the game, by name. A sound's event path is "event:/Sound/" and its name.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessmoor {

enum class SoundEvent : std::int32_t {
    ButtonClick = 0,
    MenuOpen = 1,
    MenuClose = 2,
    MenuTutorial = 3,
    MenuTutorialChange = 4,
    MenuTutorialStart = 5,
    MenuScoreAppear = 6,
    MenuScoreFall = 7,
    MenuScoreRemove = 8,
    MenuScoreCounterAppear = 9,
    MenuScoreCounterFall = 10,
    NewHighscore = 11,
    TaskComplete = 12,
    ButtonLock = 13,
    ButtonUnlock = 14,
    CardLock = 15,
    ButtonRefresh = 16,
    CardSelect = 17,
    CardDeselect = 18,
    CardMoves = 19,
    CardLands = 20,
    CardDissapear = 21,
    DeckShuffle = 22,
    CardFlip = 23,
    CardSelectMenu = 24,
    CardRemove = 25,
    // The kingdoms run Fire, Water, Wood, Snow, Stone, Desert here, while the later groups put
    // Stone before Snow. An offset in one group does not carry over to another: Snow is 26 + 3
    // here but 51 + 4 among the Active sounds.
    FireCrystalAppears = 26,
    WaterCrystalAppears = 27,
    WoodCrystalAppears = 28,
    SnowCrystalAppears = 29,
    StoneCrystalAppears = 30,
    DesertCrystalAppears = 31,
    ManaGemReduce = 32,
    ManaGemIncrease = 33,
    ManaGemDestroy = 34,
    GodCardLeave = 35,
    GodCardReturn = 36,
    GodTilePlace = 37,
    GodBoardPreview = 38,
    FireGodIncrease = 39,
    WaterGodIncrease = 40,
    WoodGodIncrease = 41,
    StoneGodIncrease = 42,
    SnowGodIncrease = 43,
    DesertGodIncrease = 44,
    FireCrystalIncrease = 45,
    WaterCrystalIncrease = 46,
    WoodCrystalIncrease = 47,
    StoneCrystalIncrease = 48,
    SnowCrystalIncrease = 49,
    DesertCrystalIncrease = 50,
    FireCrystalActive = 51,
    WaterCrystalActive = 52,
    WoodCrystalActive = 53,
    StoneCrystalActive = 54,
    SnowCrystalActive = 55,
    DesertCrystalActive = 56,
    AllCrystalComplete = 57,
    TileAppears = 58,
    BoardCompleted = 59,
    BoardFail = 60,
};

// One more than the last enumerator, 60; it sizes the name table and is raised by hand with each
// new sound.
inline constexpr int kSoundEventCount = 61;

// The view points at static text; a number outside 0 to 60 gives an empty one.
std::string_view ToString(SoundEvent e);
// The event of that exact name, e.g. "FireCrystalActive" for a kingdom's sound.
std::optional<SoundEvent> SoundEventByName(std::string_view name);

} // namespace tessmoor
