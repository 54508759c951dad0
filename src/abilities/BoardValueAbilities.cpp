// Abilities that change only the values of gods on the board, counting what lies around the
// placed god or on the whole board. The crystals see the new values at the next recount.
#include "abilities/CardAbilityController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/RuleRandom.h"
#include "platform/Log.h"
#include "platform/Node.h"

#include <algorithm>

namespace tessmoor {

namespace {

// Starting minimum for LowestOf. A god's value must not exceed it: if every value did, the minimum
// would stay at 99999, no god would match it and the result would be empty.
constexpr int32_t kLowestStart = 99999;

// A missing tile counts as having no types, so the amounts built on this count become 0.
int32_t TileTypeCount(const HexTile* boardHex) {
    return boardHex ? static_cast<int32_t>(boardHex->kingdomTypes.size()) : 0;
}

// The gods of lowest value among `gods`.
std::vector<HexTile*> LowestOf(const std::vector<HexTile*>& gods) {
    // The first pass finds the minimum and the second collects every god that has it, so ties all
    // stay in the running for the random pick. Values 3, 1, 4, 1 give the two gods with 1. An
    // empty list gives an empty result, which callers must check before PickRandom.
    int32_t lowest = kLowestStart;
    for (const HexTile* god : gods)
        lowest = std::min(lowest, god->hextileValue);
    std::vector<HexTile*> kept;
    for (HexTile* god : gods)
        if (god->hextileValue == lowest)
            kept.push_back(god);
    return kept;
}

// Each value is followed by a comma, the last one too: 3 and 5 give "3,5,".
std::string ValuesLine(const std::vector<int32_t>& values) {
    std::string line;
    for (int32_t v : values)
        line += std::to_string(v) + ",";
    return line;
}

} // namespace

// Gods at 0 or below are skipped, so this ability never pushes a value under zero; they get no
// trail and no floater either.
Co CardAbilityController::CoRemove1OfEachAdjacentCreature(HexTile* creature, HexTile* boardHex) {
    for (HexTile* god : AdjacentCreatures(boardHex)) {
        if (god->hextileValue <= 0)
            continue;
        god->hextileValue -= 1;
        god->UpdateUI();
        Trail(creature->node(), god->node(), creature);
        ShowGain(god, "-1");
    }
    co_await NextFrame();
}

// Shuffles the whole list again until no place holds the value it held in `items`. The check
// compares values, not gods, so two equal values trading places still count as unmoved: {2, 5} can
// only become {5, 2}, while {4, 4, 7} has no acceptable order because one 4 must land on an old 4.
std::vector<int32_t> CardAbilityController::Rearrange(const std::vector<int32_t>& items) {
    std::vector<int32_t> result = items;
    int attempts = 0;
    while (true) {
        RuleRandom::ShuffleList(result);
        bool accepted = true;
        for (std::size_t j = 0; j < items.size(); ++j)
            accepted = accepted && result[j] != items[j];
        // This bound ends the loop for lists without an acceptable order. It is tested after the
        // shuffle and before the count goes up, so shuffle 1001 is kept whether it was accepted or
        // not, and the log then reports 1000.
        if (attempts > 999)
            break;
        attempts += 1;
        if (accepted)
            break;
    }
    Log::Write("Done after: " + std::to_string(attempts));
    Log::Write(ValuesLine(items));
    Log::Write(ValuesLine(result));
    return result;
}

// With fewer than two neighbours there is nothing to exchange. The values are collected in the
// order of `gods`, so rearranged[i] belongs to gods[i]; the old values are all read before the
// first one is overwritten.
Co CardAbilityController::CoAdjacentCreaturesSwapValues(HexTile* creature, HexTile* boardHex) {
    const std::vector<HexTile*> gods = AdjacentCreatures(boardHex);
    Log::Write(std::to_string(gods.size()));
    if (gods.size() >= 2) {
        std::vector<int32_t> values;
        for (HexTile* god : gods) {
            values.push_back(god->hextileValue);
            Trail(creature->node(), god->node(), creature);
            Log::Write(std::to_string(god->hextileValue));
        }
        const std::vector<int32_t> rearranged = Rearrange(values);
        for (std::size_t i = 0; i < gods.size(); ++i) {
            Log::Write(std::to_string(gods[i]->hextileValue) + " -> " + std::to_string(rearranged[i]));
            gods[i]->hextileValue = rearranged[i];
            gods[i]->UpdateUI();
            GC->CreateValueIncreaseEffect(gods[i], false);
        }
    }
    co_await NextFrame();
}

// A tile with two types gives 6. With no types the value and its display stay as they are.
Co CardAbilityController::CoGain3ForEachTileType(HexTile* creature, HexTile* boardHex) {
    const int32_t amount = 3 * TileTypeCount(boardHex);
    creature->hextileValue += amount;
    if (amount > 0) {
        creature->UpdateUI();
        ShowGain(creature, Plus(amount));
    }
    co_await NextFrame();
}

// The placed god is left out of the search, so it never doubles itself. Among several gods tied
// for the lowest value, one is picked at random.
Co CardAbilityController::CoDoubleLowestCreatureValue(HexTile* creature, HexTile*) {
    const std::vector<HexTile*> lowest = LowestOf(OtherBoardCreatures(creature));
    Log::Write("Creatures to double " + std::to_string(lowest.size()));
    if (!lowest.empty()) {
        HexTile* chosen = PickRandom(lowest);
        // Kept from before the doubling because the floater shows the gain, not the new total: 4
        // becomes 8 and shows "+4".
        const int32_t value = chosen->hextileValue;
        chosen->hextileValue = 2 * value;
        chosen->UpdateUI();
        GC->CreateValueIncreaseEffect(chosen, false);
        Trail(creature->node(), chosen->node(), creature);
        ShowFloater(chosen->node(), Plus(value));
    }
    co_await NextFrame();
}

// The neighbours keep their values. The sum is added once at the end, with a single floater for
// the total, while each Water neighbour sends its own trail, even one worth 0.
Co CardAbilityController::CoGainValueOfEachAdjacentWaterCreature(HexTile* creature, HexTile* boardHex) {
    int32_t sum = 0;
    for (HexTile* god : AdjacentCreatures(boardHex)) {
        if (god->kingdomType != KingdomType::Water)
            continue;
        sum += god->hextileValue;
        Trail(god->node(), creature->node(), creature);
    }
    if (sum > 0) {
        creature->hextileValue += sum;
        ShowGain(creature, Plus(sum));
    }
    creature->UpdateUI();
    co_await NextFrame();
}

// Only the neighbours gain, each the full amount; the placed god's own value is not touched.
Co CardAbilityController::CoAdjacentCreaturesGain1ForEachTileType(HexTile*, HexTile* boardHex) {
    const int32_t amount = TileTypeCount(boardHex);
    const std::vector<HexTile*> gods = AdjacentCreatures(boardHex);
    Log::Write(std::to_string(gods.size()));
    for (HexTile* god : gods) {
        ShowFloater(god->node(), Plus(amount));
        god->hextileValue += amount;
        god->UpdateUI();
        GC->CreateValueIncreaseEffect(god, false);
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

// The chosen neighbour keeps its value. It is a different god from `creature`, so its value can be
// read again for the floater after the addition.
Co CardAbilityController::CoGainValueOfAdjacentCreature(HexTile* creature, HexTile* boardHex) {
    const std::vector<HexTile*> gods = AdjacentCreatures(boardHex);
    Log::Write(std::to_string(gods.size()));
    if (!gods.empty()) {
        HexTile* chosen = PickRandom(gods);
        Trail(chosen->node(), creature->node(), creature);
        creature->hextileValue += chosen->hextileValue;
        creature->UpdateUI();
        ShowGain(creature, Plus(chosen->hextileValue));
    }
    co_await NextFrame();
}

// One point and one trail per free tile, but one floater for the total: three free tiles show
// "+3".
Co CardAbilityController::CoGain1ForEachEmptyAdjacentTile(HexTile* creature, HexTile* boardHex) {
    int32_t count = 0;
    for (HexTile* tile : FreeAdjacentTiles(boardHex)) {
        creature->hextileValue += 1;
        count += 1;
        Trail(tile->node(), creature->node(), creature);
    }
    if (count > 0)
        ShowGain(creature, Plus(count));
    creature->UpdateUI();
    co_await NextFrame();
}

// Adjacency plays no part here: the gain is one point for every god on the board whose kingdom is
// not Desert. The placed god counts too when it is in the board's list and not Desert itself. Four
// such gods give "+4".
Co CardAbilityController::CoGain2ForEachCreatureNotAdjacentToOther(HexTile* creature, HexTile*) {
    std::vector<HexTile*> gods = BoardCreatures();
    std::erase_if(gods, [](const HexTile* god) { return god->kingdomType == KingdomType::Desert; });
    const auto count = static_cast<int32_t>(gods.size());
    if (count > 0) {
        for (HexTile* god : gods)
            Trail(god->node(), creature->node(), creature);
        creature->hextileValue += count;
        creature->UpdateUI();
        ShowGain(creature, Plus(count));
    }
    co_await NextFrame();
}

// Leaving the placed god out of the search keeps it from copying itself, and the chosen god loses
// nothing. Ties are settled by a random pick.
Co CardAbilityController::CoGainValueOfSmallestCreature(HexTile* creature, HexTile*) {
    const std::vector<HexTile*> lowest = LowestOf(OtherBoardCreatures(creature));
    if (!lowest.empty()) {
        HexTile* chosen = PickRandom(lowest);
        ShowFloater(creature->node(), Plus(chosen->hextileValue));
        Trail(chosen->node(), creature->node(), chosen);
        creature->hextileValue += chosen->hextileValue;
        creature->UpdateUI();
        GC->CreateValueIncreaseEffect(creature, false);
    }
    co_await NextFrame();
}

// A god gains 2 when none of its neighbours is Desert; its own kingdom is not looked at. A god
// without neighbours, or without a board tile, has an empty list and so gains as well.
Co CardAbilityController::CoCreatureNotAdjacentToOthersGain2(HexTile* creature, HexTile*) {
    for (HexTile* god : BoardCreatures()) {
        const std::vector<HexTile*> around = AdjacentCreatures(god->currentBoardHex.Get());
        const bool touchesDesert = std::any_of(around.begin(), around.end(), [](const HexTile* other) {
            return other->kingdomType == KingdomType::Desert;
        });
        if (touchesDesert)
            continue;
        ShowFloater(god->node(), "+2");
        god->hextileValue += 2;
        god->UpdateUI();
        GC->CreateValueIncreaseEffect(god, false);
        Trail(creature->node(), god->node(), creature);
    }
    creature->UpdateUI();
    co_await NextFrame();
}

// The value stops at 0, but the floater shows the full loss: a god worth 2 on a tile with three
// types shows "-3" and ends at 0.
Co CardAbilityController::CoLose1ForEachTileType(HexTile* creature, HexTile* boardHex) {
    const int32_t amount = TileTypeCount(boardHex);
    creature->hextileValue -= amount;
    if (amount > 0)
        ShowGain(creature, Minus(amount));
    creature->hextileValue = std::max(creature->hextileValue, 0);
    creature->UpdateUI();
    co_await NextFrame();
}

// Only other gods of the Desert kingdom cost a point. The value may dip below zero inside the loop
// and is brought back to 0 after it.
Co CardAbilityController::CoLose1ForEachCreature(HexTile* creature, HexTile*) {
    int32_t count = 0;
    for (HexTile* god : OtherBoardCreatures(creature)) {
        if (god->kingdomType != KingdomType::Desert)
            continue;
        creature->hextileValue -= 1;
        count += 1;
        Trail(god->node(), creature->node(), creature);
    }
    if (count > 0)
        ShowGain(creature, Minus(count));
    creature->hextileValue = std::max(creature->hextileValue, 0);
    creature->UpdateUI();
    co_await NextFrame();
}

// The count comes from the turn engine's destroyedCreatures, to which DestroyCreature adds an
// entry per god; two entries give 14.
Co CardAbilityController::CoGain7ForEachDestroyedCreature(HexTile* creature, HexTile*) {
    const auto destroyed = static_cast<int32_t>(GC->destroyedCreatures.size());
    if (destroyed > 0) {
        creature->hextileValue += 7 * destroyed;
        creature->UpdateUI();
        ShowGain(creature, Plus(7 * destroyed));
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

// Only a value of exactly 1 qualifies, so the result is always 1 + 7 = 8. The placed god is
// included when it is on the board with value 1.
Co CardAbilityController::CoValue1CreaturesGain7(HexTile* creature, HexTile*) {
    for (HexTile* god : BoardCreatures()) {
        if (god->hextileValue != 1)
            continue;
        god->hextileValue = 8;
        god->UpdateUI();
        Trail(creature->node(), god->node(), creature);
        ShowGain(god, "+7");
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

} // namespace tessmoor
