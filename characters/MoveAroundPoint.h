#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

// The aim pivot: keeps a fire point orbiting its character on the side it faces.
class MoveAroundPoint : public engine::Component {
public:
    // centerPoint = the parent, firePos = "firePos" under the first child, unless set; then
    // aims down. Returns false (with an error naming the object) when there is no fire point.
    bool Init();
    // Rotates the pivot to face `direction` and places it `radius` from the centre; a zero
    // direction changes nothing.
    void UpdatePointPos(engine::Vec2 direction);
    // The angle of `forward` in whole degrees (halves to even); the last one for (0, 0).
    float GetAngle(engine::Vec2 forward);

    static void Reflect(engine::Fields<MoveAroundPoint>& f);

    engine::Transform* centerPoint = nullptr;
    float radius = 0.1f;
    engine::Transform* firePos = nullptr;
    engine::Vec2 lastForword{0, 0};
    float lastAngle = 0;
};
