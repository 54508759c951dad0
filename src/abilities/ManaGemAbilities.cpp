// Abilities that work with the mana gems of the row and the pile.
#include "abilities/CardAbilityController.h"

namespace tessmoor {

// FIXME: routine not written yet
Co CardAbilityController::CoLowerManaGemsBy1Gain7(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoLose1ManaGemAllCreatureGain1(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAdd1ToAllManaGems(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain1ForEachManaGemInPile(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGodsGainValueOfCurrentManaGem(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGainManaGemValue(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGainOneExtraManaGem(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoCurrentManaGemIsNotRemoved(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::DraftGain5WhenManaGemDestroy(HexTile*) {
    co_await NextFrame();
}

} // namespace tessmoor
