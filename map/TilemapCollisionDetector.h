#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/tilemap/Tilemap.h"

// A diagnostic: logs, every frame, which colliders near its object stand on a tile of a tile map.
class TilemapCollisionDetector : public engine::Component {
public:
    engine::Tilemap* tilemap = nullptr;
    // Radius of the search around the object, in world units.
    float detectionRadius = 1;
    // Layers searched (a bit per layer).
    uint32_t detectionLayer = 0;

    void OnUpdate() override;

    static void Reflect(engine::Fields<TilemapCollisionDetector>& f) {
        f.Field("tilemap", &TilemapCollisionDetector::tilemap)
            .Field("detectionRadius", &TilemapCollisionDetector::detectionRadius)
            .Field("detectionLayer", &TilemapCollisionDetector::detectionLayer);
    }
};
