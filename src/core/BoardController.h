#pragma once

// The board of one game: its hex tiles, the grid that maps coordinates to tiles, the gods
// placed on it, its power crystals and the card counter. It answers the neighbour queries that
// placement, abilities and effects rely on, and generates a new board: each crystal gets a
// kingdom and a target, and each tile gets the kingdoms of the crystals that point at it.
//
// The tiles and crystals are scene objects of the same scene as the board and live as long as
// it does, so it holds them by pointer. Gods come from the object pool and can go back to it
// while the board still lists them; a pooled object is reused for another god later, so a raw
// pointer could silently name a different god. The board therefore lists its gods by handle,
// which reads as empty once the god has gone back.

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Object.h"

#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessmoor {

class HexTile;
class KingdomUIController;
class Node;
struct BoardLayoutData;

class BoardController : public Component {
public:
    static constexpr int kParticleLayer = 200;

    // All board tiles, in scene order.
    std::vector<HexTile*> gridHexTiles;
    // Indexed [x][y]; a position without a tile is null. Built by Setup.
    std::array<std::array<HexTile*, 5>, 5> hexTileGrid{};
    // The gods on the board, in the order they were put there.
    std::vector<Handle<HexTile>> gameHexTiles;
    // The board's crystals in board order.
    std::vector<KingdomUIController*> kingdomUIs;
    // The last card number handed out; only grows while the scene lives.
    int32_t currentCardID = 0;
    // Draft reactions to a crystal's activation, filled in by the abilities; awaited when set.
    std::function<Co()> onCrystalActivated;

    // Builds the grid from gridHexTiles; of two tiles at one position the later one is kept.
    void Setup();
    // Lays out a new board. A weekly game passes the weekly seed, so that every player gets the
    // same crystal kingdoms and targets; without one the board differs from game to game.
    void GenerateGameBoard(std::optional<int32_t> weeklySeed);

    // The queries take board tiles; a god stands for the board tile it is placed on.
    HexTile* GetHextTileFromDirection(HexTileDir dir, const HexTile& tile) const;
    // The neighbouring board tiles in direction order: TopRight, Right, BottomRight,
    // BottomLeft, Left, TopLeft.
    std::vector<HexTile*> GetAdjacentHexTiles(const HexTile& tile) const;
    std::vector<HexTile*> GetFreeAdjacentHexTiles(const HexTile& tile) const;
    // The gods standing on the neighbouring tiles, each once, in direction order.
    std::vector<HexTile*> GetAdjacentCreatures(const HexTile& tile) const;
    // As many gods as board tiles.
    bool IsFull() const;

    // The board appears: every tile grows in, row by row, then every crystal.
    Co CoBoardIntro();

    // Recomputes every crystal's value from the board's gods and updates each crystal in
    // turn; activations pay their bonuses and can chain.
    Co CoUpdateKingdomUI(bool canDisplayPathTrailForLastPlayedGod, HexTile* lastPlayedGod);
    // The crystal of that kingdom, or null.
    KingdomUIController* CrystalOf(KingdomType kingdom) const;
    // The board tile at a grid position, or null.
    HexTile* TileAt(int x, int y) const;
    // The idle drift of every board tile and crystal.
    void StartIdleFloating();
};

// Makes the board's node under `parent` with a tile node per layout tile (listed in
// gridHexTiles in layout order) and a crystal node per layout crystal (in kingdomUIs). The
// grid is built by Setup, when a game starts.
BoardController& BuildBoard(Node& parent, const BoardLayoutData& layout);

} // namespace tessmoor
