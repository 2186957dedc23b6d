/*
 * Describes a collider as one circle, and SetRadius marks it dirty after a change.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/core/Reflection.h"

#include <cmath>

namespace engine {

void CircleCollider2D::SetRadius(float value) {
    radius = value;
    MarkShapeDirty();
}

void CircleCollider2D::BuildShapes(ShapeBuilder& out) const {
    // The sign is dropped, so -0.08 builds the same circle as 0.08.
    out.AddCircle(offset, std::fabs(radius));
}

ENGINE_REGISTER_COMPONENT(CircleCollider2D, "CircleCollider2D");

void CircleCollider2D::Reflect(Fields<CircleCollider2D>& f) {
    f.Base<Collider>().Field("radius", &CircleCollider2D::radius);
}

}  // namespace engine
