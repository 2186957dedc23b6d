#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A circle centred on the offset; the radius scales with the larger axis of the object's scale.
class CircleCollider2D : public Collider {
public:
    float radius = 0.08f;

    void SetRadius(float value);
    void BuildShapes(ShapeBuilder& out) const override;

    static void Reflect(Fields<CircleCollider2D>& f);
};

}  // namespace engine
