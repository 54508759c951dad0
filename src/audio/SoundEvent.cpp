/*
 * Translates between SoundEvent values and their names through one table, indexed by the
 * enumerator's number in one direction and searched in the other.
 */
#include "audio/SoundEvent.h"

#include <array>

namespace tessmoor {
namespace {
// Position carries the meaning: entry 26 must be FireCrystalAppears because that enumerator is 26.
// An entry too many does not compile, but a missing one just leaves an empty name at the end.
constexpr std::array<std::string_view, kSoundEventCount> kNames = {
    "ButtonClick",
    "MenuOpen",
    "MenuClose",
    "MenuTutorial",
    "MenuTutorialChange",
    "MenuTutorialStart",
    "MenuScoreAppear",
    "MenuScoreFall",
    "MenuScoreRemove",
    "MenuScoreCounterAppear",
    "MenuScoreCounterFall",
    "NewHighscore",
    "TaskComplete",
    "ButtonLock",
    "ButtonUnlock",
    "CardLock",
    "ButtonRefresh",
    "CardSelect",
    "CardDeselect",
    "CardMoves",
    "CardLands",
    "CardDissapear",
    "DeckShuffle",
    "CardFlip",
    "CardSelectMenu",
    "CardRemove",
    "FireCrystalAppears",
    "WaterCrystalAppears",
    "WoodCrystalAppears",
    "SnowCrystalAppears",
    "StoneCrystalAppears",
    "DesertCrystalAppears",
    "ManaGemReduce",
    "ManaGemIncrease",
    "ManaGemDestroy",
    "GodCardLeave",
    "GodCardReturn",
    "GodTilePlace",
    "GodBoardPreview",
    "FireGodIncrease",
    "WaterGodIncrease",
    "WoodGodIncrease",
    "StoneGodIncrease",
    "SnowGodIncrease",
    "DesertGodIncrease",
    "FireCrystalIncrease",
    "WaterCrystalIncrease",
    "WoodCrystalIncrease",
    "StoneCrystalIncrease",
    "SnowCrystalIncrease",
    "DesertCrystalIncrease",
    "FireCrystalActive",
    "WaterCrystalActive",
    "WoodCrystalActive",
    "StoneCrystalActive",
    "SnowCrystalActive",
    "DesertCrystalActive",
    "AllCrystalComplete",
    "TileAppears",
    "BoardCompleted",
    "BoardFail",
};
} // namespace

std::string_view ToString(SoundEvent e) {
    // A negative value wraps to a huge index, so the one comparison below rejects both -1 and 61;
    // either gives an empty view.
    const auto i = static_cast<std::size_t>(e);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

// A linear, case-sensitive search: a match at index 51 becomes FireCrystalActive, and no match
// gives nullopt rather than some default sound.
std::optional<SoundEvent> SoundEventByName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return static_cast<SoundEvent>(i);
    return std::nullopt;
}

} // namespace tessmoor
