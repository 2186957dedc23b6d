#include "map/MapDemo.h"

#include "core/ObjectPool.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/NodeBase.h"

// Walling the painted floor in and scattering the spawn points over it.

namespace {

constexpr int kWallReach = 22;

}  // namespace

void MapDemo::BuildWalls(const FloorDictionary& floor) {
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        const engine::Vec2i c = CenterCell(area.x, area.y);
        for (int i = -kWallReach; i <= kWallReach; ++i) {
            for (int j = -kWallReach; j <= kWallReach; ++j) {
                const engine::Vec3i cell{c.x + i, c.y + j, 0};
                if (!tilemap->HasTile(cell)) WallMap->SetTile(cell, Water01);
            }
        }
    }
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
