#pragma once

// One hex tile, in either of its two roles:
//
//  - a board tile: one hexagon of the board, laid out from the board layout (isBoardHex true);
//    its kingdom types are printed on it and their count is the price of placing a god there;
//  - a god: the figure of one god card. Gods come from the pool "Game" (template "HexTile"),
//    ride on their draft card and are moved onto a board tile when the card is played.
//
// A pooled god can go back to the pool while others still refer to it, so tiles and gods refer
// to each other through handles, which read as empty once the other has gone. The tile's look
// and its touch collider belong to its HexTileUI on the same node.

#include "core/CardData.h"
#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Object.h"

#include <cstdint>
#include <vector>

namespace tessmoor {

class HexTileUI;
class ObjectPool;

class HexTile : public Component {
public:
    static constexpr const char* kTemplateName = "HexTile";
    // Touch tags: the board's drop targets, and gods.
    static constexpr const char* kBoardTag = "boardHex";
    static constexpr const char* kGodTag = "hexTile";

    HexTileUI* hexTileUI = nullptr; // on the same node

    // Grid column and row, 0 to 4; a god copies them from the board tile it is placed on.
    int32_t x = 0;
    int32_t y = 0;
    // The row flag of the neighbour rule (board tiles only).
    bool isOdd = false;
    // Board tile: the god standing on it.
    Handle<HexTile> currentCreature;
    // God: the board tile it stands on.
    Handle<HexTile> currentBoardHex;
    // God: its card record, the draft slot its card was dealt into, its look and value.
    CardRef cardData;
    int32_t slotIndex = 0;
    GodName godName = GodName::Fire0;
    int32_t hextileValue = 0;
    // God: its kingdom, the crystal it feeds.
    KingdomType kingdomType = KingdomType::Fire;
    // Board tile: its kingdom types, in the order they were added.
    std::vector<KingdomType> kingdomTypes;
    bool isBoardHex = false;

    // Empties currentCreature and kingdomTypes and takes the role; a board tile can be touched.
    void Setup(bool isBoardHex);

    // A board tile without a god.
    bool IsFree() const { return !currentCreature; }

    // Switches the touch collider of the tile's node.
    void SetColliderEnabled(bool enabled);
    // Redraws a god from its fields; does nothing for a board tile.
    void UpdateUI();
    // Draws the tile and its parts from that sorting order up.
    void MoveToLayer(int layer);

    // A god back in the pool stands on no tile: its next use (on a draft card) starts off the
    // board, whatever took it off the board before.
    void OnReturnedToPool() override;
};

// Adds a hex tile with its look and touch collider to `node`, in the god role.
HexTile& BuildHexTile(Node& node);

// Registers the template "HexTile" (a god) with the pool.
void RegisterHexTileTemplates(ObjectPool& pool);

} // namespace tessmoor
