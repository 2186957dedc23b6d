/*
 * Keeps the camera at a fixed displacement from its target. Init measures that displacement once,
 * from wherever the two stand at that moment, and each late update then moves the camera part of
 * the way back to it. Until Init has run with flow set, the camera stays where it is.
 */
#include "characters/CameraManager.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

ENGINE_REGISTER_COMPONENT(CameraManager, "CameraManager");

void CameraManager::Reflect(engine::Fields<CameraManager>& f) {
    f.Field("smoothing", &CameraManager::smoothing)
        .Field("min_x", &CameraManager::min_x)
        .Field("max_x", &CameraManager::max_x)
        .Field("min_y", &CameraManager::min_y)
        .Field("max_y", &CameraManager::max_y)
        .Field("Correct", &CameraManager::Correct);
}

void CameraManager::Init(engine::Transform* tar, bool flow) {
    camera = GetComponent<engine::Camera>();
    if (camera) saveOrthographicSize = camera->orthographicSize;
    target = tar;
    Flowthetarget = flow;
    offset = tar ? tar->position() - transform().position() : engine::Vec3(0, 0, 0);
}

void CameraManager::OnLateUpdate() {
    if (!Flowthetarget || !target || !target->sceneObject().IsAlive()) return;
    const engine::Vec3 camera = transform().position();
    const engine::Vec3 gap = target->position() - camera;
    if (glm::dot(gap, gap) < 1e-10f) return;
    const engine::Vec3 goal{target->position().x - offset.x, target->position().y - offset.y,
                            camera.z};
    // With smoothing 6, a 0.02 s frame closes 12% of the gap. A frame longer than 1/6 s would give
    // a share above 1 and overshoot, hence the clamp.
    const float t = std::clamp(engine::Time::deltaTime() * smoothing, 0.0f, 1.0f);
    const engine::Vec3 start = transform().localPosition();
    transform().SetPosition(start + (goal - start) * t);
}
