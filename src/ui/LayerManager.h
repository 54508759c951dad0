#pragma once
// The drawing order of the board's pieces: tiles by grid position, placed gods above
// them, draft cards on their piles, and a rising order for lifted pieces.
#include "platform/Component.h"

namespace tessmoor {

class GameController;

class LayerManager : public Component {
public:
    GameController* GC = nullptr;
    int highestSortingOrder = 50;

    // Raises the highest order by 15 and returns it: a lifted piece goes above everything.
    int GetNextHeighestSortingOrder();
    void ResetSortingOrder();
};

} // namespace tessmoor
