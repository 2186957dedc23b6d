/*
 * Turns an outline in local units into a collider's shape. New points only mark the shape dirty; a
 * later BuildShapes shifts a copy of them by the offset, leaving the stored outline as it was, and
 * logs an error if the builder refuses it.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

void PolygonCollider2D::SetPoints(std::vector<Vec2> value) {
    points = std::move(value);
    MarkShapeDirty();
}

void PolygonCollider2D::BuildShapes(ShapeBuilder& out) const {
    std::vector<Vec2> moved = points;
    for (Vec2& p : moved) p += offset;
    if (!out.AddPolygon(moved))
        Log::Error(
            "PolygonCollider2D on \"{}\": the {} points do not outline a simple polygon; it has no "
            "shape",
            sceneObject().name(), points.size());
}

ENGINE_REGISTER_COMPONENT(PolygonCollider2D, "PolygonCollider2D");

void PolygonCollider2D::Reflect(Fields<PolygonCollider2D>& f) {
    f.Base<Collider>().Field("points", &PolygonCollider2D::points);
}

}  // namespace engine
