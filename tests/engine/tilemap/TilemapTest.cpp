/*
 * Checks a tile map's storage, bounds, coordinate conversion, change notices and asset loading.
 * The fixture builds a fresh grid with a map parented beneath it for each test, so conversions
 * pass through both placements. Tests paint with SetTile, where a null tile erases, then read back
 * through lookups, bounds, iteration or listeners. Order matters in several: bounds and clear
 * notices depend on what was painted since the last clear, and the ownership test must drop the
 * fixture's own pointer before it can watch a tile expire.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tilemap.h"
#include "support/SceneTest.h"

using engine::BoundsInt;
using engine::Grid;
using engine::TileAsset;
using engine::TileChange;
using engine::Tilemap;
using engine::Vec3;
using engine::Vec3i;

namespace {

class TilemapTest : public SceneTest {
protected:
    // The map's object is created under the grid's transform; that parent link gives the map its
    // cell size and placement. The wall tile keeps its default fields because tests tell tiles
    // apart by address, not by content.
    TilemapTest() {
        auto* gridObject = scene->CreateObject("Grid");
        grid = gridObject->AddComponent<Grid>();
        map = scene->CreateObject("Floor", &gridObject->transform())->AddComponent<Tilemap>();
        floor->sprite = "Tiles/Floor";
    }

    Grid* grid = nullptr;
    Tilemap* map = nullptr;
    std::shared_ptr<TileAsset> floor = std::make_shared<TileAsset>();
    std::shared_ptr<TileAsset> wall = std::make_shared<TileAsset>();
};

// Allows 1e-5 of error because positions are multiples of cell sizes such as 0.16, which a float
// cannot hold exactly.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST_F(TilemapTest, SetHasGetAndRemove) {
    map->SetTile({2, -3, 0}, floor);
    EXPECT_TRUE(map->HasTile({2, -3, 0}));
    EXPECT_EQ(map->GetTile({2, -3, 0}), floor.get());
    EXPECT_FALSE(map->HasTile({-3, 2, 0}));
    EXPECT_EQ(map->GetTile({-3, 2, 0}), nullptr);

    // Painting an occupied cell replaces its tile, so the count stays at 1.
    map->SetTile({2, -3, 0}, wall);
    EXPECT_EQ(map->GetTile({2, -3, 0}), wall.get());
    EXPECT_EQ(map->tileCount(), 1u);

    map->SetTile({2, -3, 0}, nullptr);
    EXPECT_FALSE(map->HasTile({2, -3, 0}));
    EXPECT_EQ(map->tileCount(), 0u);
}

TEST_F(TilemapTest, DistantAndNegativeCellsDoNotCollide) {
    // Mirrored signs and offsets of 2^20 would share a slot if a cell key dropped high bits or let
    // the sign of one axis spill into the other.
    const Vec3i cells[] = {{0, 0, 0},
                           {-1, 0, 0},
                           {0, -1, 0},
                           {-1, -1, 0},
                           {1 << 20, -(1 << 20), 0},
                           {-(1 << 20), 1 << 20, 0},
                           {1, 1 << 20, 0}};
    for (const Vec3i& c : cells) map->SetTile(c, floor);
    EXPECT_EQ(map->tileCount(), std::size(cells));
    int seen = 0;
    map->ForEachTile([&](const Vec3i& cell, const TileAsset& tile) {
        EXPECT_EQ(&tile, floor.get());
        EXPECT_NE(std::find(std::begin(cells), std::end(cells), cell), std::end(cells));
        ++seen;
    });
    EXPECT_EQ(seen, 7);
}

TEST_F(TilemapTest, CellBoundsCoverEveryCellSetSinceTheLastClear) {
    EXPECT_EQ(map->cellBounds(), BoundsInt{});

    map->SetTile({3, 4, 0}, floor);
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{3, 4, 0}, {1, 1, 1}}));

    map->SetTile({-2, 7, 0}, floor);
    map->SetTile({5, -1, 0}, floor);
    // The box stores its minimum and size: x runs from -2 to 5, which is 8 cells, and y from -1 to
    // 7, which is 9. The maximum is exclusive, hence 6 and 8.
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{-2, -1, 0}, {8, 9, 1}}));
    EXPECT_EQ(map->cellBounds().max(), (Vec3i{6, 8, 1}));

    // Removing a tile or removing from an empty cell keeps the box.
    map->SetTile({-2, 7, 0}, nullptr);
    map->SetTile({-50, -50, 0}, nullptr);
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{-2, -1, 0}, {8, 9, 1}}));

    map->ClearAllTiles();
    EXPECT_EQ(map->cellBounds(), BoundsInt{});
    EXPECT_EQ(map->tileCount(), 0u);

    // A box that still remembered the old cells would start at -2 here.
    map->SetTile({10, 10, 0}, floor);
    EXPECT_EQ(map->cellBounds(), (BoundsInt{{10, 10, 0}, {1, 1, 1}}));
}

TEST_F(TilemapTest, WorldToCellFloorsEachAxis) {
    struct Case {
        Vec3 world;
        Vec3i cell;
    };
    // With the default cell side of 0.16, -0.17 / 0.16 is about -1.06 and floors to -2, where
    // truncation would give -1. A point on a border belongs to the cell that starts there, so 0.16
    // is already cell 1. World z is ignored: 7 still gives cell z 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0.159f, 0.001f, 0}, {0, 0, 0}},
        {{0.16f, 0.32f, 0}, {1, 2, 0}},
        {{-0.001f, -0.001f, 0}, {-1, -1, 0}},
        {{-0.16f, -0.32f, 0}, {-1, -2, 0}},
        {{-0.17f, 0.5f, 0}, {-2, 3, 0}},
        {{-1.6f, -2.39f, 7}, {-10, -15, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->WorldToCell(c.world), c.cell) << c.world.x << "," << c.world.y;
        EXPECT_EQ(map->WorldToCell(c.world), c.cell) << c.world.x << "," << c.world.y;
    }
}

TEST_F(TilemapTest, CellToWorldGivesTheLowerLeftCornerAndRoundTrips) {
    ExpectNear(grid->CellToWorld({0, 0, 0}), {0, 0, 0});
    ExpectNear(grid->CellToWorld({2, -3, 0}), {0.32f, -0.48f, 0});
    ExpectNear(grid->GetCellCenterWorld({-1, 0, 0}), {-0.08f, 0.08f, 0});
    ExpectNear(map->CellToWorld({-15, 15, 0}), {-2.4f, 2.4f, 0});
    // A corner computed as x * 0.16 can round to just below its border, and a bare floor would
    // then return x - 1. The sweep looks for such values on both sides of zero.
    for (int x = -60; x <= 60; ++x)
        for (int y = -60; y <= 60; y += 7) {
            ASSERT_EQ(grid->WorldToCell(grid->CellToWorld({x, y, 0})), (Vec3i{x, y, 0}));
            ASSERT_EQ(grid->WorldToCell(grid->GetCellCenterWorld({x, y, 0})), (Vec3i{x, y, 0}));
        }
}

TEST_F(TilemapTest, ConversionsFollowTheGridPlacementAndCellSize) {
    grid->cellSize = {0.5f, 0.25f};
    grid->transform().SetPosition({1, 1, 0});
    // Cell (2, -2) starts at 1 + 2 * 0.5 = 2 and 1 - 2 * 0.25 = 0.5. The point 0.9 lies before the
    // grid's origin on both axes, so it falls in cell -1.
    ExpectNear(grid->CellToWorld({2, -2, 0}), {2, 0.5f, 0});
    EXPECT_EQ(grid->WorldToCell({0.9f, 0.9f, 0}), (Vec3i{-1, -1, 0}));
    // The map is placed under the grid, so its cells are offset by its own local position.
    map->transform().SetLocalPosition({0.5f, 0, 0});
    // The map's cell 0 now starts at x = 1 + 0.5, so 1.4 is in its cell -1 although the grid alone
    // would put it in cell 0.
    ExpectNear(map->CellToWorld({0, 0, 0}), {1.5f, 1, 0});
    EXPECT_EQ(map->WorldToCell({1.4f, 1, 0}), (Vec3i{-1, 0, 0}));
    EXPECT_EQ(map->cellSize(), (engine::Vec2{0.5f, 0.25f}));
}

TEST_F(TilemapTest, MapWithoutGridUsesTheDefaultCellSize) {
    // No parent is given, so there is no grid to take a size from and the map falls back to 0.16.
    auto* lone = scene->CreateObject("Lone")->AddComponent<Tilemap>();
    EXPECT_EQ(lone->layoutGrid(), nullptr);
    ExpectNear(lone->CellToWorld({1, 1, 0}), {0.16f, 0.16f, 0});
}

TEST_F(TilemapTest, ListenersHearEachRealChange) {
    std::vector<TileChange::Kind> kinds;
    std::vector<Vec3i> cells;
    const uint64_t id = map->AddChangeListener([&](const Tilemap& m, const TileChange& c) {
        EXPECT_EQ(&m, map);
        kinds.push_back(c.kind);
        cells.push_back(c.cell);
    });
    const uint64_t v0 = map->version();
    map->SetTile({1, 2, 0}, floor);
    map->SetTile({1, 2, 0}, floor);    // same tile: no change
    map->SetTile({5, 5, 0}, nullptr);  // nothing to remove
    map->SetTile({1, 2, 0}, nullptr);
    map->ClearAllTiles();
    map->ClearAllTiles();  // already empty and never painted since
    using K = TileChange::Kind;
    // A removal is reported as Set too. The first clear counts although the map is already empty,
    // because a cell was painted since the last clear.
    EXPECT_THAT(kinds, ::testing::ElementsAre(K::Set, K::Set, K::Cleared));
    EXPECT_EQ(cells[0], (Vec3i{1, 2, 0}));
    EXPECT_EQ(map->version(), v0 + 3);

    map->RemoveChangeListener(id);
    map->SetTile({1, 2, 0}, floor);
    EXPECT_EQ(kinds.size(), 3u);
}

TEST_F(TilemapTest, ListenerMayRemoveItselfAndAddOthers) {
    int first = 0, second = 0, added = 0;
    uint64_t firstId = 0;
    // The id is captured by reference since it is known only after the call returns. The loop
    // still uses the captures after the listener has removed itself, so the callable must stay
    // alive until it returns.
    firstId = map->AddChangeListener([&](const Tilemap&, const TileChange&) {
        ++first;
        map->RemoveChangeListener(firstId);
        for (int i = 0; i < 8; ++i)
            map->AddChangeListener([&](const Tilemap&, const TileChange&) { ++added; });
    });
    map->AddChangeListener([&](const Tilemap&, const TileChange&) { ++second; });
    map->SetTile({0, 0, 0}, floor);
    map->SetTile({1, 0, 0}, floor);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The eight new listeners hear the change during which they were added as well as the next
    // one.
    EXPECT_EQ(added, 8 + 8);
}

TEST_F(TilemapTest, TileAssetLoadsFromADataAsset) {
    TempAssets assets;
    // Colours come as hex text with alpha, where 80 is 128 / 255 or about 0.502, or as an array of
    // numbers.
    assets.Write("Tiles/Wall.asset.json",
                 R"({"type": "TileAsset", "sprite": "Art/Wall", "color": "#FF000080"})");
    assets.Write("Tiles/Plain.asset.json", R"({"type": "TileAsset", "color": [0, 0.5, 1]})");
    auto wallAsset = engine::Resources::LoadData<TileAsset>("Tiles/Wall");
    ASSERT_TRUE(wallAsset);
    EXPECT_EQ(wallAsset->sprite, "Art/Wall");
    EXPECT_FLOAT_EQ(wallAsset->color.r, 1);
    EXPECT_NEAR(wallAsset->color.a, 0.5f, 0.01f);
    auto plain = engine::Resources::LoadData<TileAsset>("Tiles/Plain");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->sprite.empty());
    EXPECT_FLOAT_EQ(plain->color.b, 1);
}

TEST_F(TilemapTest, TemplatesBuildGridsAndMaps) {
    TempAssets assets;
    assets.Write("Maps/Board.object.json",
                 R"({"name": "Board", "components": [{"type": "Grid", "cellSize": [0.32, 0.32]}],
        "children": [{"name": "Floor", "components": [{"type": "Tilemap"}]}]})");
    auto tpl = engine::Resources::LoadTemplate("Maps/Board");
    ASSERT_TRUE(tpl);
    EXPECT_TRUE(log->entries.empty());
    engine::SceneObject* board = tpl->Instantiate();
    ASSERT_TRUE(board);
    auto* floorMap = board->GetComponentInChildren<Tilemap>();
    ASSERT_TRUE(floorMap);
    // The default size would give 0.16, so 0.32 shows that the loaded size reached the child map.
    ExpectNear(floorMap->CellToWorld({1, 0, 0}), {0.32f, 0, 0});
}

// Cells on both sides of chunk borders, negative ones included, in a pattern with runs that
// cross the borders: row runs and single cells read back as written, and after a clear the
// shifted second pattern shows nothing of the first through the reused chunks.
TEST_F(TilemapTest, RowRunsAndCellsAcrossChunkBorders) {
    // The remainder of a negative sum is zero or negative in C++, so those cells are filled and
    // form long runs. Positive sums leave gaps: (1, 0) gives 5 and stays empty, (2, 0) gives 3 and
    // is filled.
    auto occupied = [](int x, int y) {
        return (x * 5 + y * 3) % 7 < 4 || y == -17 || (x >= -1 && x <= 16 && y == 15);
    };
    for (int round = 0; round < 2; ++round) {
        map->ClearAllTiles();
        // The shift empties cells that the first round filled: (2, 0) now tests x = 5, where 25 %
        // 7 = 4.
        const int shift = round * 3;
        for (int x = -40; x < 40; ++x)
            for (int y = -33; y < 33; ++y)
                if (occupied(x + shift, y)) map->SetTile({x, y, 0}, floor);
        // Runs are {row, first x, last x} with both ends included, in ascending row and then x,
        // the order the map must also report.
        std::vector<std::array<int, 3>> expected;
        size_t cells = 0;
        for (int y = -33; y < 33; ++y) {
            for (int x = -40; x < 40; ++x) {
                if (!occupied(x + shift, y)) continue;
                ASSERT_TRUE(map->HasTile({x, y, 0}));
                ++cells;
                if (!expected.empty() && expected.back()[0] == y && expected.back()[2] == x - 1) {
                    expected.back()[2] = x;
                } else {
                    expected.push_back({y, x, x});
                }
            }
        }
        std::vector<std::array<int, 3>> runs;
        map->ForEachRowRun([&](int y, int x0, int x1) { runs.push_back({y, x0, x1}); });
        EXPECT_EQ(runs, expected);
        EXPECT_EQ(map->tileCount(), cells);
        EXPECT_FALSE(map->HasTile({40, 0, 0}));
        EXPECT_FALSE(map->HasTile({-41, 0, 0}));
    }
}

// Each tile is held while a cell shows it, and maps showing many tiles keep each cell's own.
TEST_F(TilemapTest, TilesAreHeldWhileACellShowsThem) {
    std::weak_ptr<TileAsset> watched = wall;
    map->SetTile({0, 0, 0}, wall);
    map->SetTile({1, 0, 0}, wall);
    // The fixture's own reference has to go, or the tile could never expire.
    wall.reset();
    map->SetTile({0, 0, 0}, floor);
    EXPECT_FALSE(watched.expired()) << "still on (1, 0)";
    map->SetTile({1, 0, 0}, nullptr);
    EXPECT_TRUE(watched.expired()) << "the last cell showing it let it go";

    std::vector<std::shared_ptr<TileAsset>> tiles;
    for (int i = 0; i < 40; ++i) tiles.push_back(std::make_shared<TileAsset>());
    // 7 and 40 share no factor, so all 40 tiles are used. Every third cell is then repainted: cell
    // 3 goes from tile 21 to tile 3, while cell 4 keeps tile 28.
    for (int x = 0; x < 200; ++x) map->SetTile({x, 3, 0}, tiles[static_cast<size_t>(x * 7 % 40)]);
    for (int x = 0; x < 200; x += 3) map->SetTile({x, 3, 0}, tiles[static_cast<size_t>(x % 40)]);
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(map->GetTile({x, 3, 0}),
                  tiles[static_cast<size_t>(x % 3 == 0 ? x % 40 : x * 7 % 40)].get())
            << x;
    std::weak_ptr<TileAsset> last = tiles.back();
    // Tile 39 is still shown at x = 17, since 17 * 7 % 40 = 39, so the map alone keeps it alive.
    tiles.clear();
    EXPECT_FALSE(last.expired());
    map->ClearAllTiles();
    EXPECT_TRUE(last.expired()) << "a clear lets every tile go";
    EXPECT_EQ(map->GetTile({0, 0, 0}), nullptr);
}
