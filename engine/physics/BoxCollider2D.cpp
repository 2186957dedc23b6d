/*
 * Describes a box collider as one polygon; SetSize also marks the shape dirty, which a direct
 * write to size does not do.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/core/Reflection.h"

namespace engine {

void BoxCollider2D::SetSize(Vec2 value) {
    size = value;
    MarkShapeDirty();
}

void BoxCollider2D::BuildShapes(ShapeBuilder& out) const {
    out.AddBox(offset, size);
}

ENGINE_REGISTER_COMPONENT(BoxCollider2D, "BoxCollider2D");

void BoxCollider2D::Reflect(Fields<BoxCollider2D>& f) {
    f.Base<Collider>().Field("size", &BoxCollider2D::size);
}

}  // namespace engine
