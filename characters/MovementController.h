#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {
class Rigidbody2D;
}

// Moves its object either by translation (enemies, coins, bullets) or by the velocity of its
// 2D rigid body (the player).
class MovementController : public engine::Component {
public:
    // Finds the rigid body on the same object when not set.
    void Init();
    // Per-frame move by translation along the unit direction of `direction`.
    void CharacterMoveOntransform(engine::Vec2 direction);
    // Translates by direction * moveSpeed * frame time along the object's own axes.
    void MoveCharacterOntransform(engine::Vec2 direction);
    // Per-frame move by velocity; the velocity is rewritten only when the direction changes.
    void CharacterMoveOnRigidbody(engine::Vec2 direction);
    // Sets the body's velocity to direction * moveSpeed.
    void MoveCharacterOnRigidbody(engine::Vec2 direction);

    static void Reflect(engine::Fields<MovementController>& f);

    engine::Rigidbody2D* rb = nullptr;
    engine::Vec2 lastMoveDirection{0, 0};
    float moveSpeed = 5;
    engine::Vec2 moveDirection{0, 0};
};
