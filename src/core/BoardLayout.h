#pragma once

// The board of the game scene as data: where the hex tiles lie on the 5 x 5 grid and on the
// screen, and where the six power crystals stand and which tiles each one points at.
//
// The file "data/BoardLayout.json" holds a root object whose member "board" is
//
//   { "tiles":    [ { "x": 1, "y": 0, "isOdd": false, "position": [-260, 820] }, ... ],
//     "crystals": [ { "position": [-520, 820], "targets": [[1, 0], [2, 1]] }, ... ] }
//
// Tiles are listed in scene order and crystals in board order; both orders are kept. Grid
// coordinates are 0 to 4, row 0 at the top; positions are world units of the reference canvas
// (origin at its centre, y up). Members the reader does not know are ignored, so other sections
// of the scene layout can live in the same file. The asset is trusted by the game, so any fault
// stops the whole layout with a message naming the file, the member and the fault.

#include "core/GameTypes.h"
#include "platform/Math.h"
#include "platform/Result.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessmoor {

inline constexpr int32_t boardGridSize = 5;
// The most crystals a board holds: one per kingdom.
inline constexpr int32_t maxBoardCrystals = kingdomTypeCount;
inline constexpr const char* boardLayoutAsset = "data/BoardLayout.json";

struct GridCoord {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GridCoord&) const = default;
};

constexpr bool IsOnGrid(GridCoord c) {
    return c.x >= 0 && c.x < boardGridSize && c.y >= 0 && c.y < boardGridSize;
}

// The grid position next to `from` in direction `dir`. Rows whose tiles have isOdd set are
// offset half a tile to the left of the others, so the diagonal neighbours of such a tile lie
// one column further left. Nothing for a position off the grid or a direction that is not
// declared.
std::optional<GridCoord> NeighbourCoord(GridCoord from, bool isOdd, HexTileDir dir);

struct TileLayoutData {
    GridCoord grid;
    bool isOdd = false;
    Vec3 position;
};

struct CrystalLayoutData {
    Vec3 position;
    // The crystal's target tiles in the order the crystal writes its kingdom onto them.
    std::vector<GridCoord> targets;
};

struct BoardLayoutData {
    std::vector<TileLayoutData> tiles;
    std::vector<CrystalLayoutData> crystals;

    // The tile at that grid position, or null.
    const TileLayoutData* FindTile(GridCoord grid) const;
};

Result<BoardLayoutData> ParseBoardLayout(std::string_view jsonText, std::string_view fileName);

// Reads and parses the shipped layout through the app's assets.
Result<BoardLayoutData> LoadBoardLayout();

} // namespace tessmoor
