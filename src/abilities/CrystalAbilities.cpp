// Abilities that work on the power crystals.
#include "abilities/CardAbilityController.h"

namespace tessmoor {

// FIXME: routine not written yet
Co CardAbilityController::CoGainBonusOfInactiveCrystalOfTile(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoActivateInactivePowerCrystal(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain2ForEachInactiveOutGem(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoResetActivePowerCrystal(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoIncreasePowerCrystalBonus(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAddCurrentManaGemToPowerCrystals(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAddManaGemValueToOuterGems(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoReduceMaxEnergyOfPowerCrystals(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::DraftGain7WhenCrystalActivates(HexTile*) {
    co_await NextFrame();
}

} // namespace tessmoor
