#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

// Makes the main camera follow a target. Init is virtual so that the smooth follow of the
// full camera rig replaces it.
class CameraManager : public engine::Component {
public:
    // camera = the camera on this object; remembers the target and its offset.
    virtual void Init(engine::Transform* tar, bool flow);
    // Keeps the target's offset while following.
    void OnLateUpdate() override;

    static void Reflect(engine::Fields<CameraManager>&) {}

    engine::Camera* camera = nullptr;
    float saveOrthographicSize = 0;
    engine::Transform* target = nullptr;
    bool Flowthetarget = false;
    engine::Vec3 offset{0, 0, 0};
};
