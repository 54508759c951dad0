#pragma once
// One mana gem on the mana bar: what it can still pay and the place of the row it stands
// at. Gem items are pooled under the template "CostItem"; a taken item is set up afresh
// with SetupGem, so nothing of its last use shows.
#include "platform/Component.h"

#include <cstdint>

namespace tessmoor {

class Node;
class ObjectPool;

class ManaGemItemController : public Component {
public:
    static constexpr const char* kTemplateName = "CostItem";
    // Drawing layers of the gem's icon and of its value above it.
    static constexpr int kIconLayer = 35;
    static constexpr int kTextLayer = 36;

    int32_t value = 0;
    int32_t slotPosition = 0; // its place 0..3 in the row; 3 is the castle
    Node* costText = nullptr; // child node showing `value`
    Node* icon = nullptr;     // child node with the gem sprite

    // Gives the item a fresh look for a gem of that value waiting at place 0: value text
    // in "#202555", icon tinted "#B9BAF1" with one of the three gem sprites, full scale.
    void SetupGem(int32_t gemValue);
    // Shows `value` in the cost text.
    void UpdateCostText();
    // The looks of the gem at the castle: the text turns white, the gem grows to 1.1
    // (0.3 s, overshooting) and the icon is tinted white (0.2 s).
    void PresentAsCurrent();
};

// Registers the template "CostItem": a node with the icon and cost text children and a
// ManaGemItemController wired to them.
void RegisterManaGemTemplates(ObjectPool& pool);

} // namespace tessmoor
