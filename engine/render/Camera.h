#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"

namespace engine {

ENGINE_ENUM(CameraRenderType, Base, Overlay)
ENGINE_ENUM(CameraClearFlags, SolidColor, Nothing)

// An orthographic view of the plane around its object's position, looking along +z (the
// camera's rotation is not applied).
// Coordinates: viewport points run (0, 0) bottom-left to (1, 1) top-right of the camera's
// target; screen points are pixels of the target with (0, 0) at the bottom-left, y up; the
// z of a converted point is its distance in front of the camera (world z - camera z).
// A Base camera clears and draws into its target (the screen, or `targetTexture`) and then
// draws the Overlay cameras of its `cameraStack` over it in depth order; an Overlay camera
// draws only through a stack. Base cameras draw in depth order, those with a render texture
// first.
class Camera : public Component {
public:
    // Half the view's height in world units.
    float orthographicSize = 5;
    float depth = 0;
    CameraRenderType renderType = CameraRenderType::Base;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.05f, 0.05f, 0.08f, 1};
    // Object layers drawn (bit per layer; in JSON a number or a list of layer names). An
    // Overlay camera over the world (the UI's) must name its own layers, or it draws the
    // world a second time at its own scale.
    LayerMask cullingMask = 0xFFFFFFFFu;
    // Whether the 2D light map is multiplied over this camera's picture (Base cameras only).
    bool lighting = true;
    // Where it draws; null is the screen.
    std::shared_ptr<RenderTexture> targetTexture;
    // Overlay cameras drawn over this one (a Base camera), sorted by depth when drawn.
    std::vector<Weak<Camera>> cameraStack;

    // Pixel size of the target (the render texture, else the screen).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
    // World size of the view.
    Vec2 viewSize() const { return {2 * orthographicSize * aspect(), 2 * orthographicSize}; }

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    // The first enabled camera tagged "MainCamera" in the current scene, else the first
    // enabled camera; nullptr when there is none.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Camera>& f);
};

}  // namespace engine
