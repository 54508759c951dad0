#include "sim/CycleBot.h"

#include "core/BoardController.h"
#include "core/Card.h"
#include "core/GameController.h"
#include "core/HexTile.h"

namespace tessmoor::sim {
namespace {

// Abilities that take a god off the board when played next to one.
bool TakesAGodOff(CardAblilty a) {
    return a == CardAblilty::MoveAdjacentCreatureToDraftAndLock || a == CardAblilty::DestroyRandomCreatureAndGainItsValue ||
           a == CardAblilty::DestroyAdjacentGodGiveValueToCrystal;
}

} // namespace

double CycleBotRank(const GameController& gc, const Card& card, const HexTile& tile, int price, std::mt19937& random) {
    CardAblilty ability = card.cardAblilty;
    if (ability == CardAblilty::CopyLastPlayedAbility)
        ability = gc.lastPlayedAbility;
    int adjacentGods = 0, adjacentMovers = 0;
    for (HexTile* n : gc.boardController->GetAdjacentHexTiles(tile))
        if (const HexTile* god = n->currentCreature.Get()) {
            adjacentGods += 1;
            // A god that moves a god back to the draft when it is played again.
            const CardAblilty its = god->cardData ? god->cardData->cardAbility : CardAblilty::None;
            adjacentMovers += its == CardAblilty::MoveAdjacentCreatureToDraftAndLock ||
                                      its == CardAblilty::CopyLastPlayedAbility
                                  ? 1
                                  : 0;
        }
    double rank = -10.0 * price + adjacentGods;
    if (TakesAGodOff(ability) && adjacentGods > 0) {
        rank += ability == CardAblilty::MoveAdjacentCreatureToDraftAndLock ? 30 : 20;
        // The god it takes is picked at random among the adjacent ones: a single one is sure.
        rank += 10.0 * adjacentMovers / adjacentGods + (adjacentGods == 1 ? 5 : 0);
    }
    if (ability == CardAblilty::CurrentManaGemIsNotRemoved)
        rank += 5 + 10.0 * price; // its placement is not paid
    return rank + std::uniform_real_distribution<double>(0, 1)(random);
}

} // namespace tessmoor::sim
