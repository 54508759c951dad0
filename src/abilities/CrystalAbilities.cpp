// Abilities that work on the power crystals: they fill, reset or weaken crystals, add extra
// value or extra bonus to them, or turn crystal bonuses into god value. Every crystal update
// and recount they start is awaited, so the activations these raise (bonuses to gods, draft
// reactions, the all-crystals bonus) are over before the ability goes on.
#include "abilities/CardAbilityController.h"
#include "core/BoardController.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/ManaGemItemController.h"
#include "platform/Node.h"

#include <algorithm>

namespace tessmoor {

namespace {

// Compares the crystal's own type with the tile's list of types, so a tile with several types
// matches crystals of each of them.
bool IsOfTile(const KingdomUIController& crystal, const HexTile* boardHex) {
    // Without a tile nothing matches, so callers may pass null and simply find no crystals.
    if (!boardHex)
        return false;
    const auto& types = boardHex->kingdomTypes;
    return std::find(types.begin(), types.end(), crystal.kingdomType) != types.end();
}

} // namespace

Co CardAbilityController::DraftGain7WhenCrystalActivates(HexTile* creature) {
    // Both are needed for the gain: while there is no current mana gem the value stays as it is,
    // and the routine only lets its one frame pass.
    if (creature && CurrentManaGem()) {
        creature->hextileValue += 7;
        creature->UpdateUI();
        ShowGain(creature, "+7");
    }
    co_await NextFrame();
}

Co CardAbilityController::CoGainBonusOfInactiveCrystalOfTile(HexTile* creature, HexTile* boardHex) {
    int32_t sum = 0;
    int32_t found = 0;
    for (KingdomUIController* crystal : CrystalsActive(false)) {
        if (!IsOfTile(*crystal, boardHex))
            continue;
        Trail(crystal->node(), creature->node(), creature);
        // The base bonus and the extra bonus both count. Two matching crystals with 5 + 2 and 4 +
        // 0 give the god 11. The crystals themselves keep their bonuses.
        sum += crystal->bonusValue + crystal->bonusExtraValue;
        found += 1;
    }
    // Tests the number of matches and not the sum, so matching crystals whose bonuses add up to 0
    // still show a gain.
    if (found > 0) {
        creature->hextileValue += sum;
        creature->UpdateUI();
        ShowGain(creature, Plus(sum));
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoActivateInactivePowerCrystal(HexTile* creature, HexTile*) {
    const std::vector<KingdomUIController*> inactive = CrystalsActive(false);
    if (!inactive.empty()) {
        KingdomUIController* chosen = PickRandom(inactive);
        Trail(creature->node(), chosen->node(), creature);
        // Only the progress is filled here, up to the crystal's own target. The update must follow
        // this line, as it has to see the full value, and it is awaited before the drawing order
        // is reset.
        chosen->kingdomValue = chosen->maxProgress;
        co_await chosen->CoUpdateUI();
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoGain2ForEachInactiveOutGem(HexTile* creature, HexTile*) {
    int32_t count = 0;
    for (KingdomUIController* crystal : CrystalsActive(false)) {
        // Each inactive crystal is worth one point, whatever its progress or bonus: three of them
        // give the god +3.
        count += 1;
        Trail(crystal->node(), creature->node(), creature);
    }
    if (count > 0) {
        creature->hextileValue += count;
        creature->UpdateUI();
        ShowGain(creature, Plus(count));
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoResetActivePowerCrystal(HexTile* creature, HexTile*) {
    const std::vector<KingdomUIController*> active = CrystalsActive(true);
    if (!active.empty()) {
        KingdomUIController* chosen = PickRandom(active);
        Trail(creature->node(), chosen->node(), creature);
        // Both extras are read before Setup and written back after it, so what other abilities
        // have added to this crystal survives the reset. Reading them any later would risk keeping
        // the values of a fresh crystal.
        const int32_t extraBonus = chosen->bonusExtraValue;
        const float extraValue = chosen->extraValue;
        // The target is kept as a whole number, as a new board sets it.
        chosen->Setup(static_cast<float>(static_cast<int32_t>(chosen->maxProgress)), false, false);
        chosen->bonusExtraValue = extraBonus;
        chosen->extraValue = extraValue;
        // The crystal is updated with its extras back in place, and only then does the board
        // recount run. Swapping these steps with the restore would update the crystal without its
        // extras.
        co_await chosen->CoUpdateUI();
        co_await GC->boardController->CoUpdateKingdomUI(false, nullptr);
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoIncreasePowerCrystalBonus(HexTile* creature, HexTile*) {
    const std::vector<KingdomUIController*> inactive = CrystalsActive(false);
    if (!inactive.empty()) {
        KingdomUIController* chosen = PickRandom(inactive);
        Trail(creature->node(), chosen->node(), creature);
        // The 2 goes into the extra part, which CoResetActivePowerCrystal carries over a reset and
        // CoGainBonusOfInactiveCrystalOfTile counts along with the base bonus.
        chosen->bonusExtraValue += 2;
        chosen->UpdateBonusUI();
        ShowFloater(chosen->node(), "+2");
        co_await chosen->CoUpdateUI();
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

Co CardAbilityController::CoAddCurrentManaGemToPowerCrystals(HexTile* creature, HexTile*) {
    if (const ManaGemItemController* gem = CurrentManaGem()) {
        // Read once before the loop, because the awaited updates may run other code; each crystal
        // thus gets the same amount even if the current gem changes meanwhile.
        const int32_t value = gem->value;
        // A crystal that an earlier update has activated meanwhile is left as it is.
        for (KingdomUIController* crystal : Crystals()) {
            if (crystal->bonusActivated)
                continue;
            Trail(creature->node(), crystal->node(), creature);
            crystal->extraValue += static_cast<float>(value);
            ShowFloater(crystal->node(), Plus(value));
            co_await crystal->CoUpdateUI();
        }
        ResetDrawingOrder();
    }
    co_await NextFrame();
}

Co CardAbilityController::CoAddManaGemValueToOuterGems(HexTile* creature, HexTile* boardHex) {
    if (const ManaGemItemController* gem = CurrentManaGem()) {
        const int32_t value = gem->value;
        for (KingdomUIController* crystal : Crystals()) {
            // The tile's types are the only filter here, so activated crystals of a matching type
            // receive the value too.
            if (!IsOfTile(*crystal, boardHex))
                continue;
            crystal->extraValue += static_cast<float>(value);
            Trail(creature->node(), crystal->node(), creature);
            ShowFloater(crystal->node(), Plus(value));
        }
        // One recount after the loop serves all the changed crystals, so they have their new value
        // before any reaction runs. It also runs when no crystal matched.
        co_await GC->boardController->CoUpdateKingdomUI(false, nullptr);
        ResetDrawingOrder();
    }
    co_await NextFrame();
}

Co CardAbilityController::CoReduceMaxEnergyOfPowerCrystals(HexTile* creature, HexTile*) {
    // A crystal that an earlier update has activated meanwhile is left as it is.
    for (KingdomUIController* crystal : Crystals()) {
        if (crystal->bonusActivated)
            continue;
        // The target never drops below zero: 12 becomes 7, while 3 becomes 0 and not -2.
        crystal->maxProgress = std::max(0.0f, crystal->maxProgress - 5);
        Trail(creature->node(), crystal->node(), creature);
        // A lower target can turn out to be reached already, for instance by a crystal that stood
        // at 8 of 12 and now needs 7, so each crystal is updated right after its cut.
        co_await crystal->CoUpdateUI();
    }
    ResetDrawingOrder();
    co_await NextFrame();
}

} // namespace tessmoor
