/*
 * Creates hex tiles in the god role and switches a tile between god and board tile, keeping the
 * node's tag in step with that role.
 */
#include "core/HexTile.h"

#include "core/view/HexTileUI.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"

namespace tessmoor {

void HexTile::Setup(bool isBoardHex) {
    currentCreature = nullptr;
    kingdomTypes.clear();
    this->isBoardHex = isBoardHex;
    node().SetTag(isBoardHex ? kBoardTag : kGodTag);
    if (isBoardHex) {
        // Only switched on here: a god's collider keeps the state it already had.
        SetColliderEnabled(true);
    }
}

void HexTile::SetColliderEnabled(bool enabled) {
    if (node().collider) {
        node().collider->enabled = enabled;
    }
}

void HexTile::UpdateUI() {
    if (isBoardHex || hexTileUI == nullptr) {
        return;
    }
    hexTileUI->SetupGod(kingdomType, godName, hextileValue);
}

void HexTile::MoveToLayer(int layer) {
    if (hexTileUI != nullptr) {
        hexTileUI->MoveToLayer(layer);
    }
}

void HexTile::OnReturnedToPool() { currentBoardHex = nullptr; }

HexTile& BuildHexTile(Node& node) {
    node.SetTag(HexTile::kGodTag);
    auto& look = node.AddComponent<HexTileUI>();
    look.BuildParts();
    auto& tile = node.AddComponent<HexTile>();
    tile.hexTileUI = &look;
    // Look and tile point at each other, so this link can only be made once both components exist
    // on the node.
    look.hexTile = &tile;
    return tile;
}

void RegisterHexTileTemplates(ObjectPool& pool) {
    pool.RegisterTemplate(HexTile::kTemplateName, [](Node& root) { BuildHexTile(root); });
}

} // namespace tessmoor
