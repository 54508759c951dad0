/*
 * Builds boards in a small game scene, from hand-made layouts and from the shipped one, and checks
 * the grid, the neighbour queries, the seeded generation and the intro. SetUp prepares the scene
 * and the pool's templates; Build then makes the board and calls Setup, and only after that can At
 * and PlaceGod be used. Generation is compared with DrawBoard, which repeats the draws on its own
 * from the same seed. The intro runs in engine time and is judged by the sounds fired, the scales
 * reached and the particles returned to the pool.
 */
#include "core/BoardController.h"

#include "core/BoardLayout.h"
#include "core/Feedback.h"
#include "core/GamePool.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/SceneNames.h"
#include "core/SeededRandom.h"
#include "core/Shuffle.h"
#include "core/view/HexTileUI.h"
#include "platform/Assets.h"
#include "platform/AudioEngine.h"
#include "platform/Engine.h"
#include "platform/EngineRandom.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessmoor {
namespace {

// Rows 1 and 3 are the offset rows, as on the shipped board; positions follow the neighbour rule.
TileLayoutData GridTile(int x, int y) {
    const bool isOdd = y % 2 == 1;
    // An offset row lies half a tile, 130, further left: (2, 2) lands at (0, 370) and (2, 1) at
    // (-130, 595), up and to the left of it.
    return {{x, y},
            isOdd,
            {static_cast<float>(x * 260 - (isOdd ? 650 : 520)), static_cast<float>(820 - 225 * y)}};
}

// All 25 positions but the given holes.
BoardLayoutData GridWithout(const std::vector<GridCoord>& holes) {
    BoardLayoutData layout;
    for (int y = 0; y < boardGridSize; ++y) {
        for (int x = 0; x < boardGridSize; ++x) {
            if (std::find(holes.begin(), holes.end(), GridCoord{x, y}) == holes.end()) {
                layout.tiles.push_back(GridTile(x, y));
            }
        }
    }
    return layout;
}

// Sets the asset root, which stays set afterwards. A failed load is reported with EXPECT, because
// the ASSERT macros cannot be used in a function that returns a value; the caller then goes on
// with an empty layout.
BoardLayoutData ShippedLayout() {
    Assets::SetRoot(TESSMOOR_ASSET_DIR);
    auto result = LoadBoardLayout();
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? std::move(result).value() : BoardLayoutData{};
}

// Keeps the order of the tiles, so a comparison checks the order of a query as well as its
// content. Null entries are not allowed.
std::vector<GridCoord> Coords(const std::vector<HexTile*>& tiles) {
    std::vector<GridCoord> coords;
    for (const HexTile* tile : tiles) {
        coords.push_back({tile->x, tile->y});
    }
    return coords;
}

// A game scene with one board built from a layout, and gods from the pool "Game".
class BoardControllerTest : public ::testing::Test {
protected:
    // Fired sounds and the engine's random state are static and would carry over from an earlier
    // test. The scene has to be registered before it is loaded, and the templates before PlaceGod
    // can take a tile object.
    void SetUp() override {
        AudioEngine::ClearFired();
        EngineRandom::SeedForTesting(11);
        engine.scenes().RegisterScene(kGameScene, [](Node&) {});
        engine.scenes().LoadSceneNow(kGameScene);
        RegisterHexTileTemplates(Pool());
    }

    ObjectPool& Pool() { return GamePool(); }

    BoardController& Build(const BoardLayoutData& layout) {
        board = &BuildBoard(engine.scenes().SceneRoot(), layout);
        board->Setup();
        return *board;
    }

    // Indexed by x first, then y. The position must be one that the layout has a tile for.
    HexTile& At(int x, int y) {
        HexTile* tile = board->hexTileGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        EXPECT_NE(tile, nullptr) << x << ", " << y;
        return *tile;
    }

    // Puts a god from the pool onto a board tile, as a placement does.
    HexTile& PlaceGod(HexTile& tile) {
        // Gods and board tiles are both HexTile objects, linked in both directions. Queries that
        // start at a god go through currentBoardHex, so with only the tile's link set a placed god
        // would seem to have no neighbours.
        HexTile& god = *Pool().Take(HexTile::kTemplateName, tile.node()).GetComponent<HexTile>();
        god.Setup(false);
        god.x = tile.x;
        god.y = tile.y;
        god.currentBoardHex = &tile;
        tile.currentCreature = &god;
        board->gameHexTiles.emplace_back(&god);
        return god;
    }

    Engine engine;
    BoardController* board = nullptr;
};

TEST_F(BoardControllerTest, BuildsTilesAndCrystalsFromTheLayoutAndSetupFillsTheGrid) {
    BoardLayoutData layout;
    layout.tiles = {GridTile(2, 3), GridTile(0, 0), GridTile(1, 3)};
    layout.crystals = {{{-650, 145}, {{1, 3}, {2, 3}}}, {{650, 820}, {{0, 0}}}};
    BoardController& built = BuildBoard(engine.scenes().SceneRoot(), layout);
    board = &built;

    ASSERT_EQ(Coords(built.gridHexTiles), (std::vector<GridCoord>{{2, 3}, {0, 0}, {1, 3}}));
    for (std::size_t i = 0; i < built.gridHexTiles.size(); ++i) {
        const HexTile& tile = *built.gridHexTiles[i];
        EXPECT_TRUE(tile.isBoardHex);
        EXPECT_EQ(tile.isOdd, layout.tiles[i].isOdd);
        EXPECT_EQ(tile.node().localPosition, layout.tiles[i].position);
        EXPECT_EQ(tile.node().Tag(), HexTile::kBoardTag);
        ASSERT_TRUE(tile.node().collider.has_value());
        EXPECT_TRUE(tile.node().collider->enabled);
    }
    ASSERT_EQ(built.kingdomUIs.size(), 2u);
    EXPECT_EQ(built.kingdomUIs[0]->node().localPosition, (Vec3{-650, 145}));
    EXPECT_EQ(Coords(built.kingdomUIs[0]->targetHextiles), (std::vector<GridCoord>{{1, 3}, {2, 3}}));
    EXPECT_EQ(built.kingdomUIs[1]->targetHextiles, (std::vector<HexTile*>{built.gridHexTiles[1]}));

    built.Setup();
    // Counting the filled cells also covers the empty ones: with three tiles the other 22 of the
    // 25 cells must be null.
    int filled = 0;
    for (std::size_t x = 0; x < 5; ++x) {
        for (std::size_t y = 0; y < 5; ++y) {
            if (HexTile* tile = built.hexTileGrid[x][y]) {
                ++filled;
                EXPECT_EQ(tile->x, static_cast<int32_t>(x));
                EXPECT_EQ(tile->y, static_cast<int32_t>(y));
            }
        }
    }
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(built.currentCardID, 0);
}

// Both tiles exist in gridHexTiles, but a grid cell holds a single pointer, so the second one
// written replaces the first.
TEST_F(BoardControllerTest, OfTwoTilesAtOnePositionTheLaterStaysInTheGrid) {
    BoardLayoutData layout;
    layout.tiles = {GridTile(1, 1), GridTile(1, 1)};
    Build(layout);
    EXPECT_EQ(board->hexTileGrid[1][1], board->gridHexTiles[1]);
}

struct NeighbourCase {
    GridCoord from;
    HexTileDir dir;
    std::optional<GridCoord> expected;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) {
    *os << "(" << c.from.x << ", " << c.from.y << ") " << ToStringOrNumber(c.dir);
}

class NeighbourRuleTest : public BoardControllerTest, public ::testing::WithParamInterface<NeighbourCase> {};

// The grid misses (3, 2) and (1, 0).
TEST_P(NeighbourRuleTest, GivesTheTileInThatDirectionOrNone) {
    // Both holes are inside the grid, so the coordinate is valid but has no tile: (3, 2) is right
    // of (2, 2), and (1, 0) is up and left of the offset tile (2, 1).
    Build(GridWithout({{3, 2}, {1, 0}}));
    const NeighbourCase& c = GetParam();
    HexTile* found = board->GetHextTileFromDirection(c.dir, At(c.from.x, c.from.y));
    if (!c.expected) {
        EXPECT_EQ(found, nullptr);
        return;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((GridCoord{found->x, found->y}), *c.expected);
}

constexpr auto TR = HexTileDir::TopRight;
constexpr auto R = HexTileDir::Right;
constexpr auto BR = HexTileDir::BottomRight;
constexpr auto BL = HexTileDir::BottomLeft;
constexpr auto L = HexTileDir::Left;
constexpr auto TL = HexTileDir::TopLeft;

// Left and right change x by one in every row, but the diagonals depend on the row. Without offset
// the left diagonals keep x and the right ones add one, so (2, 2) reaches (2, 1) and (3, 1). In an
// offset row the right diagonals keep x and the left ones take one away, so (2, 1) reaches (2, 0)
// and, were it not a hole, (1, 0). A result outside 0 to 4 has to give null.
INSTANTIATE_TEST_SUITE_P(
    Table, NeighbourRuleTest,
    ::testing::Values(
        // A tile of a row that is not offset.
        NeighbourCase{{2, 2}, TR, GridCoord{3, 1}}, NeighbourCase{{2, 2}, BR, GridCoord{3, 3}},
        NeighbourCase{{2, 2}, BL, GridCoord{2, 3}}, NeighbourCase{{2, 2}, L, GridCoord{1, 2}},
        NeighbourCase{{2, 2}, TL, GridCoord{2, 1}},
        // An offset tile.
        NeighbourCase{{2, 1}, TR, GridCoord{2, 0}}, NeighbourCase{{2, 1}, R, GridCoord{3, 1}},
        NeighbourCase{{2, 1}, BR, GridCoord{2, 2}}, NeighbourCase{{2, 1}, BL, GridCoord{1, 2}},
        NeighbourCase{{2, 1}, L, GridCoord{1, 1}},
        // Positions inside the grid that hold no tile.
        NeighbourCase{{2, 2}, R, std::nullopt}, NeighbourCase{{2, 1}, TL, std::nullopt},
        NeighbourCase{{4, 2}, L, std::nullopt},
        // The top row has nothing above.
        NeighbourCase{{2, 0}, TR, std::nullopt}, NeighbourCase{{2, 0}, TL, std::nullopt},
        NeighbourCase{{2, 0}, R, GridCoord{3, 0}},
        // x = 4 without offset has nothing to its right.
        NeighbourCase{{4, 2}, TR, std::nullopt}, NeighbourCase{{4, 2}, R, std::nullopt},
        NeighbourCase{{4, 2}, BR, std::nullopt}, NeighbourCase{{4, 2}, BL, GridCoord{4, 3}},
        NeighbourCase{{4, 2}, TL, GridCoord{4, 1}},
        // An offset tile at x = 4 still reaches up and down; at x = 0 nothing to its left.
        NeighbourCase{{4, 1}, TR, GridCoord{4, 0}}, NeighbourCase{{4, 1}, R, std::nullopt},
        NeighbourCase{{4, 1}, BR, GridCoord{4, 2}}, NeighbourCase{{0, 3}, TL, std::nullopt},
        NeighbourCase{{0, 3}, L, std::nullopt}, NeighbourCase{{0, 3}, BL, std::nullopt},
        NeighbourCase{{0, 3}, TR, GridCoord{0, 2}}, NeighbourCase{{0, 3}, BR, GridCoord{0, 4}},
        // The bottom row has nothing below.
        NeighbourCase{{0, 4}, BL, std::nullopt}, NeighbourCase{{0, 4}, BR, std::nullopt},
        NeighbourCase{{0, 4}, TR, GridCoord{1, 3}}, NeighbourCase{{0, 4}, TL, GridCoord{0, 3}},
        // Directions that are not declared.
        NeighbourCase{{2, 2}, static_cast<HexTileDir>(6), std::nullopt},
        NeighbourCase{{2, 2}, static_cast<HexTileDir>(-1), std::nullopt}));

TEST_F(BoardControllerTest, NeighbourQueriesKeepTheDirectionOrder) {
    Build(GridWithout({{3, 2}}));
    HexTile& centre = At(2, 2);
    // TopRight, (Right is a hole), BottomRight, BottomLeft, Left, TopLeft.
    EXPECT_EQ(Coords(board->GetAdjacentHexTiles(centre)),
              (std::vector<GridCoord>{{3, 1}, {3, 3}, {2, 3}, {1, 2}, {2, 1}}));
    EXPECT_TRUE(board->GetAdjacentCreatures(centre).empty());

    // The left god is placed first but expected second, which shows that the list follows the
    // directions and not the order of placing.
    HexTile& left = PlaceGod(At(1, 2));
    HexTile& bottomRight = PlaceGod(At(3, 3));
    EXPECT_EQ(Coords(board->GetFreeAdjacentHexTiles(centre)),
              (std::vector<GridCoord>{{3, 1}, {2, 3}, {2, 1}}));
    EXPECT_EQ(board->GetAdjacentCreatures(centre), (std::vector<HexTile*>{&bottomRight, &left}));

    // A placed god stands for its board tile.
    HexTile& onCentre = PlaceGod(centre);
    EXPECT_EQ(board->GetAdjacentHexTiles(onCentre), board->GetAdjacentHexTiles(centre));
    EXPECT_EQ(board->GetAdjacentCreatures(onCentre), (std::vector<HexTile*>{&bottomRight, &left}));
    // Without a board tile a god has no neighbours.
    onCentre.currentBoardHex = nullptr;
    EXPECT_TRUE(board->GetAdjacentHexTiles(onCentre).empty());
}

TEST_F(BoardControllerTest, AGodIsListedOnceAndNotAtAllOnceBackInThePool) {
    Build(GridWithout({}));
    HexTile& centre = At(2, 2);
    HexTile& god = PlaceGod(At(1, 2));
    HexTile& other = PlaceGod(At(2, 1));
    // Halfway through a move two tiles name the same god.
    At(3, 3).currentCreature = &god;
    // The directions meet god twice, at (3, 3) and again at (1, 2), and other last at (2, 1); the
    // second mention of god has to be dropped.
    EXPECT_EQ(board->GetAdjacentCreatures(centre), (std::vector<HexTile*>{&god, &other}));

    // The pooled object will serve another god later; the board must not see it any more.
    Pool().Return(god.node());
    // The test does not clear currentCreature on either tile; being back in the pool must be
    // enough for the god to drop out of the queries.
    EXPECT_EQ(board->GetAdjacentCreatures(centre), (std::vector<HexTile*>{&other}));
    EXPECT_TRUE(At(1, 2).IsFree());
    // Both tiles that named the god, (3, 3) and (1, 2), count as free again; only (2, 1) is still
    // taken.
    EXPECT_EQ(Coords(board->GetFreeAdjacentHexTiles(centre)),
              (std::vector<GridCoord>{{3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 2}}));
}

// Two gods are enough here: fullness is measured against the tiles of the layout, not against the
// 25 positions of the grid.
TEST_F(BoardControllerTest, IsFullWhenEveryTileHasAGod) {
    BoardLayoutData layout;
    layout.tiles = {GridTile(1, 1), GridTile(2, 1)};
    Build(layout);
    EXPECT_FALSE(board->IsFull());
    PlaceGod(At(1, 1));
    EXPECT_FALSE(board->IsFull());
    PlaceGod(At(2, 1));
    EXPECT_TRUE(board->IsFull());
}

// What a board generated from a seed must hold, computed from the draws in their order: the
// target shuffle first, then one kingdom draw per crystal from those left.
struct ExpectedCrystal {
    KingdomType kingdom;
    float target;
};

// Both steps draw from one SeededRandom, so swapping them would give another board for the same
// seed. At most six crystals can be asked for, as there are six targets to hand out.
std::vector<ExpectedCrystal> DrawBoard(int32_t seed, std::size_t crystals) {
    SeededRandom random(seed);
    std::vector<int32_t> targets{6, 12, 18, 24, 30, 36};
    ShuffleWithSeed(targets, random);
    std::vector<KingdomType> kingdoms;
    for (int32_t k = 0; k < kingdomTypeCount; ++k) {
        kingdoms.push_back(static_cast<KingdomType>(k));
    }
    std::vector<ExpectedCrystal> board;
    for (std::size_t i = 0; i < crystals; ++i) {
        const int32_t k = random.Next(0, static_cast<int32_t>(kingdoms.size()));
        board.push_back({kingdoms[static_cast<std::size_t>(k)], static_cast<float>(targets[i])});
        // A drawn kingdom leaves the list, so none is given twice, and the later ones move down:
        // drawing index 2 twice in a row gives kingdom 2 and then kingdom 3.
        kingdoms.erase(kingdoms.begin() + k);
    }
    return board;
}

TEST_F(BoardControllerTest, GeneratedBoardGivesEveryCrystalItsOwnKingdomAndTarget) {
    const BoardLayoutData layout = ShippedLayout();
    Build(layout);
    // Leftovers of a last game.
    PlaceGod(At(1, 2));
    // Generation must replace this list, since appending to it would leave the old entries in
    // front of the new ones.
    At(2, 2).kingdomTypes = {KingdomType::Snow, KingdomType::Snow};

    board->GenerateGameBoard(2026325);

    // In a set a kingdom given twice would count once and leave fewer than six; the multiset keeps
    // repeated targets so that they show up in the comparison.
    std::set<KingdomType> kingdoms;
    std::multiset<float> targets;
    for (const KingdomUIController* crystal : board->kingdomUIs) {
        kingdoms.insert(crystal->kingdomType);
        targets.insert(crystal->maxProgress);
        // Targets are multiples of six, so the division is exact and the bonus runs from 1 to 6: a
        // target of 18 gives 3, shown as "+3".
        EXPECT_EQ(crystal->bonusValue, static_cast<int32_t>(crystal->maxProgress) / 6);
        EXPECT_EQ(crystal->bonusValueText->drawable.text, "+" + std::to_string(crystal->bonusValue));
        EXPECT_EQ(crystal->bg->drawable.sprite, "crystal" + std::string{ToString(crystal->kingdomType)});
        // No god feeds it yet: the whole target is left.
        EXPECT_EQ(crystal->valueText->drawable.text, std::to_string(static_cast<int>(crystal->maxProgress)));
    }
    EXPECT_EQ(kingdoms.size(), 6u);
    EXPECT_EQ(targets, (std::multiset<float>{6, 12, 18, 24, 30, 36}));

    // One kingdom per crystal pointing at a tile, in crystal order; untargeted tiles have none.
    for (const TileLayoutData& entry : layout.tiles) {
        std::vector<KingdomType> expected;
        for (std::size_t c = 0; c < layout.crystals.size(); ++c) {
            const auto& crystalTargets = layout.crystals[c].targets;
            if (std::find(crystalTargets.begin(), crystalTargets.end(), entry.grid) != crystalTargets.end()) {
                expected.push_back(board->kingdomUIs[c]->kingdomType);
            }
        }
        const HexTile& tile = At(entry.grid.x, entry.grid.y);
        EXPECT_EQ(tile.kingdomTypes, expected) << entry.grid.x << ", " << entry.grid.y;
        EXPECT_TRUE(tile.IsFree());

        // The tile shows one icon per kingdom type, in the same order, and no other icon group.
        const HexTileUI& look = *tile.hexTileUI;
        // Group n holds n + 1 icons, so a tile with two kingdoms shows group 1 alone. For a tile
        // without kingdoms the comparison is true for no group, and all must be hidden.
        for (std::size_t group = 0; group < look.kingdomIconSlots.size(); ++group) {
            EXPECT_EQ(look.kingdomIconSlots[group]->ActiveSelf(), group + 1 == expected.size());
        }
        // Without kingdoms the body does not run, which matters because size() - 1 would wrap
        // around to a huge index.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(look.kingdomIcons[expected.size() - 1][i]->drawable.sprite,
                      std::string{ToString(expected[i])} + "Icon");
        }
    }
}

TEST_F(BoardControllerTest, TheSameWeeklySeedGivesTheSameBoardAndCountsTheShuffle) {
    int32_t counter = 0;
    SeededDrawCounter::Attach(&counter);
    SeededDrawCounter::SetInGameScene(IsGameSceneActive);
    Build(ShippedLayout());
    const auto crystals = [&] {
        std::vector<std::pair<KingdomType, float>> result;
        for (const KingdomUIController* crystal : board->kingdomUIs) {
            result.emplace_back(crystal->kingdomType, crystal->maxProgress);
        }
        return result;
    };

    constexpr int32_t seed = 2026325;
    board->GenerateGameBoard(seed);
    const auto first = crystals();
    // Shuffling the six targets takes five draws, one fewer than there are items. The kingdom
    // draws must stay out of the counter, or the number would be higher.
    EXPECT_EQ(counter, 5);
    board->GenerateGameBoard(seed);
    EXPECT_EQ(crystals(), first);
    EXPECT_EQ(counter, 10);

    std::vector<std::pair<KingdomType, float>> drawn;
    // Two equal runs could still share one mistake, so the result is also held against draws made
    // without the controller.
    for (const ExpectedCrystal& c : DrawBoard(seed, board->kingdomUIs.size())) {
        drawn.emplace_back(c.kingdom, c.target);
    }
    EXPECT_EQ(first, drawn);

    // The counter is a local variable attached by address to static state, so it has to be
    // detached before the test ends.
    SeededDrawCounter::Detach(&counter);
    SeededDrawCounter::SetInGameScene(nullptr);
}

// The layout is a function because parameter values are made before any test runs; called inside
// the test, it loads the asset there and reports a failure there.
struct IntroCase {
    std::string name;
    BoardLayoutData (*layout)();
};

void PrintTo(const IntroCase& c, std::ostream* os) {
    *os << c.name;
}

class BoardIntroTest : public BoardControllerTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(BoardIntroTest, GrowsTilesRowByRowThenCrystalsWithTheirSounds) {
    const BoardLayoutData layout = GetParam().layout();
    Build(layout);
    board->GenerateGameBoard(7);
    std::vector<std::string> returnedNames;
    std::vector<Vec3> returnedPlaces;
    Pool().AddReturnListener([&](Node& node, const std::string& templateName) {
        if (templateName == kParticleTemplate) {
            returnedNames.push_back(node.Name());
            returnedPlaces.push_back(node.WorldPosition());
        }
    });
    AudioEngine::ClearFired();

    const double start = engine.time().time;
    SequenceRef intro = board->Start(board->CoBoardIntro());
    // No frame has run yet, so Start itself must already have shrunk the crystals; otherwise they
    // would show while the tiles appear.
    for (const KingdomUIController* crystal : board->kingdomUIs) {
        EXPECT_EQ(crystal->node().localScale, (Vec3{0, 0, 0}));
    }
    ASSERT_TRUE(engine.RunUntil([&] { return !intro.Running(); }));
    // Each tile takes 0.15 seconds and each crystal 0.3, one after another: the small board with
    // three tiles and two crystals needs 0.45 + 0.6 = 1.05 seconds.
    const double expectedSeconds =
        0.15 * static_cast<double>(layout.tiles.size()) + 0.3 * static_cast<double>(layout.crystals.size());
    EXPECT_NEAR(engine.time().time - start, expectedSeconds, 1e-4);

    // The tile sound is expected once for the whole board, however many tiles there are, while
    // each crystal adds a sound of its own.
    std::vector<std::string> expectedSounds{"event:/Sound/TileAppears"};
    std::vector<std::string> expectedParticles(layout.tiles.size(), kPlaceParticle);
    for (const KingdomUIController* crystal : board->kingdomUIs) {
        expectedSounds.push_back("event:/Sound/" + std::string{ToString(crystal->kingdomType)} +
                                 "CrystalAppears");
        expectedParticles.push_back(KingdomParticleName(crystal->kingdomType));
    }
    EXPECT_EQ(AudioEngine::Fired(), expectedSounds);

    // The last crystal is still growing and the last particles still show when the intro ends.
    engine.RunFor(kParticleLifetime);
    for (const HexTile* tile : board->gridHexTiles) {
        EXPECT_EQ(tile->node().localScale, (Vec3{1, 1, 1}));
    }
    for (const KingdomUIController* crystal : board->kingdomUIs) {
        EXPECT_EQ(crystal->node().localScale, (Vec3{1, 1, 1}));
    }
    EXPECT_EQ(Pool().TakenCount(kParticleTemplate), 0u);
    EXPECT_EQ(returnedNames, expectedParticles);

    // Particles go back in the order they came: tiles row by row, each row left to right,
    // whatever the order of the layout; then the crystals.
    std::vector<Vec3> expectedPlaces;
    // A sorted copy, since layout.tiles keeps the order in which the board was built. The small
    // board's (3, 1), (1, 2), (2, 1) becomes (2, 1), (3, 1), (1, 2).
    std::vector<TileLayoutData> byGrid = layout.tiles;
    std::sort(byGrid.begin(), byGrid.end(), [](const TileLayoutData& a, const TileLayoutData& b) {
        return a.grid.y != b.grid.y ? a.grid.y < b.grid.y : a.grid.x < b.grid.x;
    });
    for (const TileLayoutData& tile : byGrid) {
        expectedPlaces.push_back(tile.position);
    }
    for (const CrystalLayoutData& crystal : layout.crystals) {
        expectedPlaces.push_back(crystal.position);
    }
    EXPECT_EQ(returnedPlaces, expectedPlaces);
    // Shown one after another, particles reuse the pool's objects.
    if (layout.tiles.size() > 10) {
        // If each particle had needed an object of its own, at least as many would be free now as
        // were returned.
        EXPECT_LT(Pool().FreeCount(), returnedNames.size());
    }
}

BoardLayoutData SmallBoardListedOutOfOrder() {
    BoardLayoutData layout;
    layout.tiles = {GridTile(3, 1), GridTile(1, 2), GridTile(2, 1)};
    layout.crystals = {{{-650, 595}, {{2, 1}, {3, 1}}}, {{-650, 145}, {{1, 2}}}};
    return layout;
}

BoardLayoutData OneTileNoCrystal() {
    BoardLayoutData layout;
    layout.tiles = {GridTile(4, 4)};
    return layout;
}

// The last argument turns the case name into the test's suffix, so names may hold only letters,
// digits and underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Boards, BoardIntroTest,
                         ::testing::Values(IntroCase{"shipped", ShippedLayout},
                                           IntroCase{"smallOutOfOrder", SmallBoardListedOutOfOrder},
                                           IntroCase{"oneTile", OneTileNoCrystal}),
                         [](const ::testing::TestParamInfo<IntroCase>& info) { return info.param.name; });

} // namespace
} // namespace tessmoor
