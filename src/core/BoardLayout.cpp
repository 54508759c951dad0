/*
 * Turns the board's JSON layout into tiles and crystals, and works out which grid position lies
 * next to another on the hex board. LoadBoardLayout fetches the asset's text and passes it to
 * ParseBoardLayout unless it equals the text kept from the last successful parse. LayoutReader
 * then walks the document, tiles before crystals, because a crystal's targets must name tiles
 * already read. The first fault found stops the reading and comes back as an error that names the
 * file and the place. NeighbourCoord stands apart: it is plain arithmetic on coordinates and
 * consults no layout.
 */
#include "core/BoardLayout.h"

#include "platform/Assets.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>

namespace tessmoor {

namespace {

using nlohmann::json;

// A fault in the layout, carried from the nested readers to ParseBoardLayout, which turns it
// into the returned error; it never leaves this file.
struct LayoutFault {
    std::string message;
};

std::string CoordText(GridCoord c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

// Reads one layout text. Every reader gets the member path of the value it reads, for messages.
class LayoutReader {
public:
    explicit LayoutReader(std::string_view fileName) : file_(fileName) {}

    // After the file name a message reads, for example, "board.tiles[2].x: expected an integer,
    // found 1.5". An empty path stands for the root and is left out. As this never returns, the
    // code after a failed check can rely on the check having held.
    [[noreturn]] void Fail(const std::string& path, const std::string& fault) const {
        throw LayoutFault{file_ + ": " + (path.empty() ? fault : path + ": " + fault)};
    }

    BoardLayoutData ReadRoot(const json& root) const {
        if (!root.is_object()) {
            Fail("", "the root is " + Found(root) + ", not an object");
        }
        const json& board = Member(root, "board", "");
        if (!board.is_object()) {
            Fail("board", "expected an object, found " + Found(board));
        }
        BoardLayoutData layout;
        const json& tiles = Array(Member(board, "tiles", "board"), "board.tiles");
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            // The layout so far goes in so that ReadTile can refuse a grid position that is
            // already taken.
            layout.tiles.push_back(ReadTile(tiles[i], layout, "board.tiles[" + std::to_string(i) + "]"));
        }
        const json& crystals = Array(Member(board, "crystals", "board"), "board.crystals");
        // Checked before any crystal is read; exactly maxBoardCrystals is still accepted.
        if (crystals.size() > static_cast<std::size_t>(maxBoardCrystals)) {
            Fail("board.crystals",
                 std::to_string(crystals.size()) + " crystals, at most " + std::to_string(maxBoardCrystals));
        }
        for (std::size_t i = 0; i < crystals.size(); ++i) {
            layout.crystals.push_back(
                ReadCrystal(crystals[i], layout, "board.crystals[" + std::to_string(i) + "]"));
        }
        return layout;
    }

private:
    // How a found value is named in a message: scalars as written, containers by kind.
    static std::string Found(const json& value) {
        if (value.is_object()) {
            return "an object";
        }
        if (value.is_array()) {
            return "an array";
        }
        // Strings are dumped with their quotes, so a message tells the text "3" from the number 3.
        return value.dump();
    }

    // The path is that of the object, not of the member sought. The returned reference points into
    // the parsed document and is valid only as long as that lives.
    const json& Member(const json& object, const char* name, const std::string& path) const {
        const auto it = object.find(name);
        if (it == object.end()) {
            Fail(path, std::string{"missing member \""} + name + "\"");
        }
        return *it;
    }

    const json& Array(const json& value, const std::string& path) const {
        if (!value.is_array()) {
            Fail(path, "expected an array, found " + Found(value));
        }
        return value;
    }

    int32_t GridIndex(const json& value, const std::string& path) const {
        // A number written as 2.0 is held as floating point and is refused, although its value is
        // whole.
        if (!value.is_number_integer()) {
            Fail(path, "expected an integer, found " + Found(value));
        }
        // The JSON library keeps a parsed non-negative integer as unsigned and a negative one as
        // signed. Each is compared in its own type before the narrowing below, so -1 fails the
        // lower bound and a huge number fails the upper one instead of wrapping into range.
        const bool onGrid = value.is_number_unsigned()
                                ? value.get<uint64_t>() < boardGridSize
                                : value.get<int64_t>() >= 0 && value.get<int64_t>() < boardGridSize;
        if (!onGrid) {
            Fail(path,
                 value.dump() + " is outside the grid (0 to " + std::to_string(boardGridSize - 1) + ")");
        }
        return static_cast<int32_t>(value.get<int64_t>());
    }

    Vec3 Position(const json& value, const std::string& path) const {
        const bool pair =
            value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
        if (!pair) {
            Fail(path, "expected two numbers [x, y], found " + Found(value));
        }
        const Vec3 position{value[0].get<float>(), value[1].get<float>()};
        // A number can be valid JSON and still too big here: 1e39 fits a double but lies beyond
        // the largest float, about 3.4e38.
        if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
            Fail(path, value.dump() + " does not fit in a float");
        }
        return position;
    }

    TileLayoutData ReadTile(const json& entry, const BoardLayoutData& sofar, const std::string& path) const {
        if (!entry.is_object()) {
            Fail(path, "expected an object, found " + Found(entry));
        }
        TileLayoutData tile;
        tile.grid.x = GridIndex(Member(entry, "x", path), path + ".x");
        tile.grid.y = GridIndex(Member(entry, "y", path), path + ".y");
        const json& isOdd = Member(entry, "isOdd", path);
        if (!isOdd.is_boolean()) {
            Fail(path + ".isOdd", "expected true or false, found " + Found(isOdd));
        }
        tile.isOdd = isOdd.get<bool>();
        tile.position = Position(Member(entry, "position", path), path + ".position");
        // Keeps grid positions unique, so FindTile has at most one match. The loop is written out
        // because the message needs the index of the tile that holds the position.
        for (std::size_t i = 0; i < sofar.tiles.size(); ++i) {
            if (sofar.tiles[i].grid == tile.grid) {
                Fail(path,
                     CoordText(tile.grid) + " is already held by board.tiles[" + std::to_string(i) + "]");
            }
        }
        return tile;
    }

    CrystalLayoutData ReadCrystal(const json& entry, const BoardLayoutData& layout,
                                  const std::string& path) const {
        if (!entry.is_object()) {
            Fail(path, "expected an object, found " + Found(entry));
        }
        CrystalLayoutData crystal;
        crystal.position = Position(Member(entry, "position", path), path + ".position");
        // An empty list is accepted and gives a crystal without targets.
        const json& targets = Array(Member(entry, "targets", path), path + ".targets");
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::string where = path + ".targets[" + std::to_string(i) + "]";
            const json& target = targets[i];
            if (!target.is_array() || target.size() != 2 || !target[0].is_number_integer() ||
                !target[1].is_number_integer()) {
                Fail(where, "expected two integers [x, y], found " + Found(target));
            }
            // Off-grid coordinates name no tile either; they are reported as such.
            const GridCoord coord{static_cast<int32_t>(target[0].get<int64_t>()),
                                  static_cast<int32_t>(target[1].get<int64_t>())};
            // Compares the values before and after narrowing. Without this, 4294967296 would turn
            // into 0 as an int32_t and could pass for a real column.
            const bool fits = target[0].get<int64_t>() == coord.x && target[1].get<int64_t>() == coord.y;
            if (!fits || layout.FindTile(coord) == nullptr) {
                Fail(where, target.dump() + " names no tile");
            }
            // Repeats are refused within one crystal only; two crystals may share a target tile.
            for (std::size_t j = 0; j < crystal.targets.size(); ++j) {
                if (crystal.targets[j] == coord) {
                    Fail(where, CoordText(coord) + " is already targets[" + std::to_string(j) + "]");
                }
            }
            crystal.targets.push_back(coord);
        }
        return crystal;
    }

    std::string file_;
};

} // namespace

// Rows count downwards, so the upper neighbours have y - 1. From (2, 2) with isOdd set, upperLeft
// is 1, giving TopLeft (1, 1) and TopRight (2, 1); with it unset, upperLeft is 2, giving (2, 1)
// and (3, 1). The lower neighbours use the same columns with y + 1.
std::optional<GridCoord> NeighbourCoord(GridCoord from, bool isOdd, HexTileDir dir) {
    // The rows above and below an offset row are shifted right of it, and the other way round.
    const int32_t upperLeft = isOdd ? from.x - 1 : from.x;
    GridCoord to = from;
    switch (dir) {
    case HexTileDir::TopRight:
        to = {upperLeft + 1, from.y - 1};
        break;
    case HexTileDir::Right:
        to = {from.x + 1, from.y};
        break;
    case HexTileDir::BottomRight:
        to = {upperLeft + 1, from.y + 1};
        break;
    case HexTileDir::BottomLeft:
        to = {upperLeft, from.y + 1};
        break;
    case HexTileDir::Left:
        to = {from.x - 1, from.y};
        break;
    case HexTileDir::TopLeft:
        to = {upperLeft, from.y - 1};
        break;
    default:
        return std::nullopt;
    }
    // A returned coordinate lies within the grid, but that does not mean the layout has a tile
    // there.
    return IsOnGrid(to) ? std::optional<GridCoord>{to} : std::nullopt;
}

// The pointer leads into the tiles vector, so it must not be kept across a change to that vector.
// Null means no tile has this position.
const TileLayoutData* BoardLayoutData::FindTile(GridCoord grid) const {
    for (const TileLayoutData& tile : tiles) {
        if (tile.grid == grid) {
            return &tile;
        }
    }
    return nullptr;
}

// Layout faults and JSON errors both come back as an Error, so the caller gets either a complete
// layout or a message, never a half-read board.
Result<BoardLayoutData> ParseBoardLayout(std::string_view jsonText, std::string_view fileName) {
    const LayoutReader reader(fileName);
    try {
        const json root = json::parse(jsonText.begin(), jsonText.end());
        return reader.ReadRoot(root);
    } catch (const LayoutFault& fault) {
        return Error{fault.message};
    } catch (const json::exception& error) {
        // The parser's own text, without its "[json.exception.parse_error.101] " prefix.
        const std::string text = error.what();
        // The + 2 below steps over the "] " itself; a text without that mark is kept whole.
        const auto prefixEnd = text.find("] ");
        return Error{std::string{fileName} + ": not valid JSON: " +
                     (prefixEnd == std::string::npos ? text : text.substr(prefixEnd + 2))};
    }
}

// The text is read on every call, so changed content is noticed; only the parsing is saved.
Result<BoardLayoutData> LoadBoardLayout() {
    Result<std::string> text = Assets::ReadText(boardLayoutAsset);
    if (!text.ok()) {
        return Error{text.error()};
    }
    // Every game scene reads the same file: the layout of the text read last is kept, and a
    // text like it is not parsed again.
    static std::mutex guard;
    static std::string lastText;
    static std::optional<BoardLayoutData> lastLayout;
    {
        // The lock covers comparing and copying, not parsing. Two threads may therefore parse the
        // same text at once; both get equal layouts, and the one stored later stays.
        const std::lock_guard<std::mutex> lock(guard);
        if (lastLayout && lastText == text.value())
            return *lastLayout;
    }
    Result<BoardLayoutData> layout = ParseBoardLayout(text.value(), boardLayoutAsset);
    // A failed parse is not kept: the same bad text is parsed and reported again next time, and
    // the last good pair remains.
    if (layout.ok()) {
        const std::lock_guard<std::mutex> lock(guard);
        // Text and layout change under one lock, so no call can match one text with the layout of
        // another. The text is no longer needed and is moved, while the layout is copied because
        // it is still to be returned.
        lastText = std::move(text.value());
        lastLayout = layout.value();
    }
    return layout;
}

} // namespace tessmoor
