#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {

ENGINE_ENUM(Light2DType, Point, Global)

// A 2D light. While any light is enabled in the scene, Base cameras with `lighting` multiply a
// light map over their picture: the map starts as the sum of the Global lights (colour times
// intensity; black without one) and each Point light adds its colour times intensity, falling
// off smoothly from its centre to zero at `size` world units. Outside every light the world
// is as dark as the Global lights leave it.
class Light2D : public Component {
public:
    // The fields the render system reads of every light each frame share one cache line.
    alignas(64) Light2DType lightType = Light2DType::Point;
    // Radius in world units (Point lights).
    float size = 1;
    Color color = Color::White();
    float intensity = 1;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Light2D>& f);

private:
    friend class RenderSystem;
    // Place in the render system's list while registered.
    uint32_t renderSlot_ = 0xFFFFFFFFu;
};

}  // namespace engine
