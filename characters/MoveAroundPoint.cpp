/*
 * Places its own transform on a circle round its parent's origin and turns it to match an aim
 * direction. Init resolves the references and sets the first aim; after that UpdatePointPos works
 * through GetAngle, which remembers the last usable direction and angle for other code to read.
 */
#include "characters/MoveAroundPoint.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(MoveAroundPoint, "MoveAroundPoint");

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 1 / kRadToDeg;
}  // namespace

void MoveAroundPoint::Reflect(engine::Fields<MoveAroundPoint>& f) {
    f.Field("centerPoint", &MoveAroundPoint::centerPoint)
        .Field("radius", &MoveAroundPoint::radius)
        .Field("firePos", &MoveAroundPoint::firePos);
}

bool MoveAroundPoint::Init() {
    if (!centerPoint) centerPoint = transform().parent();
    if (!firePos && !transform().children().empty())
        firePos = transform().children().front()->Find("firePos");
    if (!firePos) {
        engine::Log::Error(
            "MoveAroundPoint: the aim pivot \"{}\" has no \"firePos\" under its first child",
            sceneObject().name());
        return false;
    }
    // Direction (0, -1) gives -90 degrees, so lastAngle and lastForword hold usable values before
    // any input arrives.
    UpdatePointPos({0, -1});
    return true;
}

float MoveAroundPoint::GetAngle(engine::Vec2 forward) {
    // Compares the squared length, so near-zero input keeps the stored direction and angle instead
    // of snapping to 0 degrees.
    if (glm::dot(forward, forward) < 1e-10f) return lastAngle;
    lastForword = forward;
    // Halves go to the even neighbour (the default rounding mode of nearbyint).
    lastAngle = std::nearbyint(std::atan2(forward.y, forward.x) * kRadToDeg);
    return lastAngle;
}

void MoveAroundPoint::UpdatePointPos(engine::Vec2 direction) {
    if (glm::dot(direction, direction) < 1e-10f) return;
    const float a = GetAngle(direction);
    // The half turn makes the pivot's +x axis point back at the centre: aiming right gives a = 0,
    // position (radius, 0) and rotation 180.
    transform().SetLocalEulerAngles({0, 0, a + 180});
    transform().SetLocalPosition(
        {std::cos(a * kDegToRad) * radius, std::sin(a * kDegToRad) * radius, 0});
}
