/*
 * Converts points between world, viewport and screen space for an orthographic camera, and picks
 * the current scene's main one. The screen conversions go through the viewport ones, which read
 * the position and view size anew at each call. Enabling a camera adds it to its scene's
 * RenderSystem and disabling removes it; main() searches that system's list.
 */
#include "engine/render/Camera.h"

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera, "Camera");

// A texture counts as at least one pixel each way, because ScreenToWorldPoint and aspect() divide
// by these sizes.
int Camera::pixelWidth() const { return targetTexture ? std::max(1, targetTexture->width()) : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? std::max(1, targetTexture->height()) : Screen::height(); }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec3 c = transform().position();
    const Vec2 half = viewSize() * 0.5f;
    // Adding half the view puts its lower left corner at 0: with the camera at x 0 and half.x 10,
    // world x 5 gives 15 / 20 = 0.75. An orthographicSize of 0 would divide by zero.
    return {(world.x - c.x + half.x) / (2 * half.x), (world.y - c.y + half.y) / (2 * half.y), world.z - c.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    const Vec3 c = transform().position();
    const Vec2 size = viewSize();
    return {c.x + (viewport.x - 0.5f) * size.x, c.y + (viewport.y - 0.5f) * size.y, c.z + viewport.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

Camera* Camera::main() {
    Scene* scene = Scene::Current();
    RenderSystem* system = scene ? scene->FindSystem<RenderSystem>() : nullptr;
    if (!system) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : system->cameras()) {
        if (c->sceneObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::OnEnable() { sceneObject().scene().GetSystem<RenderSystem>().Add(*this); }
void Camera::OnDisable() {
    // Without a render system there is no list to leave.
    if (auto* s = sceneObject().scene().FindSystem<RenderSystem>()) s->Remove(*this);
}

// targetTexture is not among these fields, so it has to be set from code.
void Camera::Reflect(Fields<Camera>& f) {
    f.Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("renderType", &Camera::renderType)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("lighting", &Camera::lighting)
        .Field("cameraStack", &Camera::cameraStack);
}

}  // namespace engine
