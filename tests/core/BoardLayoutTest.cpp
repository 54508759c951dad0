/*
 * Checks the reader of the board's JSON and then the shipped layout itself. The reader's tests
 * pass text to ParseBoardLayout and compare the values or the error message; Tile and Board put
 * together the small documents for the faulty cases. The shipped layout is loaded once for its
 * suite and then only read: its counts, its positions against the neighbour rule, its room on the
 * canvas and the lines its crystals point along. The asset root is shared by the whole program, so
 * each call of LoadBoardLayout comes right after the root is set.
 */
#include "core/BoardLayout.h"

#include "core/view/HexTileUI.h"
#include "platform/Assets.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace tessmoor {
namespace {

// Every tile made here sits at [0, 0] and isOdd does not have to fit y, so two tiles made here can
// clash only by their coordinates.
std::string Tile(int x, int y, bool isOdd = false) {
    return R"({"x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "isOdd": )" +
           (isOdd ? "true" : "false") + R"(, "position": [0, 0]})";
}

std::string Board(const std::string& tiles, const std::string& crystals = "") {
    return R"({"board": {"tiles": [)" + tiles + R"(], "crystals": [)" + crystals + "]}}";
}

TEST(BoardLayoutTest, ReadsTilesAndCrystalsInOrderAndIgnoresUnknownMembers) {
    // Unknown members stand at four levels: draftSlots in the root, frame in the board, look in a
    // tile and note in a crystal. None of them may stop the reading.
    const auto result = ParseBoardLayout(R"({
        "draftSlots": [{"position": [0, -700]}],
        "board": {
            "tiles": [
                {"x": 1, "y": 2, "isOdd": false, "position": [-260.5, 370], "look": "moss"},
                {"x": 0, "y": 3, "isOdd": true, "position": [-390, 145]}
            ],
            "crystals": [{"position": [-650, 145], "targets": [[0, 3], [1, 2]], "note": 1}],
            "frame": {}
        }
    })",
                                         "BoardLayout.json");
    ASSERT_TRUE(result.ok()) << result.error();
    const BoardLayoutData& layout = result.value();
    ASSERT_EQ(layout.tiles.size(), 2u);
    EXPECT_EQ(layout.tiles[0].grid, (GridCoord{1, 2}));
    EXPECT_FALSE(layout.tiles[0].isOdd);
    EXPECT_EQ(layout.tiles[0].position, (Vec3{-260.5f, 370}));
    EXPECT_EQ(layout.tiles[1].grid, (GridCoord{0, 3}));
    EXPECT_TRUE(layout.tiles[1].isOdd);
    ASSERT_EQ(layout.crystals.size(), 1u);
    EXPECT_EQ(layout.crystals[0].position, (Vec3{-650, 145}));
    EXPECT_EQ(layout.crystals[0].targets, (std::vector<GridCoord>{{0, 3}, {1, 2}}));
    EXPECT_EQ(layout.FindTile({0, 3}), &layout.tiles[1]);
    // (3, 0) is the tile (0, 3) with its coordinates swapped, so a lookup that mixed up x and y
    // would find something here.
    EXPECT_EQ(layout.FindTile({3, 0}), nullptr);
}

struct BadLayout {
    std::string json;
    std::string message;
};

void PrintTo(const BadLayout& bad, std::ostream* os) {
    *os << bad.json;
}

class BoardLayoutErrorTest : public ::testing::TestWithParam<BadLayout> {};

TEST_P(BoardLayoutErrorTest, NamesTheFileTheMemberAndTheFault) {
    const auto result = ParseBoardLayout(GetParam().json, "BoardLayout.json");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), GetParam().message);
}

// One crystal more than the limit of six. The first stands alone and the loop adds six with a
// comma before each, so the list has no comma at either end.
const std::string sevenCrystals = [] {
    std::string crystals = R"({"position": [0, 0], "targets": []})";
    for (int i = 1; i < 7; ++i) {
        crystals += R"(, {"position": [0, 0], "targets": []})";
    }
    return crystals;
}();

// Each message gives the file, the path to the member where there is one, and the fault. The large
// numbers check that a value is tested before it is narrowed: 4294967298 would become 2 in 32
// bits, and the target would pass as the tile (1, 2). A second tile at (1, 2) is refused even with
// another isOdd. Two crystals may point at one tile, so in the last case (1, 2) is no fault, but
// one crystal may not name (2, 2) twice.
INSTANTIATE_TEST_SUITE_P(
    Faults, BoardLayoutErrorTest,
    ::testing::Values(
        BadLayout{"[]", "BoardLayout.json: the root is an array, not an object"},
        BadLayout{"{}", "BoardLayout.json: missing member \"board\""},
        BadLayout{R"({"board": 3})", "BoardLayout.json: board: expected an object, found 3"},
        BadLayout{R"({"board": {"crystals": []}})", "BoardLayout.json: board: missing member \"tiles\""},
        BadLayout{R"({"board": {"tiles": []}})", "BoardLayout.json: board: missing member \"crystals\""},
        BadLayout{R"({"board": {"tiles": {}, "crystals": []}})",
                  "BoardLayout.json: board.tiles: expected an array, found an object"},
        BadLayout{Board("5"), "BoardLayout.json: board.tiles[0]: expected an object, found 5"},
        BadLayout{Board(R"({"x": "1", "y": 0, "isOdd": false, "position": [0, 0]})"),
                  "BoardLayout.json: board.tiles[0].x: expected an integer, found \"1\""},
        BadLayout{Board(Tile(0, 0) + R"(, {"x": 1.5, "y": 0, "isOdd": false, "position": [0, 0]})"),
                  "BoardLayout.json: board.tiles[1].x: expected an integer, found 1.5"},
        BadLayout{Board(Tile(0, 5)), "BoardLayout.json: board.tiles[0].y: 5 is outside the grid (0 to 4)"},
        BadLayout{Board(Tile(-1, 0)), "BoardLayout.json: board.tiles[0].x: -1 is outside the grid (0 to 4)"},
        BadLayout{Board(R"({"x": 18446744073709551615, "y": 0, "isOdd": false, "position": [0, 0]})"),
                  "BoardLayout.json: board.tiles[0].x: 18446744073709551615 is outside the grid (0 to 4)"},
        BadLayout{Board(R"({"x": 0, "y": 0, "position": [0, 0]})"),
                  "BoardLayout.json: board.tiles[0]: missing member \"isOdd\""},
        BadLayout{Board(R"({"x": 0, "y": 0, "isOdd": 1, "position": [0, 0]})"),
                  "BoardLayout.json: board.tiles[0].isOdd: expected true or false, found 1"},
        BadLayout{Board(R"({"x": 0, "y": 0, "isOdd": true, "position": [0]})"),
                  "BoardLayout.json: board.tiles[0].position: expected two numbers [x, y], found an array"},
        BadLayout{Board(R"({"x": 0, "y": 0, "isOdd": true, "position": "centre"})"),
                  "BoardLayout.json: board.tiles[0].position: expected two numbers [x, y], found \"centre\""},
        BadLayout{Board(R"({"x": 0, "y": 0, "isOdd": true, "position": [1e300, 0]})"),
                  "BoardLayout.json: board.tiles[0].position: [1e+300,0] does not fit in a float"},
        BadLayout{Board(Tile(1, 2) + "," + Tile(2, 2) + "," + Tile(1, 2, true)),
                  "BoardLayout.json: board.tiles[2]: (1, 2) is already held by board.tiles[0]"},
        BadLayout{Board(Tile(1, 2), sevenCrystals),
                  "BoardLayout.json: board.crystals: 7 crystals, at most 6"},
        BadLayout{Board(Tile(1, 2), R"({"targets": [[1, 2]]})"),
                  "BoardLayout.json: board.crystals[0]: missing member \"position\""},
        BadLayout{Board(Tile(1, 2), R"({"position": [0, 0]})"),
                  "BoardLayout.json: board.crystals[0]: missing member \"targets\""},
        BadLayout{Board(Tile(1, 2), R"({"position": [0, 0], "targets": [[1, 2], [2, 1]]})"),
                  "BoardLayout.json: board.crystals[0].targets[1]: [2,1] names no tile"},
        BadLayout{Board(Tile(1, 2), R"({"position": [0, 0], "targets": [[1, 4294967298]]})"),
                  "BoardLayout.json: board.crystals[0].targets[0]: [1,4294967298] names no tile"},
        BadLayout{
            Board(Tile(1, 2), R"({"position": [0, 0], "targets": [[1, 2, 0]]})"),
            "BoardLayout.json: board.crystals[0].targets[0]: expected two integers [x, y], found an array"},
        BadLayout{
            Board(Tile(1, 2), R"({"position": [0, 0], "targets": [{"x": 1, "y": 2}]})"),
            "BoardLayout.json: board.crystals[0].targets[0]: expected two integers [x, y], found an object"},
        BadLayout{Board(Tile(1, 2) + "," + Tile(2, 2),
                        R"({"position": [0, 0], "targets": [[1, 2]]},)"
                        R"({"position": [0, 0], "targets": [[2, 2], [1, 2], [2, 2]]})"),
                  "BoardLayout.json: board.crystals[1].targets[2]: (2, 2) is already targets[0]"}));

TEST(BoardLayoutTest, TextThatIsNotJsonIsReportedWithTheFile) {
    for (const std::string_view text : {"", "{", R"({"board": })", "\xff"}) {
        const auto result = ParseBoardLayout(text, "Other.json");
        ASSERT_FALSE(result.ok()) << text;
        // Searching backwards from position 0 asks whether the error starts with this text. The
        // rest, which describes the syntax error, is not compared.
        EXPECT_EQ(result.error().rfind("Other.json: not valid JSON: ", 0), 0u) << result.error();
    }
}

TEST(BoardLayoutTest, AMissingAssetIsReportedWithItsPath) {
    // The old root is put back before the first ASSERT, which could leave the test early and let
    // later tests read from the missing folder.
    const std::string root = Assets::Root();
    Assets::SetRoot(std::string{TESSMOOR_TEST_DATA_DIR} + "/no-such-folder");
    const auto result = LoadBoardLayout();
    Assets::SetRoot(root);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("no-such-folder/data/BoardLayout.json: cannot be opened"),
              std::string::npos)
        << result.error();
}

// The neighbour rule on screen: the direction each HexTileDir points in, in degrees (y up).
double DirectionDegrees(HexTileDir dir) {
    // Neighbours lie 60 degrees apart around a tile; with y up, the two lower directions are
    // negative angles.
    switch (dir) {
    case HexTileDir::TopRight:
        return 60;
    case HexTileDir::Right:
        return 0;
    case HexTileDir::BottomRight:
        return -60;
    case HexTileDir::BottomLeft:
        return -120;
    case HexTileDir::Left:
        return 180;
    case HexTileDir::TopLeft:
        return 120;
    }
    return 0;
}

double Distance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The layout the game ships, and what the game and the screen expect of it.
class ShippedBoardLayoutTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. A failed ASSERT here ends this function but
    // not the suite, whose tests still start with a null layout; the check in SetUp then stops
    // each of them before its body uses the pointer.
    static void SetUpTestSuite() {
        Assets::SetRoot(TESSMOOR_ASSET_DIR);
        auto result = LoadBoardLayout();
        ASSERT_TRUE(result.ok()) << result.error();
        layout = std::make_unique<BoardLayoutData>(std::move(result).value());
    }
    static void TearDownTestSuite() { layout.reset(); }

    void SetUp() override { ASSERT_NE(layout, nullptr); }

    // The distance between two tiles of one row.
    static double Spacing() {
        // Takes the first tile that has one directly to its right. Zero means that no two tiles
        // are side by side, which the range check in the neighbour test refuses.
        for (const TileLayoutData& tile : layout->tiles) {
            if (const TileLayoutData* right = layout->FindTile({tile.grid.x + 1, tile.grid.y})) {
                return Distance(tile.position, right->position);
            }
        }
        return 0;
    }

    static inline std::unique_ptr<BoardLayoutData> layout;
};

TEST_F(ShippedBoardLayoutTest, HoldsTheBoardTheGameExpects) {
    // Of the 25 positions, 4 to 8 are therefore holes.
    EXPECT_GE(layout->tiles.size(), 17u);
    EXPECT_LE(layout->tiles.size(), 21u);
    // The tutorial places its first gods there.
    EXPECT_NE(layout->FindTile({1, 2}), nullptr);
    EXPECT_NE(layout->FindTile({1, 4}), nullptr);

    ASSERT_EQ(layout->crystals.size(), 6u);
    std::map<std::pair<int, int>, int> kingdomCount;
    for (const CrystalLayoutData& crystal : layout->crystals) {
        EXPECT_GE(crystal.targets.size(), 3u);
        EXPECT_LE(crystal.targets.size(), 5u);
        for (const GridCoord target : crystal.targets) {
            // A key seen for the first time starts at 0; the lookup further down likewise gives 0
            // for a tile that no crystal points at.
            ++kingdomCount[{target.x, target.y}];
        }
    }
    int untargeted = 0;
    int busy = 0;
    for (const TileLayoutData& tile : layout->tiles) {
        const int count = kingdomCount[{tile.grid.x, tile.grid.y}];
        EXPECT_LE(count, 3) << "(" << tile.grid.x << ", " << tile.grid.y << ")";
        untargeted += count == 0 ? 1 : 0;
        busy += count >= 2 ? 1 : 0;
    }
    // Some free tiles to fall back on, and crossings worth paying for.
    EXPECT_GE(untargeted, 2);
    EXPECT_LE(untargeted, 4);
    EXPECT_GE(busy, 5);
}

TEST_F(ShippedBoardLayoutTest, NeighboursInTheDataAreNeighboursOnScreen) {
    // The spacing is measured from the data and checked first, because every distance below is
    // expressed in it.
    const double spacing = Spacing();
    ASSERT_GE(spacing, 240);
    ASSERT_LE(spacing, 280);
    // Leaves room for rounded positions: with a spacing of 260 the upper right neighbour is due
    // 130 across and 225.17 up, so rows exactly 225 apart miss that by 0.17.
    constexpr double tolerance = 1.5;
    int pairs = 0;
    for (const TileLayoutData& tile : layout->tiles) {
        for (int32_t d = 0; d < hexTileDirCount; ++d) {
            const auto dir = static_cast<HexTileDir>(d);
            const auto coord = NeighbourCoord(tile.grid, tile.isOdd, dir);
            const TileLayoutData* next = coord ? layout->FindTile(*coord) : nullptr;
            if (next == nullptr) {
                continue;
            }
            // A pair that touches is counted twice, once from each side.
            ++pairs;
            const double radians = DirectionDegrees(dir) * 3.14159265358979 / 180;
            EXPECT_NEAR(next->position.x - tile.position.x, spacing * std::cos(radians), tolerance)
                << "(" << tile.grid.x << ", " << tile.grid.y << ") " << ToString(dir);
            EXPECT_NEAR(next->position.y - tile.position.y, spacing * std::sin(radians), tolerance)
                << "(" << tile.grid.x << ", " << tile.grid.y << ") " << ToString(dir);
        }
        // And the other way round: a tile that touches this one on screen is one of its neighbours.
        for (const TileLayoutData& other : layout->tiles) {
            // On a hexagonal grid the nearest tiles are one spacing away and the next nearest
            // about 1.73, so a limit of 1.5 separates touching tiles from the rest.
            if (&other == &tile || Distance(tile.position, other.position) > 1.5 * spacing) {
                continue;
            }
            bool neighbour = false;
            for (int32_t d = 0; d < hexTileDirCount; ++d) {
                neighbour = neighbour ||
                            NeighbourCoord(tile.grid, tile.isOdd, static_cast<HexTileDir>(d)) == other.grid;
            }
            EXPECT_TRUE(neighbour) << "(" << other.grid.x << ", " << other.grid.y << ") touches ("
                                   << tile.grid.x << ", " << tile.grid.y << ") on screen only";
        }
    }
    // Every tile has a neighbour, so the board is one piece rather than scattered tiles.
    EXPECT_GE(pairs, static_cast<int>(2 * layout->tiles.size()));
}

TEST_F(ShippedBoardLayoutTest, FitsTheCanvasAboveTheDraftAndTheManaBar) {
    // Positions are measured from the canvas centre, so the edges are 768 to either side and 1136
    // up and down.
    constexpr float halfWidth = 1536 / 2.0f;
    constexpr float halfHeight = 2272 / 2.0f;
    // The draft of three cards and the mana bar take the lower part of the screen.
    constexpr float lowestBoardEdge = -halfHeight + 900;
    // The lowest edge comes out at -1136 + 900 = -236. Positions are tile centres, so half a tile
    // is taken into account before comparing with an edge.
    const Vec2 tileHalf{HexTileUI::kHexSize.x / 2, HexTileUI::kHexSize.y / 2};
    for (const TileLayoutData& tile : layout->tiles) {
        EXPECT_LE(std::fabs(tile.position.x) + tileHalf.x, halfWidth);
        EXPECT_LE(tile.position.y + tileHalf.y, halfHeight);
        EXPECT_GE(tile.position.y - tileHalf.y, lowestBoardEdge);
    }
    // A crystal takes less room than a tile.
    for (const CrystalLayoutData& crystal : layout->crystals) {
        // A crystal is counted at half the size of a tile, which is a quarter of the tile's width
        // on each side of its centre.
        EXPECT_LE(std::fabs(crystal.position.x) + tileHalf.x / 2, halfWidth);
        EXPECT_GE(crystal.position.y - tileHalf.y / 2, lowestBoardEdge);
    }
}

TEST_F(ShippedBoardLayoutTest, EveryCrystalStandsOffTheBoardNextToTheTilesItPointsAt) {
    const double spacing = Spacing();
    for (std::size_t i = 0; i < layout->crystals.size(); ++i) {
        const CrystalLayoutData& crystal = layout->crystals[i];
        for (const TileLayoutData& tile : layout->tiles) {
            // This lower limit holds for every tile, the upper one below for the first target
            // only. That target must therefore lie 0.95 to 1.05 spacings from the crystal: 247 to
            // 273 at a spacing of 260.
            EXPECT_GE(Distance(crystal.position, tile.position), 0.95 * spacing) << "crystal " << i;
        }
        ASSERT_FALSE(crystal.targets.empty());
        const TileLayoutData* first = layout->FindTile(crystal.targets.front());
        ASSERT_NE(first, nullptr);
        EXPECT_LE(Distance(crystal.position, first->position), 1.05 * spacing) << "crystal " << i;
        // Its targets run in one straight line of neighbours, away from the crystal.
        for (std::size_t t = 1; t < crystal.targets.size(); ++t) {
            // Known to be a tile: it is either the first target or the one checked in the round
            // before.
            const TileLayoutData* previous = layout->FindTile(crystal.targets[t - 1]);
            const TileLayoutData* next = layout->FindTile(crystal.targets[t]);
            ASSERT_NE(next, nullptr);
            // The step between the first two targets is the measure for all later ones, so the
            // line can neither bend nor skip a tile.
            const Vec3 step = layout->FindTile(crystal.targets[1])->position - first->position;
            EXPECT_NEAR(Distance(step, {}), spacing, 1.5) << "crystal " << i;
            EXPECT_NEAR(next->position.x - previous->position.x, step.x, 0.5)
                << "crystal " << i << " target " << t;
            EXPECT_NEAR(next->position.y - previous->position.y, step.y, 0.5)
                << "crystal " << i << " target " << t;
            // The growing distance rules out a line that runs back past the crystal.
            EXPECT_GT(Distance(crystal.position, next->position),
                      Distance(crystal.position, previous->position))
                << "crystal " << i;
        }
    }
}

} // namespace
} // namespace tessmoor
