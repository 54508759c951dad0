/*
 * Draws a board into a small RGB buffer and encodes it as PNG. Render fills the background,
 * measures the extent of the tiles' local positions, scales that extent into the picture and
 * stamps one disc per tile. It only reads the board and keeps nothing between calls.
 */
#include "cloud/BoardCover.h"

#include "core/BoardController.h"
#include "core/HexTile.h"
#include "platform/Node.h"
#include "platform/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace tessmoor::boardcover {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kBackground{0x26, 0x2E, 0x52};
constexpr Rgb kFreeTile{0x4A, 0x4F, 0x66};

Rgb KingdomColour(KingdomType kingdom) {
    switch (kingdom) {
    case KingdomType::Fire: return {0xE0, 0x4A, 0x2E};
    case KingdomType::Water: return {0x2E, 0x8B, 0xE0};
    case KingdomType::Stone: return {0x9A, 0x94, 0x8C};
    case KingdomType::Desert: return {0xE8, 0xC0, 0x5A};
    case KingdomType::Snow: return {0xF2, 0xF6, 0xFA};
    case KingdomType::Wood: return {0x4C, 0xB0, 0x4A};
    }
    // Reached only by a value outside the listed kingdoms, which is then drawn like a free tile.
    return kFreeTile;
}

} // namespace

std::string Render(const BoardController& board) {
    // Three bytes per pixel, row by row from the top: 96 * 96 * 3 = 27648 bytes.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        std::copy(kBackground.begin(), kBackground.end(), rgb.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<const HexTile*> tiles;
    for (const HexTile* tile : board.gridHexTiles)
        if (tile)
            tiles.push_back(tile);
    if (tiles.empty())
        return png::EncodeRgb(kWidth, kHeight, rgb);
    // The tiles' own layout, fitted into the picture with a margin of one disc.
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    // The minima start at the largest float and the maxima at its negative, so the first tile sets
    // all four.
    for (const HexTile* tile : tiles) {
        const Vec3 p = tile->node().localPosition;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float radius = 8;
    // The floor of 1 avoids a division by zero when all tiles share a column or a row.
    const float spanX = std::max(maxX - minX, 1.0f), spanY = std::max(maxY - minY, 1.0f);
    // One scale for both axes keeps the board's shape. A span of 8 by 4 gives min(64 / 8, 64 / 4)
    // = 8, with offsets of 16 and 32.
    const float scale = std::min((kWidth - 4 * radius) / spanX, (kHeight - 4 * radius) / spanY);
    const float offsetX = (kWidth - spanX * scale) / 2, offsetY = (kHeight - spanY * scale) / 2;
    for (const HexTile* tile : tiles) {
        const Vec3 p = tile->node().localPosition;
        const float cx = offsetX + (p.x - minX) * scale;
        const float cy = offsetY + (maxY - p.y) * scale; // the picture's rows run downwards
        const Rgb colour = tile->currentCreature ? KingdomColour(tile->currentCreature->kingdomType) : kFreeTile;
        // The box around the disc is clipped to the picture, so no write leaves the buffer.
        for (int y = std::max(0, static_cast<int>(cy - radius));
             y < std::min(kHeight, static_cast<int>(cy + radius) + 1); ++y)
            for (int x = std::max(0, static_cast<int>(cx - radius));
                 x < std::min(kWidth, static_cast<int>(cx + radius) + 1); ++x) {
                // Measured from the pixel's centre, hence the half.
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius)
                    std::copy(colour.begin(), colour.end(),
                              rgb.begin() + (static_cast<std::ptrdiff_t>(y) * kWidth + x) * 3);
            }
    }
    return png::EncodeRgb(kWidth, kHeight, rgb);
}

} // namespace tessmoor::boardcover
