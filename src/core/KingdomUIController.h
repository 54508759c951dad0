#pragma once

// A power crystal: one per kingdom on a board. Its gods feed it: its value is the sum of the
// values of its kingdom's gods on the board plus an extra value from abilities. When the value
// reaches the target (maxProgress) the crystal activates and pays its bonus to every god on its
// target tiles.
//
// Set up here: the crystal's fields, its kingdom written onto its target tiles, its look, and
// the bonus by target. Activation, the restore of a saved crystal (SetupFromLoad) and showing
// the target tiles on touch (DisplayCrystalTiles / HideCrystalTiles) build on these fields and
// on CoUpdateUI.
//
// The crystal's look, made of child nodes of its node:
//
//   crystalGlow          a glow in the kingdom's colour whose opacity shows progress
//   bg                   the crystal, sprite "crystal" + kingdom name ("crystalFire")
//   valueIcon            the icon beside the remaining energy
//   valueText            the remaining energy
//   bonusValueText       the bonus, "+" and the number
//   crystalButtonCanvas  the touch area that shows the target tiles

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Math.h"

#include <cstdint>
#include <vector>

namespace tessmoor {

class HexTile;
class Node;

// The crystal's kingdom colours.
Color CrystalGlowColor(KingdomType kingdom);
Color CrystalValueTextColor(KingdomType kingdom);

// The bonus of a crystal set up with that target: target / 6 for the six targets of a new
// board (6, 12, ... 36); any other target keeps the current bonus.
int32_t BonusForTarget(float maxProgress, int32_t currentBonus);

class KingdomUIController : public Component {
public:
    static constexpr const char* kTouchTag = "crystal";
    static constexpr int kLayer = 30;

    KingdomType kingdomType = KingdomType::Fire;
    // Board tiles of the same scene; they live as long as the crystal.
    std::vector<HexTile*> targetHextiles;
    float maxProgress = 0;
    // The value shown, at most maxProgress.
    float currentProgress = 0;
    // Its kingdom's god values on the board plus extraValue; not capped, the score counts it all.
    float kingdomValue = 0;
    float extraValue = 0;
    int32_t bonusValue = 0;
    int32_t bonusExtraValue = 0;
    bool bonusActivated = false;
    bool crystalHighlightActive = false;

    Node* crystalGlow = nullptr;
    Node* bg = nullptr;
    Node* valueIcon = nullptr;
    Node* valueText = nullptr;
    Node* bonusValueText = nullptr;
    Node* crystalButtonCanvas = nullptr;

    // Makes the look's parts; called once when the crystal is made.
    void BuildParts();

    // Sets the crystal up for a new board with target maxP: its kingdom onto its target tiles
    // (when canSetupKingdomTypes), fresh values, its look, and CoUpdateUI started (when
    // canUpdateUI) without waiting for it.
    void Setup(float maxP, bool canSetupKingdomTypes, bool canUpdateUI);

    // Shows the crystal's value; activates it when its target is reached.
    // Shows the crystal's value; on reaching its target the crystal activates, pays its bonus
    // to the gods on its target tiles and has the board recount, which can chain.
    Co CoUpdateUI();
    // Redraws a restored crystal from its fields.
    void SetupFromLoad();

    // Shows "+" and bonusValue + bonusExtraValue.
    void UpdateBonusUI();

    // Shows the crystal's target tiles while its touch area is held: a tile with a god
    // lights its hexagon, a free tile lights its icon of this kingdom. Nothing while a card
    // is dragged (the drag lights the tiles it accepts) or after the game has ended.
    void DisplayCrystalTiles();
    // Takes the light off again. After the game has ended too, so that a crystal held while
    // the last turn ran does not leave its tiles lit; only a drag keeps them.
    void HideCrystalTiles();
    // Presses and releases of the touch area, read from the same input as a button's.
    void Update(float deltaTime) override;

private:
    void ShowValueParts(bool shown);
    bool CardIsDragged() const;
    // The finger holding the touch area; -1 for the mouse, -2 for nobody.
    int holder_ = -2;
    // Logs the percentage of progress and fades the glow to it.
    void ShowProgress();
};

} // namespace tessmoor
