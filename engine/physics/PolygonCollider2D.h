#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// A simple polygon (convex or not) given by its outline in local units; concave outlines are
// split into convex pieces. A self-crossing or degenerate outline gives no shape and an error.
class PolygonCollider2D : public Collider {
public:
    std::vector<Vec2> points{{-0.08f, -0.08f}, {0.08f, -0.08f}, {0.08f, 0.08f}, {-0.08f, 0.08f}};

    void SetPoints(std::vector<Vec2> value);
    void BuildShapes(ShapeBuilder& out) const override;

    static void Reflect(Fields<PolygonCollider2D>& f);
};

}  // namespace engine
