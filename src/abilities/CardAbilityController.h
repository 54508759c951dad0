#pragma once
// The card ability controller of the game scene: it runs the ability of a god that has
// come onto the board (the dispatcher CoTriggerAbility), the reactions of cards waiting
// in the draft, and the steps several abilities share: summoning a god onto a free tile,
// destroying a god, and the random picks, neighbour lists and feedback they all use.
//
// Every routine is a timed sequence taking the placed god (`creature`) and the board tile
// it stands on (`boardHex`); its caller waits for it. Routines change the game only
// through the board, the draft, the gem row and the crystals, and keep lasting effects in
// the turn engine's flags. An ability with nothing to act on changes nothing.
//
// Random choices come from the rule choices' source (RuleRandom: the engine's random range,
// or a day ticket's seed), never from the game's seeded generator, so the seeded deal of a
// weekly game stays the same whatever the abilities do.
#include "core/CardData.h"
#include "core/GameTypes.h"
#include "core/RuleRandom.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessmoor {

class Card;
class GameController;
class HexTile;
class KingdomUIController;
class ManaGemItemController;
class Node;

// What the summon step needs to make a god. Built empty and filled field by field.
struct SummonCreatureData {
    CardRef cardData;
    int32_t value = 0;
    KingdomType kingdomType = KingdomType::Fire;
    GodName godName = GodName::Fire0;
};

class CardAbilityController : public Component {
public:
    // Scene reference.
    GameController* GC = nullptr;

    // The card whose ability the dispatcher started last; a nested trigger overwrites it.
    Handle<Card> cardThatTriggeredThisAbility;

    // The dispatcher: makes `cardAblilty` the last played ability and runs its routine,
    // if it has one, then waits one frame.
    Co CoTriggerAbility(CardAblilty cardAblilty, Card* cardThatTriggersAbility, HexTile* creature, HexTile* boardHex);

    // Connects the draft, gem and crystal reaction points of the scene's controllers.
    void ConnectReactions();

    // --- Board value abilities.
    Co CoRemove1OfEachAdjacentCreature(HexTile* creature, HexTile* boardHex);
    Co CoAdjacentCreaturesSwapValues(HexTile* creature, HexTile* boardHex);
    Co CoGain3ForEachTileType(HexTile* creature, HexTile* boardHex);
    Co CoDoubleLowestCreatureValue(HexTile* creature, HexTile* boardHex);
    Co CoGainValueOfEachAdjacentWaterCreature(HexTile* creature, HexTile* boardHex);
    Co CoAdjacentCreaturesGain1ForEachTileType(HexTile* creature, HexTile* boardHex);
    Co CoGainValueOfAdjacentCreature(HexTile* creature, HexTile* boardHex);
    Co CoGain1ForEachEmptyAdjacentTile(HexTile* creature, HexTile* boardHex);
    Co CoGain2ForEachCreatureNotAdjacentToOther(HexTile* creature, HexTile* boardHex);
    Co CoGainValueOfSmallestCreature(HexTile* creature, HexTile* boardHex);
    Co CoCreatureNotAdjacentToOthersGain2(HexTile* creature, HexTile* boardHex);
    Co CoLose1ForEachTileType(HexTile* creature, HexTile* boardHex);
    Co CoLose1ForEachCreature(HexTile* creature, HexTile* boardHex);
    Co CoGain7ForEachDestroyedCreature(HexTile* creature, HexTile* boardHex);
    Co CoValue1CreaturesGain7(HexTile* creature, HexTile* boardHex);
    // A copy of `items` in a new order in which, where some order allows it, no value
    // stands where it stood; at most 1001 shuffles with the app-wide shuffle.
    std::vector<int32_t> Rearrange(const std::vector<int32_t>& items);

    // --- Draft and deck abilities.
    Co CoAddCopyOfLockedCard(HexTile* creature, HexTile* boardHex);
    Co CoCopyAdjacentToEmptyDecks(HexTile* creature, HexTile* boardHex);
    Co CoGain3ForEachWoodCreatureInDraft(HexTile* creature, HexTile* boardHex);
    Co CoGain1ForEachCardInDeck(HexTile* creature, HexTile* boardHex);
    Co CoLockedCardsGain3(HexTile* creature, HexTile* boardHex);
    Co CoNextRefreshIsFree(HexTile* creature, HexTile* boardHex);
    Co CoMoveAdjacentCreatureToDraftAndLock(HexTile* creature, HexTile* boardHex);
    Co CoGain1ForEachCardMissingInDeck(HexTile* creature, HexTile* boardHex);
    Co CoLockAllCardsInDraft(HexTile* creature, HexTile* boardHex);
    Co CoOnlyOneCardNextTurnItGains5(HexTile* creature, HexTile* boardHex);
    Co CoCantLockOrRefreshNextTurn(HexTile* creature, HexTile* boardHex);
    Co CoGainValueOfCreaturesInDraft(HexTile* creature);
    Co CoGain1ForEachRefreshThisGame(HexTile* creature, HexTile* boardHex);
    // Reactions of waiting draft cards.
    Co DraftGainRandomAbilityOnRefresh(Card* card);
    Co DraftCreatureInDraftChangeColor();
    Co DraftCopyLastPlayedCreature(Card* triggerCard, HexTile* creature);

    // --- Mana gem abilities.
    Co CoLowerManaGemsBy1Gain7(HexTile* creature, HexTile* boardHex);
    Co CoLose1ManaGemAllCreatureGain1(HexTile* creature, HexTile* boardHex);
    Co CoAdd1ToAllManaGems(HexTile* creature, HexTile* boardHex);
    Co CoGain1ForEachManaGemInPile(HexTile* creature, HexTile* boardHex);
    Co CoGodsGainValueOfCurrentManaGem(HexTile* creature, HexTile* boardHex);
    Co CoGainManaGemValue(HexTile* creature, HexTile* boardHex);
    Co CoGainOneExtraManaGem(HexTile* creature, HexTile* boardHex);
    Co CoCurrentManaGemIsNotRemoved(HexTile* creature, HexTile* boardHex);
    // Reaction of a draft card's god to a destroyed gem.
    Co DraftGain5WhenManaGemDestroy(HexTile* creature);

    // --- Power crystal abilities.
    Co CoGainBonusOfInactiveCrystalOfTile(HexTile* creature, HexTile* boardHex);
    Co CoActivateInactivePowerCrystal(HexTile* creature, HexTile* boardHex);
    Co CoGain2ForEachInactiveOutGem(HexTile* creature, HexTile* boardHex);
    Co CoResetActivePowerCrystal(HexTile* creature, HexTile* boardHex);
    Co CoIncreasePowerCrystalBonus(HexTile* creature, HexTile* boardHex);
    Co CoAddCurrentManaGemToPowerCrystals(HexTile* creature, HexTile* boardHex);
    Co CoAddManaGemValueToOuterGems(HexTile* creature, HexTile* boardHex);
    Co CoReduceMaxEnergyOfPowerCrystals(HexTile* creature, HexTile* boardHex);
    // Reaction of a draft card's god to a crystal's activation.
    Co DraftGain7WhenCrystalActivates(HexTile* creature);

    // --- Destroy, summon and move abilities.
    Co CoDestroyRandomCreatureAndGainItsValue(HexTile* creature, HexTile* boardHex);
    Co CoRemoveAdjacentTileTypes(HexTile* creature, HexTile* boardHex);
    Co CoDestroyAdjacentGodGiveValueToCrystal(HexTile* creature, HexTile* boardHex);
    Co CoSummonAdjacentCreatureCopy(HexTile* creature, HexTile* boardHex);
    Co CoSummon3ValueWaterCreatureOnAdjacentTiles(HexTile* creature, HexTile* boardHex);
    Co CoAdjacentCreatureBecomesWater(HexTile* creature, HexTile* boardHex);
    Co CoSummonDestroyedCreature(HexTile* creature, HexTile* boardHex);
    Co CoAddRandomCardFromDraft(HexTile* creature, HexTile* boardHex);
    Co CoAdjacenCreaturesMove(HexTile* creature, HexTile* boardHex);
    // Reaction of the FireCreature5 draft card's god to a destroyed god; boardHex is empty.
    Co DraftGain5WhenCreatureDestroy(HexTile* creature, HexTile* boardHex);

    // --- The framework's own abilities.
    Co CoNextCreatureUsesAbilityTwice(HexTile* creature, HexTile* boardHex);
    Co CoCanPlayAnywhere(HexTile* creature, HexTile* boardHex);

    // --- Shared steps.
    // Makes a god from creatureData on the free board tile boardHex; with canTriggerAbility
    // its ability runs through the turn engine's trigger step (without a next turn) before
    // this ends.
    Co CoSummonCreature(SummonCreatureData creatureData, HexTile* boardHex, bool canTriggerAbility);
    // Takes god off the board for good: its tile is free and touchable again, it is recorded
    // in the turn engine's destroyedCreatures and goes back to the pool.
    void DestroyCreature(HexTile* god);
    // Frees the board tile god stands on (touchable again) and takes god out of the board's
    // gods; god itself stays where it is. Every ability that empties a tile goes through it.
    void TakeCreatureOffBoard(HexTile* god);
    // The draft reactions to a god destroyed by an ability: every FireCreature5 card's god
    // gains 5, slot by slot.
    Co CoCreatureDestroyedReactions();
    // The reactions of waiting draft cards to a refresh the player asked for, in slot order.
    Co CoManualRefreshReactions();
    // The reactions to a destroyed gem and to an activated crystal, in slot order.
    Co CoManaGemDestroyedReactions();
    Co CoCrystalActivatedReactions();

    // --- Shared helpers.
    // An index in [0, count) from the rule choices' source.
    static int RandomIndex(std::size_t count) { return RuleRandom::Range(0, static_cast<int>(count)); }
    // A random element of a non-empty list.
    template <typename T> static T PickRandom(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(RandomIndex(items.size()))];
    }
    // The board's gods that are still there, in board order.
    std::vector<HexTile*> BoardCreatures() const;
    // The board's gods other than creature, in board order.
    std::vector<HexTile*> OtherBoardCreatures(const HexTile* creature) const;
    // The gods around a board tile and its free neighbours, in direction order.
    std::vector<HexTile*> AdjacentCreatures(const HexTile* boardHex) const;
    std::vector<HexTile*> FreeAdjacentTiles(const HexTile* boardHex) const;
    // The board's free tiles in grid order.
    std::vector<HexTile*> FreeBoardTiles() const;
    // The draft cards in slot order, empty slots left out.
    std::vector<Card*> DraftCards() const;
    // The board's crystals in board order, all, or only the active or inactive ones.
    std::vector<KingdomUIController*> Crystals() const;
    std::vector<KingdomUIController*> CrystalsActive(bool active) const;
    // The current gem, or null.
    ManaGemItemController* CurrentManaGem() const;
    // The value cue on god and a floater at it.
    void ShowGain(HexTile* god, const std::string& floaterText);
    // A floater at a node.
    void ShowFloater(const Node& at, const std::string& text);
    // A trail between two nodes, coloured by colourSource's kingdom.
    void Trail(const Node& from, const Node& to, HexTile* colourSource);
    // The drawing order back to its resting state.
    void ResetDrawingOrder();
    // "+n" and "-n" floater texts.
    static std::string Plus(int32_t n) { return "+" + std::to_string(n); }
    static std::string Minus(int32_t n) { return "-" + std::to_string(n); }
};

} // namespace tessmoor
