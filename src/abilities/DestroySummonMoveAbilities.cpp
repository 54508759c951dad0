// Abilities that destroy, summon and move gods, and change tiles and kingdoms.
#include "abilities/CardAbilityController.h"

namespace tessmoor {

// FIXME: routine not written yet
Co CardAbilityController::CoDestroyRandomCreatureAndGainItsValue(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoRemoveAdjacentTileTypes(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoDestroyAdjacentGodGiveValueToCrystal(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoSummonAdjacentCreatureCopy(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoSummon3ValueWaterCreatureOnAdjacentTiles(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAdjacentCreatureBecomesWater(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoSummonDestroyedCreature(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAddRandomCardFromDraft(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoAdjacenCreaturesMove(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::DraftGain5WhenCreatureDestroy(HexTile*, HexTile*) {
    co_await NextFrame();
}

} // namespace tessmoor
