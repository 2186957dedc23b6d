#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "heap/AllocationCounter.h"
#include "game/map/MapFixture.h"

namespace {

using engine::Vec3i;
using FlowFieldTest = MapFixture;

// The rebuild told step by step: discovered cells by key, an open list kept in descending cost
// where a cell goes before the first entry (from the front) whose cost is at most its own, the
// last entry taken first; then every discovered cell with a predecessor key other than 0 files
// that predecessor's cell.
class ReferenceField {
public:
    void Rebuild(const MapDemo& map, Vec3i p) {
        const engine::Vec2i steps[8] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                        {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        auto floor = [&](int x, int y) { return map.tilemap->HasTile({x, y, 0}); };
        std::map<int, MapDemo::PathNode> discovered;
        std::vector<int> discoveryOrder;
        std::vector<int> open;
        const int startKey = map.GetTileID(p);
        discovered[startKey] = {p.x, p.y, 0, 0};
        discoveryOrder.push_back(startKey);
        open.push_back(startKey);
        for (int expansions = 0; !open.empty() && expansions < 400; ++expansions) {
            const int curKey = open.back();
            open.pop_back();
            const MapDemo::PathNode cur = discovered[curKey];
            for (const engine::Vec2i& d : steps) {
                const Vec3i n{cur.X + d.x, cur.Y + d.y, 0};
                if (!floor(n.x, n.y)) continue;
                const int nKey = map.GetTileID(n);
                if (discovered.count(nKey)) continue;
                const bool diagonal = d.x != 0 && d.y != 0;
                if (diagonal && !(floor(cur.X + d.x, cur.Y) && floor(cur.X, cur.Y + d.y))) continue;
                const int cost = cur.Cost + (diagonal ? 14 : 10);
                discovered[nKey] = {n.x, n.y, curKey, cost};
                discoveryOrder.push_back(nKey);
                auto at = open.begin();
                while (at != open.end() && discovered[*at].Cost > cost) ++at;
                open.insert(at, nKey);
            }
        }
        for (int k : discoveryOrder) {
            const MapDemo::PathNode& node = discovered[k];
            if (node.CameFromNodeID == 0) continue;
            const MapDemo::PathNode& from = discovered[node.CameFromNodeID];
            entries[k] = {from.X, from.Y, 0};
        }
    }

    std::map<int, Vec3i> entries;
};

std::map<int, Vec3i> EntriesOf(const MapDemo& map) {
    std::map<int, Vec3i> out;
    map.pathfindingDic.ForEach([&](int key, const Vec3i& next) { out[key] = next; });
    return out;
}

// Shipped floors, several player cells in turn (on the floor, next to walls, off the floor and
// the cell of key 0): the field after each rebuild matches the reference entry for entry.
TEST_F(FlowFieldTest, MatchesTheStepByStepRebuildOnShippedFloors) {
    for (uint32_t seed : {1u, 2u, 3u, 8u, 12u, 57u, 1234u, 99991u}) {
        Generate(seed);
        ReferenceField reference;
        const engine::BoundsInt b = map->tilemap->cellBounds();
        std::vector<Vec3i> players{
            {0, 0, 0}, {1, 0, 0}, {5, 5, 0}, {7, -1, 0}, {b.position.x, b.position.y, 0}};
        for (const MapDemo::AreaData& a : map->lastAreas()) {
            const engine::Vec2i c = map->CenterCell(a.x, a.y);
            players.push_back({c.x + 3, c.y - 2, 0});
        }
        players.push_back({b.position.x - 40, b.position.y + 3, 0});
        for (const Vec3i& p : players) {
            map->UpdatePathfinding(p);
            reference.Rebuild(*map, p);
            ASSERT_EQ(EntriesOf(*map), reference.entries)
                << "seed " << seed << ", player " << p.x << ", " << p.y;
        }
    }
}

// Bounds taller than wide give distinct cells one key; the first discovered hides the others.
TEST_F(FlowFieldTest, MatchesTheStepByStepRebuildWhereKeysCollide) {
    struct Case {
        int width, height;
        Vec3i player;
    };
    const Case cases[] = {{3, 40, {1, 5, 0}}, {6, 30, {2, 20, 0}},  {1, 25, {0, 0, 0}},
                          {4, 12, {9, 2, 0}}, {5, 50, {0, -30, 0}}, {3, 40, {-1, 10, 0}}};
    for (const Case& c : cases) {
        map->tilemap->ClearAllTiles();
        map->pathfindingDic.clear();
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y)
                if ((x * 7 + y * 3) % 5 != 0 || x == 0)
                    map->tilemap->SetTile({x, y, 0}, map->tileBase);
        ReferenceField reference;
        map->UpdatePathfinding(c.player);
        reference.Rebuild(*map, c.player);
        EXPECT_EQ(EntriesOf(*map), reference.entries) << c.width << " x " << c.height;
    }
}

// Paints a rectangle of floor cells.
void Fill(MapDemo& map, int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) map.tilemap->SetTile({x, y, 0}, map.tileBase);
}

Vec3i NextOf(const MapDemo& map, Vec3i cell) {
    Vec3i next{-99, -99, -99};
    EXPECT_TRUE(map.GetPathfinding(cell, next)) << cell.x << ", " << cell.y;
    return next;
}

TEST_F(FlowFieldTest, OpenFloorPointsOneStepTowardThePlayer) {
    Fill(*map, -5, -5, 5, 5);
    map->UpdatePathfinding({0, 0, 0});
    struct Case {
        Vec3i from, to;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 0}}, {{1, 1, 0}, {0, 0, 0}},   {{2, 0, 0}, {1, 0, 0}},
        {{2, 1, 0}, {1, 0, 0}}, {{1, 2, 0}, {0, 1, 0}},   {{2, 2, 0}, {1, 1, 0}},
        {{3, 1, 0}, {2, 0, 0}}, {{-1, -1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextOf(*map, c.from), c.to) << c.from.x << ", " << c.from.y;
    Vec3i next;
    EXPECT_FALSE(map->GetPathfinding({0, 0, 0}, next)) << "the player's own cell has no entry";
}

TEST_F(FlowFieldTest, DiagonalStepsNeedBothStraightCells) {
    // Bounds wide enough that keys are unique.
    map->tilemap->SetTile({-10, -10, 0}, map->tileBase);
    map->tilemap->SetTile({10, 10, 0}, map->tileBase);
    map->tilemap->SetTile({0, 0, 0}, map->tileBase);
    map->tilemap->SetTile({1, 0, 0}, map->tileBase);
    map->tilemap->SetTile({1, 1, 0}, map->tileBase);
    map->tilemap->SetTile({-1, -1, 0}, map->tileBase);
    map->UpdatePathfinding({0, 0, 0});
    EXPECT_EQ(NextOf(*map, {1, 1, 0}), Vec3i(1, 0, 0));
    Vec3i next{5, 5, 5};
    EXPECT_FALSE(map->GetPathfinding({-1, -1, 0}, next)) << "no straight cell beside the diagonal";
    EXPECT_EQ(next, Vec3i(0, 0, 0));
    EXPECT_FALSE(map->GetPathfinding({0, 1, 0}, next)) << "not a floor cell";
}

TEST_F(FlowFieldTest, StaysEmptyOnAFreshFloorAndKeepsCellsBeyondTheLastReach) {
    Generate(1);
    EXPECT_TRUE(map->pathfindingDic.empty());
    map->UpdatePathfinding({0, 0, 0});
    const size_t first = map->pathfindingDic.size();
    EXPECT_GT(first, 400u);
    Vec3i near;
    ASSERT_TRUE(map->GetPathfinding({2, 0, 0}, near));
    // A rebuild far away leaves the old entries it does not reach.
    map->UpdatePathfinding({0, 15 * 3, 0});
    EXPECT_GE(map->pathfindingDic.size(), first);
    EXPECT_EQ(NextOf(*map, {2, 0, 0}), near);
}

// The player steps between cells often; once the field holds the cells a rebuild reaches,
// rebuilding again must not touch the allocator.
TEST_F(FlowFieldTest, RebuildsAllocateNothingOnceTheFieldHoldsTheirCells) {
    Generate(1);
    map->UpdatePathfinding({0, 0, 0});
    map->UpdatePathfinding({1, 0, 0});
    const size_t before = AllocationCount();
    map->UpdatePathfinding({0, 0, 0});
    map->UpdatePathfinding({1, 0, 0});
    EXPECT_EQ(AllocationCount() - before, 0u);
    Vec3i next;
    ASSERT_TRUE(map->GetPathfinding({2, 0, 0}, next));
    EXPECT_EQ(next, Vec3i(1, 0, 0));
}

}  // namespace
