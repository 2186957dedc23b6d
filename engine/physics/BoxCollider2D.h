#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box centred on the offset, turning with its object.
class BoxCollider2D : public Collider {
public:
    // Width and height in local units (one cell by default).
    Vec2 size{0.16f, 0.16f};

    void SetSize(Vec2 value);
    void BuildShapes(ShapeBuilder& out) const override;

    static void Reflect(Fields<BoxCollider2D>& f);
};

}  // namespace engine
