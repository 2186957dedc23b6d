/*
 * On each update, finds the colliders within detectionRadius and logs whether the tile-map cell at
 * each one's position holds a tile. Without a tilemap it does nothing.
 */
#include "map/TilemapCollisionDetector.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"

ENGINE_REGISTER_COMPONENT(TilemapCollisionDetector, "TilemapCollisionDetector");

void TilemapCollisionDetector::OnUpdate() {
    if (!tilemap) return;
    const engine::Vec3 p = transform().position();
    for (engine::Collider* c : engine::Physics2D::OverlapCircleAll({p.x, p.y}, detectionRadius, detectionLayer)) {
        // The cell comes from the collider's transform position, not its shape, so a wide collider
        // is judged by that one point.
        const engine::Vec3i cell = tilemap->WorldToCell(c->transform().position());
        if (tilemap->HasTile(cell))
            engine::Log::Info("瓦片存在于位置：({}, {}, {}) 碰撞体名称：{}", cell.x, cell.y, cell.z, c->sceneObject().name());
        else
            engine::Log::Info("该位置没有瓦片 碰撞体名称：{}", c->sceneObject().name());
    }
}
