// Abilities that change only the values of gods on the board.
#include "abilities/CardAbilityController.h"

namespace tessmoor {

// FIXME: routine not written yet
Co CardAbilityController::CoRemove1OfEachAdjacentCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAdjacentCreaturesSwapValues(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain3ForEachTileType(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoDoubleLowestCreatureValue(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGainValueOfEachAdjacentWaterCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAdjacentCreaturesGain1ForEachTileType(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGainValueOfAdjacentCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain1ForEachEmptyAdjacentTile(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain2ForEachCreatureNotAdjacentToOther(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGainValueOfSmallestCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoCreatureNotAdjacentToOthersGain2(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoLose1ForEachTileType(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoLose1ForEachCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain7ForEachDestroyedCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoValue1CreaturesGain7(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
std::vector<int32_t> CardAbilityController::Rearrange(const std::vector<int32_t>& items) {
    return items;
}

} // namespace tessmoor
