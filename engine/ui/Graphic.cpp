#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine::ui {

Vec2 UIDrawContext::ToTarget(const Vec3& world) const {
    const Vec2 s = camera_ ? Vec2(camera_->WorldToScreenPoint(world)) : Vec2(world.x, world.y);
    return {s.x, targetHeight_ - s.y};
}

float UIDrawContext::PixelScale(const RectTransform& rt) const {
    const Transform& t = rt.transform();
    // The images of (0, 0) and (0, 1): the columns the matrix would sum for them.
    const glm::mat4& m = t.localToWorldMatrix();
    const Vec2 a = ToTarget(Vec3(m[3]));
    const Vec2 b = ToTarget(Vec3(m[1] + m[3]));
    return glm::length(b - a);
}

void UIDrawContext::AddQuad(const RectTransform& rt, const Rect& local, TextureId texture,
                            const RectI& source, Color tint) {
    if (local.width <= 0 || local.height <= 0 || tint.a <= 0) return;
    // The world matrix once for the four corners (what TransformPoint computes for each).
    const glm::mat4& m = rt.transform().localToWorldMatrix();
    auto corner = [&](float x, float y) { return ToTarget(Vec3(m * glm::vec4(x, y, 0, 1.0f))); };
    const Vec2 bl = corner(local.x, local.y);
    const Vec2 br = corner(local.x + local.width, local.y);
    const Vec2 tl = corner(local.x, local.y + local.height);
    const Vec2 tr = corner(local.x + local.width, local.y + local.height);
    const float w = glm::length(br - bl), h = glm::length(tl - bl);
    const Vec2 centre = (bl + tr) * 0.5f;
    Quad q;
    q.texture = texture;
    q.source = source;
    q.dest = {centre.x - w / 2, centre.y - h / 2, w, h};
    q.tint = tint;
    q.pivot = {w / 2, h / 2};
    // Target pixels run y down, so the angle of the bottom edge is already clockwise.
    const Vec2 edge = br - bl;
    // An upright quad (nearly every one) is at 0 degrees without the arc tangent.
    const float degrees =
        edge.y == 0 && edge.x > 0 ? 0.0f : std::atan2(edge.y, edge.x) * 57.2957795f;
    q.rotation = std::fabs(degrees) < 1e-3f ? 0.0f : degrees;
    quads_.push_back(q);
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

bool Graphic::HitTest(Vec2) const {
    return true;
}

Color Graphic::DrawColor(const UIDrawContext& ctx) const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b,
            color.a * tint.a * ctx.groupAlpha};
}

void Graphic::Reflect(Fields<Graphic>& f) {
    f.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine::ui
