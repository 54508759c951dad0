#pragma once
// The mana gems that pay for the game: the pile of gem values not yet drawn, and the row
// of four places on the mana bar. Places 0, 1 and 2 wait (0 is the farthest from the
// castle); place 3, at the castle, holds the current gem, which pays for placements and
// refreshes. A gem brought down to 0 is destroyed, the row moves up towards the castle
// and is refilled from the front of the pile.
//
// Every change of the row goes through the operations below. Gem items are pooled, so
// the row holds handles: a place whose item went back to the pool reads empty. The
// current gem can be empty for a while (after it was destroyed and before the next gem
// has moved up) and for good once the row and the pile are empty; readers test for it.
#include "core/GameTypes.h"
#include "core/ManaGemItemController.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessmoor {

class Node;
class ObjectPool;

class ManaGemController : public Component {
public:
    static constexpr int kPlaceCount = 4;
    static constexpr int kCastlePlace = 3;

    // The values of the gems not yet in the row; the front is drawn next.
    std::vector<int32_t> manaGemPile;
    // The row: places 0..2 wait, place 3 holds the current gem.
    std::array<Handle<ManaGemItemController>, kPlaceCount> manaGems;
    // The gem at place 3 while there is one.
    Handle<ManaGemItemController> currentManaGem;
    // The nodes marking places 0, 1 and 2, and the castle (place 3). This node is the
    // mana bar and the parent of the gem items; the marks may stand anywhere in the scene.
    std::vector<Node*> manaGemSlotPositions;
    Node* castleSlot = nullptr;
    // The lit plate under the castle place, with its caption: the gem on it pays.
    Node* currentGemPlate = nullptr;
    Node* manaGemsLeftAmountText = nullptr; // shows the pile count
    std::vector<Node*> bagGems;             // four sprites showing how full the pile is

    // Runs after every gem taken away by CoRemoveManaGem or CoRemoveCurrentCostItem, and
    // is awaited by them. The draft cards that react to a destroyed gem fill it in; empty,
    // a destroyed gem raises no reaction.
    std::function<Co()> onGemDestroyed;

    // Four gems of value 1, five of 2, four of 3 and four of 4: the pile before shuffling.
    static std::vector<int32_t> StartingPile();

    // Makes the pile and the first row of a new game in the turn engine's mode (normal
    // when there is no turn engine).
    void Setup();
    // The same for the given mode; a weekly game shuffles with a generator of that seed,
    // every other mode with the app-wide generator.
    void Setup(GameMode mode, int32_t weeklySeed);

    // Adds `value` (negative to pay) to the current gem, never below 0. The value changes
    // in the first step, so a caller need not wait.
    Co CoChangeCurrentManaGem(int32_t value);
    // Destroys the current gem; nothing happens when place 3 is empty.
    Co CoRemoveCurrentCostItem();
    // Destroys the gem at a place; currentManaGem is not assigned (an item taken from
    // place 3 this way leaves it reading empty).
    Co CoRemoveManaGem(int index);
    // Moves the row's gems towards the castle as far as the places ahead are empty.
    Co CoUpdateManaBar();
    // Moves the row up and refills it from the pile, until the row is full or the pile
    // is empty.
    Co CoAddManaGemItem();

    // Shows the pile count and updates the bag.
    void UpdateUI();
    // All four bag sprites with 4 or more gems in the pile, otherwise the last as many
    // as there are gems.
    void UpdateGemBag();
    // Returns every gem of the row to the pool and empties the places (restart).
    void ClearTax();

private:
    ManaGemItemController& DrawGemItem();
    void DestroyGem(ManaGemItemController& gem);
    Co CoGemDestroyedReactions();
    Node& PlaceMark(int place) const;
};

// Where the mana bar's pieces stand: the bar in its parent, the rest local to the bar.
struct ManaBarLayout {
    Vec3 barPosition{0, -650};
    std::array<Vec3, 3> placePositions{Vec3{-330, 0}, Vec3{-160, 0}, Vec3{10, 0}};
    Vec3 castleSlot{560, 20};
    Vec3 pileTextPosition{-600, -80};
    std::array<Vec3, 4> bagGemPositions{Vec3{-660, 10}, Vec3{-620, 10}, Vec3{-580, 10}, Vec3{-540, 10}};
};

// Makes the mana bar under `parent`: the controller's node with the marks of its places
// and of the castle slot, the pile text and the four bag sprites, all children of the
// bar. The defaults suit a bar below the board on the reference canvas, with the castle
// at its right end.
ManaGemController& BuildManaBar(Node& parent, const ManaBarLayout& layout = {});

} // namespace tessmoor
