#include "characters/CameraManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

ENGINE_REGISTER_COMPONENT(CameraManager, "CameraManager");

void CameraManager::Init(engine::Transform* tar, bool flow) {
    camera = GetComponent<engine::Camera>();
    if (camera) saveOrthographicSize = camera->orthographicSize;
    target = tar;
    Flowthetarget = flow;
    offset = tar ? tar->position() - transform().position() : engine::Vec3(0, 0, 0);
}

void CameraManager::OnLateUpdate() {
    if (!Flowthetarget || !target || !target->sceneObject().IsAlive()) return;
    transform().SetPosition(target->position() - offset);
}
