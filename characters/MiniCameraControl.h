#pragma once
#include <memory>

#include "core/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RawImage.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine
namespace engine::ui {
class RawImage;
}

// A second camera filming a target (the current floor's door); while the target is off the
// main camera's view its picture shows at the top-left and an arrow around the main character
// points toward it.
class MiniCameraControl : public Common::MonoSingleton<MiniCameraControl> {
public:
    // Makes the render texture, sets the depths and hides the mini camera.
    void OnStart() override;
    void OnUpdate() override;
    // The top-left of the view in world units, less half the display; (0,0,0) for a camera
    // that is not orthographic.
    engine::Vec3 GetTopLeftWorldPosition(const engine::Camera& cam) const;
    // True when a viewport point lies outside [0, 1] x [0, 1].
    static bool IsOffScreen(engine::Vec3 viewport);
    // The target when set, else the current floor's door.
    engine::Transform* CurrentTarget() const;

    static void Reflect(engine::Fields<MiniCameraControl>& f);

    engine::Camera* mainCamera = nullptr;
    engine::Camera* miniCamera = nullptr;
    engine::Transform* mainCharacter = nullptr;
    engine::Transform* targetCharacter = nullptr;
    engine::ui::RawImage* miniCameraDisplay = nullptr;
    engine::Transform* Arrow = nullptr;
    int textureWidth = 512;
    int textureHeight = 512;
    float screenEdgeOffset = 50;
    std::shared_ptr<engine::RenderTexture> miniCameraRenderTexture;
};
