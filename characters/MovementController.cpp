/*
 * Turns a direction into motion at moveSpeed, either by shifting the transform on each call or by
 * setting a body's velocity when the direction changes. Both per-frame entry points reduce the
 * input to a unit vector and leave it in moveDirection for other code to read. The velocity path
 * also needs the body that Init looks up.
 */
#include "characters/MovementController.h"

#include <glm/geometric.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"

ENGINE_REGISTER_COMPONENT(MovementController, "MovementController");

namespace {
constexpr float kUnitEpsilon = 0.00001f;
constexpr float kSameEpsilon = 1e-10f;

engine::Vec2 UnitOf(engine::Vec2 direction) {
    const float len = glm::length(direction);
    // (3, 4) has length 5 and becomes (0.6, 0.8); a length at or below the threshold gives (0, 0)
    // instead of a division by almost nothing.
    return len > kUnitEpsilon ? direction / len : engine::Vec2(0, 0);
}

float DistanceSquared(engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 d = a - b;
    return glm::dot(d, d);
}
}  // namespace

void MovementController::Reflect(engine::Fields<MovementController>& f) {
    f.Field("moveSpeed", &MovementController::moveSpeed);
}

void MovementController::Init() {
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
}

void MovementController::CharacterMoveOntransform(engine::Vec2 direction) {
    if (direction.x == 0 && direction.y == 0) {
        moveDirection = {0, 0};
        return;
    }
    const engine::Vec2 d = UnitOf(direction);
    moveDirection = d;
    MoveCharacterOntransform(d);
}

void MovementController::MoveCharacterOntransform(engine::Vec2 direction) {
    // Scaling by frame time keeps the speed independent of the frame rate: speed 5 and a 0.02 s
    // frame give a step of 0.1.
    const float step = moveSpeed * engine::Time::deltaTime();
    transform().Translate({direction.x * step, direction.y * step, 0});
}

void MovementController::CharacterMoveOnRigidbody(engine::Vec2 direction) {
    if (direction.x == 0 && direction.y == 0) {
        // The stop is written once, on the call where movement ends; later idle calls leave the
        // body's velocity to the physics.
        if (DistanceSquared(lastMoveDirection, {0, 0}) >= kSameEpsilon)
            MoveCharacterOnRigidbody({0, 0});
        moveDirection = {0, 0};
    } else {
        const engine::Vec2 d = UnitOf(direction);
        moveDirection = d;
        // Rewrite the velocity only on a change, so collisions keep their effect meanwhile.
        if (DistanceSquared(lastMoveDirection, direction) >= kSameEpsilon)
            MoveCharacterOnRigidbody(d);
    }
    // Stored last, because the comparisons above need the direction of the previous call.
    lastMoveDirection = moveDirection;
}

void MovementController::MoveCharacterOnRigidbody(engine::Vec2 direction) {
    if (rb) rb->SetLinearVelocity(direction * moveSpeed);
}
