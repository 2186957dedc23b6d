/*
 * Sets world scale through the local scale, by dividing the wanted world scale by the parent's,
 * axis by axis.
 */
#include "core/TransformExtensions.h"

namespace Common {

void TransformExtensions::SetGlobalScale(engine::Transform& transform, engine::Vec3 globalScale) {
    if (engine::IsZero(globalScale)) globalScale = {1, 1, 1};
    // With a local scale of one, lossyScale gives the parents' share alone: under parents scaled
    // 2, a wanted 6 becomes a local 3.
    transform.SetLocalScale({1, 1, 1});
    const engine::Vec3 w = transform.lossyScale();
    transform.SetLocalScale({globalScale.x / w.x, globalScale.y / w.y, globalScale.z / w.z});
}

void TransformExtensions::SetToParentWithSameGlobalScale(engine::Transform& objectToMove,
                                                         engine::Transform* newParent) {
    // Read before the move, because lossyScale depends on the parent.
    const engine::Vec3 w = objectToMove.lossyScale();
    objectToMove.SetParent(newParent, true);
    const engine::Vec3 p = newParent ? newParent->lossyScale() : engine::Vec3(1, 1, 1);
    objectToMove.SetLocalScale({w.x / p.x, w.y / p.y, w.z / p.z});
}

}  // namespace Common
