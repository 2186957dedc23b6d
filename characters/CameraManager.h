#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

// Makes the main camera follow its target smoothly, late in the frame.
class CameraManager : public engine::Component {
public:
    // camera = the camera on this object; remembers the target and its offset.
    void Init(engine::Transform* tar, bool flow);
    // Closes a frame-rate independent share (frame time * smoothing) of the gap to the
    // target's offset point; z never changes.
    void OnLateUpdate() override;

    static void Reflect(engine::Fields<CameraManager>& f);

    engine::Transform* target = nullptr;
    engine::Vec3 offset{0, 0, 0};
    bool Flowthetarget = false;
    engine::Camera* camera = nullptr;
    float saveOrthographicSize = 0;
    float smoothing = 6;
    float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    float Correct = 0;
};
