/*
 * Builds the hex board, answers neighbour queries on it and recomputes its crystals' values.
 * BuildBoard creates the nodes and fills gridHexTiles and kingdomUIs; Setup then sorts the tiles
 * into hexTileGrid, which the neighbour queries, TileAt and the intro read, so it has to run
 * before them. GenerateGameBoard deals kingdoms and targets to the crystals, repeatably when given
 * a seed. During play, CoUpdateKingdomUI sums the gods in gameHexTiles by kingdom and lets the
 * crystals react one after another.
 */
#include "core/BoardController.h"

#include "audio/AudioManager.h"
#include "core/BoardLayout.h"
#include "core/Feedback.h"
#include "core/GameController.h"
#include "core/HexTile.h"
#include "core/KingdomUIController.h"
#include "core/SeededRandom.h"
#include "core/Shuffle.h"
#include "core/view/Effects.h"
#include "core/view/HexTileUI.h"
#include "core/view/UIController.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "ui/LayerManager.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace tessmoor {

namespace {

constexpr float kTileGrowSeconds = 0.4f;
constexpr float kTileWaitSeconds = 0.15f;
constexpr float kCrystalGrowSeconds = 0.5f;
constexpr float kCrystalWaitSeconds = 0.3f;

// The six targets of a new board; a crystal's bonus is its target / 6.
constexpr std::array<int32_t, 6> kNewBoardTargets{6, 12, 18, 24, 30, 36};

// The board tile a query starts from: the tile itself, or the one a god stands on.
const HexTile* BoardTileOf(const HexTile& tile) {
    // A god that stands on no tile gives null, which the queries turn into "no neighbours".
    return tile.isBoardHex ? &tile : tile.currentBoardHex.Get();
}

} // namespace

void BoardController::Setup() {
    hexTileGrid = {};
    for (HexTile* tile : gridHexTiles) {
        // The layout reader only lets tiles on the grid through; this keeps a bad scene harmless.
        if (!IsOnGrid({tile->x, tile->y})) {
            continue;
        }
        // The casts rely on the check above: a coordinate of -1 would become a huge index.
        hexTileGrid[static_cast<std::size_t>(tile->x)][static_cast<std::size_t>(tile->y)] = tile;
        tile->isBoardHex = true;
        tile->hexTileUI->SetupBoardTile(tile->kingdomTypes);
    }
}

void BoardController::GenerateGameBoard(std::optional<int32_t> weeklySeed) {
    assert(kingdomUIs.size() <= static_cast<std::size_t>(kingdomTypeCount) &&
           "a board has at most six crystals");
    for (HexTile* tile : gridHexTiles) {
        tile->Setup(true);
    }

    std::vector<KingdomType> kingdoms;
    for (int32_t k = 0; k < kingdomTypeCount; ++k) {
        kingdoms.push_back(static_cast<KingdomType>(k));
    }
    std::vector<int32_t> targets(kNewBoardTargets.begin(), kNewBoardTargets.end());

    SeededRandom random = weeklySeed ? SeededRandom(*weeklySeed) : SeededRandom();
    // With a seed, the order of draws is part of the result: first this shuffle, then one draw per
    // crystal in list order. Adding, removing or moving a draw changes the board that a given seed
    // produces.
    ShuffleWithSeed(targets, random);

    for (KingdomUIController* crystal : kingdomUIs) {
        if (kingdoms.empty()) {
            break;
        }
        // Draws without repeats. If k is 2 on the full list, kingdom 2 is taken and 0, 1, 3, 4, 5
        // remain, so a second k of 2 takes kingdom 3. The upper bound must be exclusive, since k
        // is used as an index.
        const int32_t k = random.Next(0, static_cast<int32_t>(kingdoms.size()));
        crystal->kingdomType = kingdoms[static_cast<std::size_t>(k)];
        kingdoms.erase(kingdoms.begin() + k);
        crystal->Setup(static_cast<float>(targets.front()), true, true);
        // Each pass uses up one kingdom and one target, so no two crystals share either; with
        // fewer than six crystals the rest go unused.
        targets.erase(targets.begin());
    }

    // Tiles are drawn only after the last crystal is set up, because a tile can be the target of
    // several crystals and its kingdoms are not complete before.
    for (HexTile* tile : gridHexTiles) {
        tile->hexTileUI->SetupBoardTile(tile->kingdomTypes);
    }
    if (GameController* gc = GameController::Instance(); gc && gc->layerManager)
        gc->layerManager->ResetSortingOrder();
}

HexTile* BoardController::GetHextTileFromDirection(HexTileDir dir, const HexTile& tile) const {
    const HexTile* from = BoardTileOf(tile);
    if (from == nullptr) {
        return nullptr;
    }
    // A step off the grid gives no coordinate, and a step onto a position without a tile finds
    // null in the grid; callers see both as no neighbour.
    const std::optional<GridCoord> to = NeighbourCoord({from->x, from->y}, from->isOdd, dir);
    return to ? hexTileGrid[static_cast<std::size_t>(to->x)][static_cast<std::size_t>(to->y)] : nullptr;
}

std::vector<HexTile*> BoardController::GetAdjacentHexTiles(const HexTile& tile) const {
    std::vector<HexTile*> adjacent;
    for (int32_t d = 0; d < hexTileDirCount; ++d) {
        // Missing neighbours are left out, so an index in the result is not a direction.
        if (HexTile* next = GetHextTileFromDirection(static_cast<HexTileDir>(d), tile)) {
            adjacent.push_back(next);
        }
    }
    return adjacent;
}

std::vector<HexTile*> BoardController::GetFreeAdjacentHexTiles(const HexTile& tile) const {
    std::vector<HexTile*> free = GetAdjacentHexTiles(tile);
    std::erase_if(free, [](const HexTile* t) { return !t->IsFree(); });
    return free;
}

std::vector<HexTile*> BoardController::GetAdjacentCreatures(const HexTile& tile) const {
    std::vector<HexTile*> creatures;
    for (const HexTile* next : GetAdjacentHexTiles(tile)) {
        HexTile* god = next->currentCreature.Get();
        // While an ability moves a god, two tiles may name it for a moment.
        if (god != nullptr && std::find(creatures.begin(), creatures.end(), god) == creatures.end()) {
            creatures.push_back(god);
        }
    }
    return creatures;
}

bool BoardController::IsFull() const {
    // Counts list entries, not living gods: an entry whose handle has become empty still counts
    // until it is removed.
    return gameHexTiles.size() == gridHexTiles.size();
}

Co BoardController::CoBoardIntro() {
    AudioManager::PlaySoundEvent(SoundEvent::TileAppears);
    // Everything shrinks to nothing before the first wait, so no tile or crystal is seen at full
    // size ahead of its turn.
    for (HexTile* tile : gridHexTiles) {
        tile->node().localScale = {0, 0, 0};
    }
    for (KingdomUIController* crystal : kingdomUIs) {
        crystal->node().localScale = {0, 0, 0};
    }

    // Each step reads the grid and the crystal list afresh, so no tile is held across a wait.
    for (std::size_t y = 0; y < hexTileGrid.size(); ++y) {
        for (std::size_t x = 0; x < hexTileGrid.size(); ++x) {
            HexTile* tile = hexTileGrid[x][y];
            if (tile == nullptr) {
                continue;
            }
            SpawnParticle(kPlaceParticle, tile->node().WorldPosition(), node(), kParticleLayer);
            DoScale(tile->node(), 1.0f, kTileGrowSeconds).SetEase(Ease::OutBack);
            // The wait is shorter than the growth, so neighbours overlap: the third tile starts at
            // 0.3 s, while the first grows until 0.4 s. Positions without a tile cost no time.
            co_await Wait(kTileWaitSeconds);
        }
    }
    for (std::size_t i = 0; i < kingdomUIs.size(); ++i) {
        KingdomUIController& crystal = *kingdomUIs[i];
        SpawnParticle(KingdomParticleName(crystal.kingdomType), crystal.node().WorldPosition(), node(),
                      kParticleLayer);
        DoScale(crystal.node(), 1.0f, kCrystalGrowSeconds).SetEase(Ease::OutBack);
        // The event name is put together from the kingdom's text, so changing what ToString
        // returns also changes which sound is asked for.
        AudioManager::PlaySoundEvent(std::string{ToString(crystal.kingdomType)} + "CrystalAppears");
        // The last crystal needs 0.5 s but only 0.3 s is waited, so the intro ends shortly before
        // it is fully grown.
        co_await Wait(kCrystalWaitSeconds);
    }
}

BoardController& BuildBoard(Node& parent, const BoardLayoutData& layout) {
    Node& root = parent.CreateChild("Board");
    auto& board = root.AddComponent<BoardController>();
    for (const TileLayoutData& entry : layout.tiles) {
        Node& tileNode =
            root.CreateChild("boardHex " + std::to_string(entry.grid.x) + "," + std::to_string(entry.grid.y));
        tileNode.localPosition = entry.position;
        HexTile& tile = BuildHexTile(tileNode);
        tile.x = entry.grid.x;
        tile.y = entry.grid.y;
        tile.isOdd = entry.isOdd;
        tile.Setup(true);
        tile.hexTileUI->SetupBoardTile(tile.kingdomTypes);
        board.gridHexTiles.push_back(&tile);
    }
    for (std::size_t i = 0; i < layout.crystals.size(); ++i) {
        const CrystalLayoutData& entry = layout.crystals[i];
        Node& crystalNode = root.CreateChild("PowerCrystal " + std::to_string(i));
        crystalNode.localPosition = entry.position;
        auto& crystal = crystalNode.AddComponent<KingdomUIController>();
        crystal.BuildParts();
        for (const GridCoord target : entry.targets) {
            // Searches the tile list because the grid is still empty until Setup. This is also why
            // the tiles are built before the crystals.
            const auto found =
                std::find_if(board.gridHexTiles.begin(), board.gridHexTiles.end(),
                             [&](const HexTile* t) { return t->x == target.x && t->y == target.y; });
            // A target position without a tile is dropped, leaving the crystal with fewer targets.
            if (found != board.gridHexTiles.end()) {
                crystal.targetHextiles.push_back(*found);
            }
        }
        board.kingdomUIs.push_back(&crystal);
    }
    return board;
}

Co BoardController::CoUpdateKingdomUI(bool canDisplayPathTrailForLastPlayedGod, HexTile* lastPlayedGodIn) {
    // The god can go back to the pool during one of the waits below, so the raw pointer is
    // exchanged for a handle before the first of them.
    Handle<HexTile> lastPlayedGod(lastPlayedGodIn);
    GameController* gc = GameController::Instance();
    // The loop keeps its place in kingdomUIs across the waits, so that list must not change while
    // this runs. The inner loop never waits, so gameHexTiles may change between crystals.
    for (KingdomUIController* crystal : kingdomUIs) {
        crystal->kingdomValue = 0;
        for (const Handle<HexTile>& god : gameHexTiles) {
            if (!god || god->kingdomType != crystal->kingdomType)
                continue;
            crystal->kingdomValue += static_cast<float>(god->hextileValue);
            if (canDisplayPathTrailForLastPlayedGod && lastPlayedGod && god == lastPlayedGod.Get() && gc)
                gc->CreatePathtrailFromGodToCrystal(god.Get());
        }
        // With gods of 3 and 5 and an extraValue of 2, the crystal comes to 10. The sum restarts
        // from zero on each run, so repeated runs do not add up.
        crystal->kingdomValue += crystal->extraValue;
        // Waiting here means that whatever this crystal's update does to the gods is counted for
        // the crystals after it, but not for those already summed in this run.
        co_await crystal->CoUpdateUI();
    }
    if (gc && gc->uIController)
        gc->uIController->UpdateUI();
}

KingdomUIController* BoardController::CrystalOf(KingdomType kingdom) const {
    // GenerateGameBoard deals each kingdom at most once, so the first match is the only one on a
    // board it laid out.
    for (KingdomUIController* crystal : kingdomUIs)
        if (crystal->kingdomType == kingdom)
            return crystal;
    return nullptr;
}

HexTile* BoardController::TileAt(int x, int y) const {
    // The 5 is the side length of hexTileGrid and has to change together with it. Negative values
    // must be refused before the casts below.
    if (x < 0 || x >= 5 || y < 0 || y >= 5)
        return nullptr;
    return hexTileGrid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
}

void BoardController::StartIdleFloating() {
    // Goes through the lists rather than the grid, so it does not depend on Setup.
    for (HexTile* tile : gridHexTiles)
        StartFloat(tile->node());
    for (KingdomUIController* crystal : kingdomUIs)
        StartFloat(crystal->node());
}

} // namespace tessmoor
