#include <gtest/gtest.h>

#include "game/map/AllocationCounter.h"
#include "game/map/MapFixture.h"

namespace {

using engine::Vec3i;
using FlowFieldTest = MapFixture;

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
        {{1, 0, 0}, {0, 0, 0}}, {{1, 1, 0}, {0, 0, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {1, 0, 0}},
        {{1, 2, 0}, {0, 1, 0}}, {{2, 2, 0}, {1, 1, 0}}, {{3, 1, 0}, {2, 0, 0}}, {{-1, -1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(NextOf(*map, c.from), c.to) << c.from.x << ", " << c.from.y;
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
