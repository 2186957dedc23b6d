/*
 * Passes a body's state to the physics world while it is in one and falls back on its own fields
 * and the transform otherwise. OnEnable adds the component to its scene's world, and from then on
 * world_ decides which of the two sources the accessors use.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Vec2 Rigidbody2D::linearVelocity() const {
    return world_ ? world_->VelocityOf(*this) : velocity_;
}

void Rigidbody2D::SetLinearVelocity(Vec2 v) {
    // Kept even when a world takes the value too, though linearVelocity() reads the world's while
    // there is one.
    velocity_ = v;
    if (world_) world_->SetVelocity(*this, v);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (bodyType == type) return;
    bodyType = type;
    if (world_) world_->BodySettingsChanged(*this);
}

void Rigidbody2D::SetFixedRotation(bool value) {
    if (fixedRotation == value) return;
    fixedRotation = value;
    if (world_) world_->BodySettingsChanged(*this);
}

Vec2 Rigidbody2D::position() const {
    if (world_) return world_->PositionOf(*this);
    const Vec3 p = transform().position();
    return {p.x, p.y};
}

void Rigidbody2D::OnEnable() {
    sceneObject().scene().GetSystem<PhysicsWorld>().Add(*this);
}

void Rigidbody2D::OnDisable() {
    // Null once the record is unbound, so a body already out of the world is not removed twice.
    if (world_) world_->Remove(*this);
}

ENGINE_REGISTER_COMPONENT(Rigidbody2D, "Rigidbody2D");

void Rigidbody2D::Reflect(Fields<Rigidbody2D>& f) {
    f.Field("bodyType", &Rigidbody2D::bodyType)
        .Field("fixedRotation", &Rigidbody2D::fixedRotation)
        .Field("mass", &Rigidbody2D::mass);
}

}  // namespace engine
