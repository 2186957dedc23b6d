/*
 * Keeps a second camera centred on a target and shows its picture, together with a direction
 * arrow, while the target is outside the main camera's viewport. Start-up creates one render
 * texture that the second camera writes and the display reads. Each update then picks the target,
 * moves the second camera and switches camera, display and arrow by a single visibility test.
 * Without a target or a main camera all three are switched off.
 */
#include "characters/MiniCameraControl.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "map/ICharacter.h"

ENGINE_REGISTER_COMPONENT(MiniCameraControl, "MiniCameraControl");

namespace {
constexpr float kRadToDeg = 57.29578f;
}

void MiniCameraControl::Reflect(engine::Fields<MiniCameraControl>& f) {
    f.Field("mainCamera", &MiniCameraControl::mainCamera)
        .Field("miniCamera", &MiniCameraControl::miniCamera)
        .Field("mainCharacter", &MiniCameraControl::mainCharacter)
        .Field("targetCharacter", &MiniCameraControl::targetCharacter)
        .Field("miniCameraDisplay", &MiniCameraControl::miniCameraDisplay)
        .Field("Arrow", &MiniCameraControl::Arrow)
        .Field("textureWidth", &MiniCameraControl::textureWidth)
        .Field("textureHeight", &MiniCameraControl::textureHeight)
        .Field("screenEdgeOffset", &MiniCameraControl::screenEdgeOffset);
}

void MiniCameraControl::OnStart() {
    miniCameraRenderTexture = std::make_shared<engine::RenderTexture>(
        textureWidth, textureHeight, 16, "MiniCameraRenderTexture");
    if (miniCamera) {
        miniCamera->targetTexture = miniCameraRenderTexture;
        miniCamera->depth = 0;
        // Starts disabled; OnUpdate turns it on once the target is found to be off screen.
        miniCamera->SetEnabled(false);
    }
    if (mainCamera) mainCamera->depth = -1;
    if (miniCameraDisplay) miniCameraDisplay->renderTexture = miniCameraRenderTexture;
}

engine::Transform* MiniCameraControl::CurrentTarget() const {
    // An assigned target wins. Without one the pool is asked again on each call, so a change of
    // active door is picked up with no notification.
    if (targetCharacter) return targetCharacter;
    // The current floor's door is the one active door object.
    static const std::string key = "Door";
    engine::SceneObject* door = Common::ObjectPool::Instance()->FirstActiveOf(key);
    return door ? &door->transform() : nullptr;
}

bool MiniCameraControl::IsOffScreen(engine::Vec3 vp) {
    // The borders count as on screen: x = 1 gives false, x = 1.01 gives true. The z of the
    // viewport point plays no part.
    return vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1;
}

void MiniCameraControl::OnUpdate() {
    engine::Transform* target = CurrentTarget();
    if (!mainCamera || !target) {
        if (miniCamera) miniCamera->SetEnabled(false);
        if (miniCameraDisplay) miniCameraDisplay->sceneObject().SetActive(false);
        if (Arrow) Arrow->sceneObject().SetActive(false);
        return;
    }
    const engine::Vec3 at = target->position();
    // Only x and y follow the target; the camera keeps its own z, and with it its distance from
    // the scene plane.
    if (miniCamera)
        miniCamera->transform().SetPosition({at.x, at.y, miniCamera->transform().position().z});
    const bool off = IsOffScreen(mainCamera->WorldToViewportPoint(at));
    if (miniCamera) miniCamera->SetEnabled(off);
    if (miniCameraDisplay) miniCameraDisplay->sceneObject().SetActive(off);
    if (Arrow) Arrow->sceneObject().SetActive(off);
    if (!off) return;
    // A display on a canvas is anchored at the top-left by its rectangle; only one placed in
    // the world is moved to the view's top-left corner.
    if (miniCameraDisplay && !miniCameraDisplay->GetComponentInParent<engine::ui::Canvas>())
        miniCameraDisplay->transform().SetPosition(GetTopLeftWorldPosition(*mainCamera));
    if (!Arrow) return;
    engine::Transform* centre = mainCharacter;
    if (!centre) {
        if (auto* player = GlobalSetting::Instance()->PlayerCharacter())
            centre = &player->GetSceneObject().transform();
    }
    // The arrow's direction is measured from the assigned character, else the global player, else
    // the main camera's position, so it can still point when no player exists.
    const engine::Vec3 from = centre ? centre->position() : mainCamera->transform().position();
    engine::Vec2 d{at.x - from.x, at.y - from.y};
    const float len = glm::length(d);
    // Avoids dividing by zero when target and centre coincide: d becomes (0, 0), atan2 returns 0
    // and the arrow points along +x.
    d = len > 0.00001f ? d / len : engine::Vec2(0, 0);
    const float a = std::atan2(d.y, d.x) * kRadToDeg;
    Arrow->SetLocalEulerAngles({0, 0, a});
    // Puts the arrow on a circle of 100 local units at the same angle as its rotation; a target
    // straight above gives a = 90 and about (0, 100, 0).
    Arrow->SetLocalPosition({std::cos(a / kRadToDeg) * 100, std::sin(a / kRadToDeg) * 100, 0});
}

engine::Vec3 MiniCameraControl::GetTopLeftWorldPosition(const engine::Camera& cam) const {
    const float s = cam.orthographicSize;
    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    engine::Vec2 display{0, 0};
    if (miniCameraDisplay)
        if (auto* rect = miniCameraDisplay->GetComponent<engine::ui::RectTransform>())
            display = rect->rect().size();
    const engine::Vec3 c = cam.transform().position();
    // The view reaches s up and s * W / H sideways from its centre. With s = 5, a 1920 by 1080
    // screen, the camera at (0, 0) and a 2 by 2 display, x is -8.89 + 1 = -7.89 and y is 5 - 1 =
    // 4.
    return {c.x - (2 * s * W / H) * 0.5f + display.x * 0.5f, c.y + s - display.y * 0.5f, -1};
}
