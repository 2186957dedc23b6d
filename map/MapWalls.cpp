#include "map/MapDemo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/NodeBase.h"

// Walling the painted floor in and scattering the spawn points over it.

namespace {

constexpr int kWallReach = 22;
// Cells of the walls' window past which walls are tested square by square instead.
constexpr int64_t kMaxWallWindow = int64_t{1} << 24;

}  // namespace

void MapDemo::BuildWalls(const FloorDictionary& floor) {
    // Every cell within reach of an area's centre that holds no floor gets a wall. Neighbouring
    // areas' squares overlap about nine times over, so their union is marked first, column by
    // column, and each wall cell is set once.
    bool any = false;
    engine::Vec2i lo{0, 0}, hi{0, 0};
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        const engine::Vec2i c = CenterCell(area.x, area.y);
        lo = any ? engine::Vec2i{std::min(lo.x, c.x), std::min(lo.y, c.y)} : c;
        hi = any ? engine::Vec2i{std::max(hi.x, c.x), std::max(hi.y, c.y)} : c;
        any = true;
    }
    if (!any) return;
    lo -= engine::Vec2i{kWallReach, kWallReach};
    hi += engine::Vec2i{kWallReach, kWallReach};
    const int64_t width = int64_t{hi.x} - lo.x + 1, height = int64_t{hi.y} - lo.y + 1;
    if (width * height > kMaxWallWindow) {
        // A template's huge area grid: test the squares cell by cell.
        for (const AreaData& area : floor.records()) {
            if (!area.isCalculation) continue;
            const engine::Vec2i c = CenterCell(area.x, area.y);
            for (int i = -kWallReach; i <= kWallReach; ++i)
                for (int j = -kWallReach; j <= kWallReach; ++j)
                    if (!tilemap->HasTile({c.x + i, c.y + j, 0}))
                        WallMap->SetTile({c.x + i, c.y + j, 0}, Water01);
        }
        return;
    }
    std::vector<uint8_t>& wall = wallScratch_;
    wall.assign(static_cast<size_t>(width * height), 0);
    auto at = [&](int x, int y) {
        return static_cast<size_t>((int64_t{x} - lo.x) * height + (y - lo.y));
    };
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        const engine::Vec2i c = CenterCell(area.x, area.y);
        for (int x = c.x - kWallReach; x <= c.x + kWallReach; ++x)
            std::fill_n(wall.begin() + static_cast<std::ptrdiff_t>(at(x, c.y - kWallReach)),
                        2 * kWallReach + 1, 1);
    }
    tilemap->ForEachRowRun([&](int y, int x0, int x1) {
        if (y < lo.y || y > hi.y) return;
        for (int x = std::max(x0, lo.x); x <= std::min(x1, hi.x); ++x) wall[at(x, y)] = 0;
    });
    for (int x = lo.x; x <= hi.x; ++x)
        for (int y = lo.y; y <= hi.y; ++y)
            if (wall[at(x, y)]) WallMap->SetTile({x, y, 0}, Water01);
}

void MapDemo::PlaceSpawnPoints(const FloorDictionary& floor) {
    if (tileNum < 1) return;
    const int half = tileNum / 2;
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        const engine::Vec2i c = CenterCell(area.x, area.y);
        for (int i = 0; i < tileNum; i += 2) {
            for (int j = 0; j < tileNum; j += 2) {
                const engine::Vec3i cell{c.x - half + i, c.y - half + j, 0};
                if (tilemap->HasTile(cell) && !WallMap->HasTile(cell))
                    CreateMonsterNodeObject(cell.x, cell.y, area.nodeBase);
            }
        }
    }
}

void MapDemo::CreateMonsterNodeObject(int x, int y, NodeBase* node) {
    engine::SceneObject* go =
        Common::ObjectPool::Instance()->CreateObject("MonsterNode", {0, 0, 0}, {0, 0, 0}, nullptr);
    go->transform().SetParent(&node->transform(), true);
    go->transform().SetPosition(tilemap->CellToWorld({x, y, 0}));
    node->AddCreateMonsterNode(go);
}
