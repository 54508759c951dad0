// Abilities that work with the mana gems: the row of four places (place 3 holds the current
// gem) and the pile of values not yet drawn. A played card's placement has not been paid yet
// when its ability runs, so these see the current gem before payment.
#include "abilities/CardAbilityController.h"
#include "audio/AudioManager.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/ManaGemController.h"
#include "core/ManaGemItemController.h"
#include "platform/Node.h"

namespace tessmoor {

namespace {

// The row's gems with their places, place 0 first; empty places left out.
std::vector<std::pair<int, ManaGemItemController*>> RowGems(const ManaGemController& gems) {
    // Pairs keep the real place, because empty places make it differ from the index in this list:
    // gems in places 0 and 3 give two entries, and the second one has index 1 but place 3.
    std::vector<std::pair<int, ManaGemItemController*>> row;
    for (int place = 0; place < ManaGemController::kPlaceCount; ++place)
        if (ManaGemItemController* gem = gems.manaGems[static_cast<std::size_t>(place)].Get())
            row.emplace_back(place, gem);
    return row;
}

// One empty place is enough. CoGainOneExtraManaGem asks this to decide whether a gem can be drawn
// right away.
bool RowHasGap(const ManaGemController& gems) {
    for (const auto& place : gems.manaGems)
        if (!place)
            return true;
    return false;
}

} // namespace

// A null creature is accepted: nothing gains, but the coroutine still takes its one frame.
Co CardAbilityController::DraftGain5WhenManaGemDestroy(HexTile* creature) {
    if (creature) {
        creature->hextileValue += 5;
        creature->UpdateUI();
        ShowGain(creature, "+5");
    }
    co_await NextFrame();
}

Co CardAbilityController::CoLowerManaGemsBy1Gain7(HexTile* creature, HexTile*) {
    ManaGemController& gems = *GC->manaGemController;
    const auto row = RowGems(gems);
    for (const auto& [place, gem] : row) {
        // The floor of 0 keeps values from going negative. A gem of 1 drops to 0 and is removed by
        // the loop below; a gem of 3 becomes 2 and stays.
        gem->value = std::max(0, gem->value - 1);
        gem->UpdateCostText();
        Trail(creature->node(), gem->node(), creature);
        ShowFloater(gem->node(), "-1");
    }
    creature->hextileValue += 7;
    creature->UpdateUI();
    AudioManager::PlaySoundEvent(SoundEvent::ManaGemReduce);
    ShowGain(creature, "+7");
    // Each removal takes its gem away at once; its draft reactions run alongside.
    for (int place = 0; place < ManaGemController::kPlaceCount; ++place) {
        // Read afresh from manaGems on each pass, not from the list above, because the removals
        // started in this loop change the places while it runs.
        const ManaGemItemController* gem = gems.manaGems[static_cast<std::size_t>(place)].Get();
        if (gem && gem->value == 0)
            gems.Start(gems.CoRemoveManaGem(place));
    }
    // Started once, however many gems went, and after the loop, so the emptied places are there
    // first. Like the removals it is not awaited, so the ability itself ends a frame later.
    gems.Start(gems.CoAddManaGemItem());
    co_await NextFrame();
}

Co CardAbilityController::CoLose1ManaGemAllCreatureGain1(HexTile* creature, HexTile*) {
    ManaGemController& gems = *GC->manaGemController;
    const auto row = RowGems(gems);
    if (!row.empty()) {
        // The pair's place is needed here, not its index in the list. The check above guarantees
        // there is something to pick.
        const int place = PickRandom(row).first;
        // Both steps are awaited in order, and the board is asked for its creatures only
        // afterwards, so the gain goes to those present by then. With an empty row nobody gains.
        co_await gems.CoRemoveManaGem(place);
        co_await gems.CoAddManaGemItem();
        for (HexTile* god : BoardCreatures()) {
            god->hextileValue += 1;
            god->UpdateUI();
            GC->CreateValueIncreaseEffect(god, false);
            Trail(creature->node(), god->node(), creature);
            ShowFloater(god->node(), "+1");
        }
    }
    co_await NextFrame();
}

Co CardAbilityController::CoAdd1ToAllManaGems(HexTile* creature, HexTile*) {
    for (const auto& [place, gem] : RowGems(*GC->manaGemController)) {
        gem->value += 1;
        gem->UpdateCostText();
        Trail(creature->node(), gem->node(), creature);
        ShowFloater(gem->node(), "+1");
    }
    AudioManager::PlaySoundEvent(SoundEvent::ManaGemIncrease);
    co_await NextFrame();
}

Co CardAbilityController::CoGain1ForEachManaGemInPile(HexTile* creature, HexTile*) {
    // Gems in the row do not count: six values in the pile and four gems in the row give +6.
    const auto count = static_cast<int32_t>(GC->manaGemController->manaGemPile.size());
    if (count > 0) {
        creature->hextileValue += count;
        creature->UpdateUI();
        ShowGain(creature, Plus(count));
    }
    co_await NextFrame();
}

Co CardAbilityController::CoGodsGainValueOfCurrentManaGem(HexTile* creature, HexTile*) {
    if (const ManaGemItemController* gem = CurrentManaGem()) {
        const int32_t value = gem->value;
        for (HexTile* god : BoardCreatures()) {
            god->hextileValue += value;
            god->UpdateUI();
            Trail(creature->node(), god->node(), creature);
            ShowGain(god, Plus(value));
        }
    }
    co_await NextFrame();
}

Co CardAbilityController::CoGainManaGemValue(HexTile* creature, HexTile*) {
    int32_t sum = 0;
    for (const auto& [place, gem] : RowGems(*GC->manaGemController)) {
        Trail(gem->node(), creature->node(), creature);
        sum += gem->value;
    }
    // Gems of 2, 5 and 1 with one place empty add 8; an empty row adds 0 and still shows the gain.
    creature->hextileValue += sum;
    creature->UpdateUI();
    ShowGain(creature, Plus(sum));
    co_await NextFrame();
}

Co CardAbilityController::CoGainOneExtraManaGem(HexTile*, HexTile*) {
    ManaGemController& gems = *GC->manaGemController;
    gems.manaGemPile.push_back(RuleRandom::Range(1, 5));
    gems.UpdateUI();
    // With a full row the new value simply waits in the pile.
    if (RowHasGap(gems))
        co_await gems.CoAddManaGemItem();
    co_await NextFrame();
}

Co CardAbilityController::CoCurrentManaGemIsNotRemoved(HexTile*, HexTile*) {
    // Raising the flag now is early enough, since this card's own payment comes after its ability.
    GC->currentManaGemIsNotRemoved = true;
    co_await NextFrame();
}

} // namespace tessmoor
