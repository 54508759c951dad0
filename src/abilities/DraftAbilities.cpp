// Abilities that count, lock, copy or change the cards of the draft and read its decks.
#include "abilities/CardAbilityController.h"

namespace tessmoor {

// FIXME: routine not written yet
Co CardAbilityController::CoAddCopyOfLockedCard(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoCopyAdjacentToEmptyDecks(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain3ForEachWoodCreatureInDraft(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain1ForEachCardInDeck(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoLockedCardsGain3(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoNextRefreshIsFree(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoMoveAdjacentCreatureToDraftAndLock(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain1ForEachCardMissingInDeck(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoLockAllCardsInDraft(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoOnlyOneCardNextTurnItGains5(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoCantLockOrRefreshNextTurn(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGainValueOfCreaturesInDraft(HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::CoGain1ForEachRefreshThisGame(HexTile*, HexTile*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::DraftGainRandomAbilityOnRefresh(Card*) {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::DraftCreatureInDraftChangeColor() {
    co_await NextFrame();
}

// FIXME: routine not written yet
Co CardAbilityController::DraftCopyLastPlayedCreature(Card*, HexTile*) {
    co_await NextFrame();
}

} // namespace tessmoor
