/*
 * Checks the generated floor: which areas grow from a seed, how they are painted as rooms and
 * caves, and which nodes, connectors, spawn points and door belong to them. Generate seeds the map
 * and builds a whole floor, after which the tests read the tilemaps, the area list and the static
 * node table; others call one painting method directly on a cleared tilemap. Caves and wall
 * rectangles are also compared with simple reference versions written here, which must agree in
 * result and, for caves, in the random draws used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/physics/TilemapCollider2D.h"
#include "game/map/MapFixture.h"
#include "map/CreateMonsterNode.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

namespace {

using engine::Vec2i;
using engine::Vec3i;
using FloorTest = MapFixture;

TEST_F(FloorTest, SeedOneGrowsEighteenAreasInOrderWithTheDoorInTwoTwo) {
    // The order is breadth first, with the sides taken as up, right, down, left: the start (3, 3)
    // adds (3, 4), (4, 3), (3, 2) and (2, 3), then (3, 4) adds (3, 5), (4, 4) and (2, 4), and so
    // on.
    const std::vector<AreaKey> expected{{3, 3}, {3, 4}, {4, 3}, {3, 2}, {2, 3}, {3, 5},
                                        {4, 4}, {2, 4}, {5, 3}, {4, 2}, {3, 1}, {2, 2},
                                        {3, 6}, {4, 5}, {5, 4}, {2, 5}, {5, 2}, {2, 6}};
    EXPECT_EQ(Generate(1), expected);
    EXPECT_EQ(Door(), AreaKey(2, 2));
    EXPECT_EQ(MapDemo::nodes.size(), expected.size());
}

TEST_F(FloorTest, SeedTwoGrowsElevenAreasWithTheDoorInTwoTwo) {
    const std::vector<AreaKey> expected{{3, 3}, {3, 2}, {2, 3}, {3, 1}, {2, 2}, {1, 3},
                                        {3, 0}, {2, 1}, {1, 2}, {1, 1}, {0, 1}};
    EXPECT_EQ(Generate(2), expected);
    EXPECT_EQ(Door(), AreaKey(2, 2));
}

TEST_F(FloorTest, TheSameSeedGivesTheSameFloorCellForCell) {
    // Collects the painted cells of all three tilemaps. The first number names the map, so a floor
    // cell and an item at the same place remain two entries.
    auto snapshot = [this] {
        std::set<std::tuple<int, int, int>> cells;
        map->tilemap->ForEachTile([&](const Vec3i& c, const engine::TileAsset&) {
            cells.insert({0, c.x, c.y});
        });
        map->WallMap->ForEachTile([&](const Vec3i& c, const engine::TileAsset&) {
            cells.insert({1, c.x, c.y});
        });
        map->Item->ForEachTile([&](const Vec3i& c, const engine::TileAsset&) {
            cells.insert({2, c.x, c.y});
        });
        return cells;
    };
    for (uint32_t seed : {1u, 7u, 123456789u}) {
        Generate(seed);
        const auto first = snapshot();
        // A copy, because the second Generate replaces the list it is compared with.
        const std::vector<MapDemo::AreaData> areas = map->lastAreas();
        Generate(seed);
        EXPECT_EQ(snapshot(), first) << "seed " << seed;
        ASSERT_EQ(map->lastAreas().size(), areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_EQ(map->lastAreas()[i].direction, areas[i].direction);
    }
}

TEST_F(FloorTest, ProbabilityBottomsOutAtThreeTenths) {
    // In single precision 65 steps of 0.01 from 0.95 still stay just above the floor.
    float p = 0.95f;
    for (int i = 0; i < 65; ++i) p = std::max(p - 0.01f, 0.3f);
    EXPECT_GT(p, 0.3f);
    // The 66th step would land near 0.29, so max returns the limit itself and the exact comparison
    // holds.
    p = std::max(p - 0.01f, 0.3f);
    EXPECT_EQ(p, 0.3f);
    // Seed 1 makes at least 72 side draws (18 areas), so the field sits on its floor.
    Generate(1);
    EXPECT_EQ(map->probability, 0.3f);
}

TEST_F(FloorTest, EveryFloorHasOneDoorRoomOutsideTheStartArea) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        Generate(seed);
        int doors = 0;
        for (const MapDemo::AreaData& a : map->lastAreas()) {
            if (!a.nextStorey) continue;
            ++doors;
            // With the door in the start area the player could leave without crossing the floor.
            EXPECT_FALSE(a.x == map->startX && a.y == map->startY) << "seed " << seed;
            const Vec2i c = map->CenterCell(a.x, a.y);
            EXPECT_EQ(map->Item->GetTile({c.x, c.y, 0}), map->Water02.get()) << "seed " << seed;
        }
        EXPECT_EQ(doors, 1) << "seed " << seed;
        EXPECT_EQ(map->Item->tileCount(), 1u) << "seed " << seed;
        // Follows from the rule above: the door needs an area other than the start.
        EXPECT_GE(map->lastAreas().size(), 2u);
    }
}

TEST_F(FloorTest, StartIsAPlainRoomAndTheDoorAreaADoorRoom) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Generate(seed);
        // The two lists run in parallel, so one index gives an area and the style it was painted
        // with.
        ASSERT_EQ(map->lastStyles().size(), map->lastAreas().size());
        for (size_t i = 0; i < map->lastAreas().size(); ++i) {
            const MapDemo::AreaData& a = map->lastAreas()[i];
            const MapDemo::PaintedStyle style = map->lastStyles()[i];
            if (a.nextStorey)
                EXPECT_EQ(style, MapDemo::PaintedStyle::DoorRoom);
            else if (i == 0)
                EXPECT_EQ(style, MapDemo::PaintedStyle::PlainRoom);
            else
                EXPECT_NE(style, MapDemo::PaintedStyle::DoorRoom);
        }
    }
}

TEST_F(FloorTest, ClearKeepsStoreyAndTheNextFloorCountsOnFromIt) {
    Generate(1);
    const int storey = map->Storey;
    // Clear empties the tiles and the node table but leaves the floor number, which the next
    // generation raises by one.
    map->Clear();
    EXPECT_EQ(map->Storey, storey);
    EXPECT_TRUE(MapDemo::nodes.empty());
    EXPECT_EQ(map->tilemap->tileCount(), 0u);
    EXPECT_EQ(map->WallMap->tileCount(), 0u);
    Generate(2);
    EXPECT_EQ(map->Storey, storey + 1);
}

TEST_F(FloorTest, RegeneratingReusesTheNodesOfThePreviousFloor) {
    Generate(1);
    std::set<const NodeBase*> first;
    for (auto& [k, n] : MapDemo::nodes) first.insert(n.get());
    // The order of the seeds matters: the first floor has 18 areas and the second 11, so the pool
    // can serve all of them from the nodes just given back.
    Generate(2);
    for (auto& [k, n] : MapDemo::nodes) EXPECT_TRUE(first.count(n.get())) << "a node was made anew";
    size_t active = 0;
    // Adds a bool per object. Seven of the 18 nodes stay in the pool switched off and add 0, which
    // leaves 11.
    for (engine::SceneObject* o : Common::ObjectPool::Instance()->ObjectsOf("way_base"))
        active += o->activeInHierarchy();
    EXPECT_EQ(active, 11u);
}

TEST_F(FloorTest, ClearAndRegenerateLeaveOnlyTheCurrentFloorActive) {
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    // Counts the objects of a pool key that are in use; idle ones remain listed but are inactive.
    auto active = [pool](const char* key) {
        size_t n = 0;
        for (engine::SceneObject* o : pool->ObjectsOf(key)) n += o->activeInHierarchy();
        return n;
    };
    size_t madeAfterFirstCycle = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (uint32_t seed : {1u, 2u, 5u, 1u}) {
            Generate(seed);
            // A placeholder entry gives Clear something to remove; the check after Clear expects
            // the list to be empty.
            GlobalSetting::Instance()->EnemyList[1000 + seed] = nullptr;
            size_t connectors = 0, points = 0;
            for (const MapDemo::AreaData& a : map->lastAreas()) {
                // A slot is null where a side has no connector, so the sum is the number of
                // connectors this floor should show.
                for (NodeWay* w : a.nodeBase->nodes) connectors += w != nullptr;
                points += a.nodeBase->monsters.size();
            }
            EXPECT_EQ(active("way_base"), map->lastAreas().size()) << "seed " << seed;
            // Connectors are pooled by side under four keys, so their total is compared and not
            // the count of one key.
            EXPECT_EQ(active("way_0") + active("way_1") + active("way_2") + active("way_3"),
                      connectors);
            EXPECT_EQ(active("MonsterNode"), points) << "seed " << seed;
            EXPECT_EQ(active("Door"), 1u) << "seed " << seed;
        }
        map->Clear();
        EXPECT_TRUE(GlobalSetting::Instance()->EnemyList.empty());
        for (const char* key :
             {"way_base", "way_0", "way_1", "way_2", "way_3", "MonsterNode", "Door"})
            EXPECT_EQ(active(key), 0u) << key;
        size_t made = 0;
        for (const char* key : {"way_base", "MonsterNode", "Door"})
            made += pool->ObjectsOf(key).size();
        // All cycles use the same four seeds and so need the same number of objects. What the
        // first cycle made is enough for the later ones, and any growth would mean that objects
        // are not given back.
        if (cycle == 0) madeAfterFirstCycle = made;
        EXPECT_EQ(made, madeAfterFirstCycle) << "later cycles reuse the pooled objects";
    }
}

TEST_F(FloorTest, WallsSurroundTheFloorAndSpawnPointsStandOnFloor) {
    Generate(1);
    // Every floor cell's eight neighbours are floor or wall.
    map->tilemap->ForEachTile([&](const Vec3i& c, const engine::TileAsset&) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Vec3i n{c.x + dx, c.y + dy, 0};
                EXPECT_TRUE(map->tilemap->HasTile(n) || map->WallMap->HasTile(n));
            }
        // Floor and wall exclude each other, otherwise the player would stand inside a collider.
        EXPECT_FALSE(map->WallMap->HasTile(c));
    });
    size_t points = 0;
    for (auto& [k, weak] : MapDemo::nodes) {
        for (CreateMonsterNode* p : weak->monsters) {
            ++points;
            EXPECT_EQ(p->Parent, weak.get());
            // Cells are 0.16 wide, so adding 0.08 moves from the corner of the cell to its middle,
            // where rounding cannot pick a neighbour.
            EXPECT_TRUE(map->tilemap->HasTile(map->tilemap->WorldToCell(
                p->transform().position() + engine::Vec3(0.08f, 0.08f, 0))));
        }
    }
    EXPECT_GT(points, 0u);
}

TEST_F(FloorTest, ConnectorsOnlyBetweenLinkedAreasOnePerSide) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        Generate(seed);
        // Indexes the areas by their coordinates, so that a neighbour can be looked up and a
        // missing one comes back as null.
        MapDemo::FloorDictionary floor;
        for (const MapDemo::AreaData& a : map->lastAreas()) floor.TryAdd({a.x, a.y}, a);
        for (const MapDemo::AreaData& a : map->lastAreas()) {
            NodeBase* node = a.nodeBase;
            size_t connectorChildren = 0;
            for (engine::Transform* t : node->transform().children())
                if (t->sceneObject().activeInHierarchy() &&
                    t->sceneObject().GetComponent<NodeWay>())
                    ++connectorChildren;
            size_t linked = 0;
            for (int i = 0; i < 4; ++i) {
                const Vec2i o = MapDemo::kSideOffsets[i];
                const MapDemo::AreaData* n = floor.Find({a.x + o.x, a.y + o.y});
                // Opposite sides are two apart: side 3, left, meets side 1 of the neighbour, since
                // (3 + 2) % 4 is 1. A link needs the neighbour to exist and both sides to be open,
                // and the null test has to come first.
                const bool bothOpen = n && a.direction[i] > 0 && n->direction[(i + 2) % 4] > 0;
                EXPECT_EQ(node->Next[i] != nullptr, bothOpen) << "seed " << seed << " side " << i;
                EXPECT_EQ(node->nodes[i] != nullptr, bothOpen) << "seed " << seed << " side " << i;
                if (!bothOpen) continue;
                ++linked;
                EXPECT_EQ(node->Next[i], n->nodeBase);
                EXPECT_EQ(node->nodes[i]->Parent, node);
                EXPECT_EQ(node->nodes[i]->Next, n->nodeBase);
                EXPECT_EQ(node->nodes[i]->order, i);
            }
            // Catches a surplus connector under the node that is not in its slots.
            EXPECT_EQ(connectorChildren, linked) << "seed " << seed;
        }
    }
}

TEST_F(FloorTest, ABadAreaGridIsAnErrorThatKeepsTheCurrentFloor) {
    Generate(1);
    const size_t cells = map->tilemap->tileCount();
    const int storey = map->Storey;
    struct Case {
        int horizontal, release, startX, startY;
    };
    // A one-area grid could never place the door; the others put the start outside.
    // Sizes from a hostile template would overflow the area count or exhaust memory.
    for (Case c : {Case{1, 1, 0, 0}, Case{7, 7, 7, 3}, Case{7, 7, 3, -1}, Case{0, 7, 0, 3},
                   Case{2000000000, 7, 3, 3}, Case{7, 2000000000, 3, 3}, Case{65536, 65536, 3, 3},
                   Case{MapDemo::kMaxGridSide + 1, 7, 3, 3}, Case{-7, 7, 3, 3}}) {
        map->horizontal = c.horizontal;
        map->release = c.release;
        map->startX = c.startX;
        map->startY = c.startY;
        EXPECT_THROW(map->RandomMap(), std::invalid_argument) << c.horizontal << " x " << c.release;
        // The grid is checked before anything is torn down, so the tiles, the 18 nodes of seed 1
        // and the floor number survive each failed call.
        EXPECT_EQ(map->tilemap->tileCount(), cells);
        EXPECT_EQ(MapDemo::nodes.size(), 18u);
        EXPECT_EQ(map->Storey, storey);
    }
    // A valid grid again, so that the oversized area alone can cause the next error.
    map->horizontal = map->release = 7;
    map->startX = map->startY = 3;
    map->tileNum = MapDemo::kMaxTileNum + 1;
    EXPECT_THROW(map->RandomMap(), std::invalid_argument);
    EXPECT_EQ(map->tilemap->tileCount(), cells);
    // The area size is still too large here, so the message also shows that the grid is checked
    // first.
    map->horizontal = 2000000000;
    try {
        map->RandomMap();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "MapDemo: the area grid is 2000000000 x 7; each side must be 1 to 64");
    }
    map->tileNum = 0;
    // invalid_argument derives from logic_error, so this check accepts either type.
    EXPECT_THROW(map->GetPositionArea({0, 0, 0}), std::logic_error);
}

TEST_F(FloorTest, PositionAreaTruncatesTowardZero) {
    struct Case {
        int cell;
        int area;
    };
    // Areas are 15 cells wide and the quotient is cut toward zero: -14 / 15 gives 0, so cells -14
    // to 14 all belong to area 3. Rounding down would put -14 into area 2 already.
    for (Case c : {Case{-15, 2}, Case{-14, 3}, Case{0, 3}, Case{14, 3}, Case{15, 4}}) {
        // The middle of the cell, so that float rounding does not shift it across a border.
        const float w = c.cell * 0.16f + 0.08f;
        EXPECT_EQ(map->GetPositionArea({w, 0.08f, 0}), Vec3i(c.area, 3, 0)) << "cell " << c.cell;
        EXPECT_EQ(map->GetPositionArea({0.08f, w, 0}), Vec3i(3, c.area, 0)) << "cell " << c.cell;
    }
}

TEST_F(FloorTest, PositionNodeBaseIsNoneOffTheFloor) {
    Generate(1);
    EXPECT_EQ(map->GetPositionNodeBase({0.08f, 0.08f, 0}), MapDemo::FindNode(3, 3));
    // A position far outside gives null and an error in the log, so callers have to expect null.
    EXPECT_EQ(map->GetPositionNodeBase({-100, -100, 0}), nullptr);
    EXPECT_TRUE(log->Contains("no area node", engine::LogLevel::Error));
}

TEST_F(FloorTest, TileKeysCollideOnTallBoundsAndOutsideThem) {
    map->tilemap->SetTile({0, 0, 0}, map->tileBase);
    // Two tiles at opposite corners are enough to stretch the bounds to 10 x 20.
    map->tilemap->SetTile({9, 19, 0}, map->tileBase);
    ASSERT_EQ(map->tilemap->cellBounds().size, Vec3i(10, 20, 1));
    // The key follows x * 10 + y, with the width as the factor. With 20 rows, (0, 10) and (1, 0)
    // therefore share key 10, and z does not enter it.
    EXPECT_EQ(map->GetTileID({0, 10, 0}), 10);
    EXPECT_EQ(map->GetTileID({1, 0, 0}), 10);
    EXPECT_EQ(map->GetTileID({0, 0, 0}), 0);
    EXPECT_EQ(map->GetTileID({-1, 0, 0}), -10);
    EXPECT_EQ(map->GetTileID({0, 0, 5}), 0);
}

TEST_F(FloorTest, PlainRoomHas121CellsPlusSixPerOpenSide) {
    const std::array<std::array<int, 4>, 4> cases{
        {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}}};
    for (const auto& sides : cases) {
        map->tilemap->ClearAllTiles();
        map->randomStyle_1(Area(3, 3, sides));
        const int open = sides[0] + sides[1] + sides[2] + sides[3];
        // The room is 11 x 11 and each passage is 3 wide and 2 long: two open sides give 121 + 12
        // = 133 cells.
        EXPECT_EQ(map->tilemap->tileCount(), static_cast<size_t>(121 + 6 * open));
    }
    // The last case left all four sides open. The upper passage covers x from -1 to 1 up to y = 7,
    // so (1, 7) is floor and (2, 7) is not.
    EXPECT_TRUE(map->tilemap->HasTile({1, 7, 0}));
    EXPECT_TRUE(map->tilemap->HasTile({-7, -1, 0}));
    EXPECT_FALSE(map->tilemap->HasTile({2, 7, 0}));
}

TEST_F(FloorTest, DoorRoomHas49CellsPlusTwelvePerOpenSideAndItsMarker) {
    const std::array<std::array<int, 4>, 3> cases{{{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 1}}};
    for (const auto& sides : cases) {
        map->tilemap->ClearAllTiles();
        map->Item->ClearAllTiles();
        map->randomStyle_0(Area(4, 3, sides));
        const int open = sides[0] + sides[1] + sides[2] + sides[3];
        // The room is 7 x 7 and its passages are 4 long to reach the same area border, which makes
        // 3 * 4 = 12 cells a side.
        EXPECT_EQ(map->tilemap->tileCount(), static_cast<size_t>(49 + 12 * open));
        EXPECT_EQ(map->Item->tileCount(), 1u);
        // The marker lies on the item map above an ordinary floor tile, so the door cell can still
        // be walked on.
        EXPECT_EQ(map->Item->GetTile({15, 0, 0}), map->Water02.get());
        EXPECT_EQ(map->tilemap->GetTile({15, 0, 0}), map->tileBase.get());
    }
    // The centre is (15, 0) and the room ends at offset 3, so offset 4 is the first passage cell,
    // while offset 8 lies beyond the border at 7.
    EXPECT_TRUE(map->tilemap->HasTile({15 + 4, 1, 0}));
    EXPECT_FALSE(map->tilemap->HasTile({15 + 8, 0, 0}));
}

// Whether the window of a cave holds a full 2 x 2 block of floor.
bool HasBlock(const MapDemo& map, Vec2i c) {
    // The loops stop one short of 7 because every test also looks at u + 1 and v + 1, so blocks
    // inside the window from -7 to 7 are covered.
    for (int u = c.x - 7; u < c.x + 7; ++u)
        for (int v = c.y - 7; v < c.y + 7; ++v)
            if (map.tilemap->HasTile({u, v, 0}) && map.tilemap->HasTile({u + 1, v, 0}) &&
                map.tilemap->HasTile({u, v + 1, 0}) && map.tilemap->HasTile({u + 1, v + 1, 0}))
                return true;
    return false;
}

// Whether the cells of a cave join its door cells through the window of the area.
bool Joined(const MapDemo& map, Vec2i c, const std::vector<Vec2i>& doors) {
    // Floods from the first door, so the list must not be empty; the other doors have to turn up
    // in the set of cells seen.
    std::set<std::pair<int, int>> seen{{doors[0].x, doors[0].y}};
    std::vector<Vec2i> work{doors[0]};
    while (!work.empty()) {
        const Vec2i cell = work.back();
        work.pop_back();
        for (const Vec2i& o : MapDemo::kSideOffsets) {
            const Vec2i n = cell + o;
            if (std::abs(n.x - c.x) > 7 || std::abs(n.y - c.y) > 7) continue;
            // The tile test stands before the insert, so cells without floor are not recorded, and
            // a failed insert means the cell was visited before.
            if (!map.tilemap->HasTile({n.x, n.y, 0}) || !seen.insert({n.x, n.y}).second) continue;
            work.push_back(n);
        }
    }
    for (const Vec2i& d : doors)
        if (!seen.count({d.x, d.y})) return false;
    return true;
}

TEST_F(FloorTest, CavesJoinTheirSidesWithoutTwoByTwoBlocks) {
    int caves = 0, fallbacks = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        map->tilemap->ClearAllTiles();
        // Bounds wide enough that no two cells of the cave share a key.
        map->tilemap->SetTile({-100, -100, 0}, map->tileBase);
        map->tilemap->SetTile({100, 100, 0}, map->tileBase);
        map->random = XorShiftRandom(seed);
        const std::array<int, 4> sides{1, 1, 1, 1};
        map->randomStyle_2(Area(4, 3, sides));
        const Vec2i c{15, 0};
        // The two corner tiles that widen the bounds are not part of the cave.
        const size_t painted = map->tilemap->tileCount() - 2;
        // A plain room with four passages has 145 cells. A cave could reach that number too, so
        // the centre and a corner of the 11 x 11 room are tested as well.
        if (painted == 121 + 24 && map->tilemap->HasTile({c.x, c.y, 0}) &&
            map->tilemap->HasTile({c.x + 5, c.y + 5, 0})) {
            ++fallbacks;
            continue;
        }
        ++caves;
        EXPECT_FALSE(HasBlock(*map, c)) << "seed " << seed;
        EXPECT_TRUE(
            Joined(*map, c, {{c.x, c.y + 7}, {c.x + 7, c.y}, {c.x, c.y - 7}, {c.x - 7, c.y}}))
            << "seed " << seed;
    }
    EXPECT_GT(caves, 0);
    (void)fallbacks;
}

TEST_F(FloorTest, ACaveWithOneOpenSideNeverFallsBackToTheRoom) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        map->tilemap->ClearAllTiles();
        map->tilemap->SetTile({-100, -100, 0}, map->tileBase);
        map->tilemap->SetTile({100, 100, 0}, map->tileBase);
        map->random = XorShiftRandom(seed);
        // With one door there is nothing to join, so the first attempt is accepted whatever its
        // shape.
        map->randomStyle_2(Area(4, 3, {0, 1, 0, 0}));
        EXPECT_FALSE(HasBlock(*map, {15, 0})) << "seed " << seed;
        for (int dy : {-1, 0, 1})
            EXPECT_TRUE(map->tilemap->HasTile({15 + 7, dy, 0})) << "seed " << seed;
        // The inner cells end at offset 6, so a closed side leaves the border row at 7 empty.
        EXPECT_FALSE(map->tilemap->HasTile({15, 7, 0}));
    }
}

// The cave painting told step by step: a map from cell key to the first cell filed under it,
// enumerated in the order keys were added. Returns the cells painted and leaves `random` where
// the painting leaves it.
std::set<std::pair<int, int>> PaintCaveByReference(const MapDemo& map, Vec2i c,
                                                   std::array<int, 4> sides,
                                                   XorShiftRandom& random) {
    // Keys depend on the current tile bounds. This function does not change the map, so they stay
    // the same throughout.
    auto key = [&](int x, int y) { return map.GetTileID({x, y, 0}); };
    // The direction in which a passage is 3 wide: along x for the upper and lower sides, along y
    // for the other two.
    const Vec2i across[4] = {{1, 0}, {0, 1}, {1, 0}, {0, 1}};
    std::set<std::pair<int, int>> painted;
    // A failed attempt starts with an empty cave but continues with the same generator, so its
    // draws remain spent and count in the final state.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::map<int, Vec2i> cave;
        std::vector<int> order;
        auto add = [&](int x, int y) {
            // The first cell filed under a key stays. A later cell with the same key is dropped,
            // neither painted nor able to move the first one.
            if (cave.emplace(key(x, y), Vec2i{x, y}).second) order.push_back(key(x, y));
        };
        auto holds = [&](int x, int y) { return cave.count(key(x, y)) != 0; };
        for (int side = 0; side < 4; ++side) {
            if (sides[side] <= 0) continue;
            const Vec2i mid = c + MapDemo::kSideOffsets[side] * 7;
            // The middle goes first and then its neighbours; where keys fold, this order decides
            // which cell is kept.
            for (int a : {0, 1, -1}) add(mid.x + a * across[side].x, mid.y + a * across[side].y);
        }
        for (int pass = 0; pass < 10; ++pass)
            for (int u = c.x - 6; u <= c.x + 6; ++u)
                for (int v = c.y - 6; v <= c.y + 6; ++v) {
                    if (holds(u, v)) continue;
                    // Each of these four tests looks at one corner: if the other three cells of a
                    // 2 x 2 block are present, this cell would complete it and is refused.
                    if (holds(u, v + 1) && holds(u + 1, v + 1) && holds(u + 1, v)) continue;
                    if (holds(u + 1, v) && holds(u + 1, v - 1) && holds(u, v - 1)) continue;
                    if (holds(u, v - 1) && holds(u - 1, v - 1) && holds(u - 1, v)) continue;
                    if (holds(u - 1, v) && holds(u - 1, v + 1) && holds(u, v + 1)) continue;
                    // A number is drawn just for cells that passed the tests, so a difference in
                    // how keys fold also changes how many draws are used.
                    if (random.NextFloat() < 0.2f) add(u, v);
                }
        std::vector<Vec2i> doors;
        for (int side = 0; side < 4; ++side)
            if (sides[side] > 0) doors.push_back(c + MapDemo::kSideOffsets[side] * 7);
        // No door or a single one needs no path.
        bool joined = doors.size() < 2;
        if (!joined) {
            const Vec2i first = doors.front();
            doors.erase(doors.begin());
            std::set<int> visited{key(first.x, first.y)};
            std::vector<int> work{key(first.x, first.y)};
            while (!work.empty() && !joined) {
                const int k = work.back();
                work.pop_back();
                // Continues from the cell stored under the key, which may lie elsewhere than the
                // cell the search stepped to.
                const Vec2i cell = cave.count(k) ? cave.at(k) : first;
                // A door is reached when the stored cell has its very coordinates. If another cell
                // took its key first, it stays in the list and the attempt fails.
                doors.erase(std::remove(doors.begin(), doors.end(), cell), doors.end());
                if (doors.empty()) {
                    joined = true;
                    break;
                }
                for (const Vec2i& o : MapDemo::kSideOffsets) {
                    const Vec2i n = cell + o;
                    if (!holds(n.x, n.y) || visited.count(key(n.x, n.y))) continue;
                    // Tested before the key is marked as visited, so a cell outside the window
                    // does not use up a key it shares with one inside.
                    if (std::abs(n.x - c.x) > 7 || std::abs(n.y - c.y) > 7) continue;
                    visited.insert(key(n.x, n.y));
                    work.push_back(key(n.x, n.y));
                }
            }
        }
        if (joined) {
            for (int k : order) painted.insert({cave.at(k).x, cave.at(k).y});
            return painted;
        }
    }
    // After four failed attempts the area becomes the plain room, 11 x 11 cells with passages at
    // offsets 6 and 7.
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) painted.insert({c.x + i, c.y + j});
    for (int side = 0; side < 4; ++side) {
        if (sides[side] <= 0) continue;
        for (int along = 6; along <= 7; ++along)
            for (int a = -1; a <= 1; ++a) {
                const Vec2i cell = c + MapDemo::kSideOffsets[side] * along + across[side] * a;
                painted.insert({cell.x, cell.y});
            }
    }
    return painted;
}

// Narrow floor maps fold the keys of a cave's cells together (a cell outside the bounds shares
// its key with one inside): the painting must fold them exactly as the keys do, draw for draw.
TEST_F(FloorTest, CavesMatchTheStepByStepPaintingWhereKeysFold) {
    const std::array<std::array<int, 4>, 4> sideSets{
        {{1, 1, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 0}, {1, 1, 0, 1}}};
    // The width is the factor in the key: at width 4 the cells (15, 0) and (14, 4) share one, as
    // 15 * 4 equals 14 * 4 + 4, while 200 keeps the cells of the cave apart.
    for (int width : {1, 4, 11, 16, 17, 30, 200}) {
        for (const auto& sides : sideSets) {
            for (uint32_t seed = 1; seed <= 12; ++seed) {
                map->tilemap->ClearAllTiles();
                // Bounds of the given width that leave the cave at (15, 0) mostly outside.
                map->tilemap->SetTile({-3, -20, 0}, map->tileBase);
                map->tilemap->SetTile({-3 + width - 1, 25, 0}, map->tileBase);
                std::set<std::pair<int, int>> expected{{-3, -20}, {-3 + width - 1, 25}};
                XorShiftRandom reference(seed);
                // The reference has to run before the real painting, because new tiles can widen
                // the bounds and with them change the keys.
                for (const auto& cell : PaintCaveByReference(*map, {15, 0}, sides, reference))
                    expected.insert(cell);
                map->random = XorShiftRandom(seed);
                map->randomStyle_2(Area(4, 3, sides));
                std::set<std::pair<int, int>> painted;
                map->tilemap->ForEachTile([&](const Vec3i& c, const engine::TileAsset&) {
                    painted.insert({c.x, c.y});
                });
                ASSERT_EQ(painted, expected) << "width " << width << ", seed " << seed << ", sides "
                                             << sides[0] << sides[1] << sides[2] << sides[3];
                // Equal cells are not enough: an extra or missing draw would shift whatever is
                // generated next.
                ASSERT_EQ(map->random.state, reference.state)
                    << "width " << width << ", seed " << seed;
            }
        }
    }
}

// The wall collider's rectangles on shipped floors, in order, against the plain merge: every
// cell sorted by row, a run extending the rectangle its same run ended in the row below.
TEST_F(FloorTest, WallRectanglesMatchThePlainMergeOnShippedFloors) {
    for (uint32_t seed : {1u, 2u, 3u, 8u, 77u, 4242u}) {
        Generate(seed);
        std::vector<Vec2i> cells;
        map->WallMap->ForEachTile([&](const Vec3i& c, const engine::TileAsset&) {
            cells.push_back({c.x, c.y});
        });
        // Sorts by row and then by column, so that the cells of a run lie next to each other and
        // rows come from bottom to top.
        std::sort(cells.begin(), cells.end(),
                  [](Vec2i a, Vec2i b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        std::vector<engine::CellRect> expected;
        // Maps the first and last column of a run to the newest rectangle with these columns.
        std::map<std::pair<int, int>, size_t> lastOfRun;
        for (size_t i = 0; i < cells.size();) {
            const int y = cells[i].y, x0 = cells[i].x;
            int x1 = x0;
            for (++i; i < cells.size() && cells[i].y == y && cells[i].x == x1 + 1; ++i)
                x1 = cells[i].x;
            // Extends a rectangle if it ends directly below this row. A run from 2 to 5 in rows 3
            // and 4 gives one rectangle of 4 x 2; the same run in row 6 does not touch it, since 3
            // + 2 is 5, and starts a new one.
            auto it = lastOfRun.find({x0, x1});
            if (it != lastOfRun.end() &&
                expected[it->second].min.y + expected[it->second].size.y == y) {
                ++expected[it->second].size.y;
                continue;
            }
            lastOfRun[{x0, x1}] = expected.size();
            expected.push_back({{x0, y}, {x1 - x0 + 1, 1}});
        }
        // The vectors are compared element by element, so the order of the rectangles has to match
        // as well.
        EXPECT_EQ(engine::TilemapCollider2D::MergeCells(*map->WallMap), expected)
            << "seed " << seed;
    }
}

}  // namespace
