#pragma once
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace Common {

// Transform operations that keep world scale.
class TransformExtensions {
public:
    // Gives the transform a world scale; the zero vector means (1, 1, 1).
    static void SetGlobalScale(engine::Transform& transform, engine::Vec3 globalScale);
    // Moves the object under newParent keeping its world position, rotation and scale.
    static void SetToParentWithSameGlobalScale(engine::Transform& objectToMove, engine::Transform* newParent);
};

}  // namespace Common
