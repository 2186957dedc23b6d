#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;

// How a body moves: by velocity under collisions (Dynamic), by velocity through everything
// (Kinematic), or not at all (Static).
ENGINE_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)

// A body for the colliders on the same object. Dynamic and kinematic bodies move by their
// velocity during the physics step and write their position back to the transform; moving the
// transform moves the body too.
class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    // Keeps the body from turning under collisions.
    bool fixedRotation = false;
    float mass = 1;

    Vec2 linearVelocity() const;
    // Sets the velocity in units per second; kept until the next collision changes it.
    void SetLinearVelocity(Vec2 v);
    void SetBodyType(RigidbodyType2D type);
    void SetFixedRotation(bool value);
    // The body's position as of the last step (the transform's when not in the world).
    Vec2 position() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Rigidbody2D>& f);

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    PhysicsWorld* world_ = nullptr;
    void* record_ = nullptr;
    // Velocity kept while the body is not in a world.
    Vec2 velocity_{0, 0};
};

}  // namespace engine
