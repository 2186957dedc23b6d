/*
 * Resolves anchors, pivot and offsets into a local rectangle and a transform position, and maps
 * screen points into that rectangle's space. Layout stores the parent and own rectangles; the
 * corners, the size setter and the containment test read those stored values, so they reflect the
 * last pass. A screen point becomes a world ray, is met with the rectangle's plane, and is then
 * brought into local space.
 */
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine::ui {

ENGINE_REGISTER_COMPONENT(RectTransform, "RectTransform");

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    const Transform& t = transform();
    const Vec2 lo = rect_.min(), hi = rect_.max();
    out[0] = t.TransformPoint({lo.x, lo.y, 0});
    out[1] = t.TransformPoint({lo.x, hi.y, 0});
    out[2] = t.TransformPoint({hi.x, hi.y, 0});
    out[3] = t.TransformPoint({hi.x, lo.y, 0});
}

void RectTransform::SetSizeWithCurrentAnchors(Vec2 size) {
    // Inverts the size formula in Layout. With a parent 400 wide and anchors at 0.25 and 0.75 the
    // span is 200, so asking for 300 stores 100. The rectangle itself changes at the next Layout.
    sizeDelta = size - (anchorMax - anchorMin) * parentRect_.size();
}

void RectTransform::Layout(const Rect& parentRect) {
    Transform& t = transform();
    const Vec3 local = t.localPosition();
    // Code that moved the transform itself wins over the stored offset.
    if (hasWritten_) anchoredPosition += Vec2(local.x, local.y) - written_;
    parentRect_ = parentRect;
    const Vec2 lo = parentRect.min() + anchorMin * parentRect.size();
    const Vec2 hi = parentRect.min() + anchorMax * parentRect.size();
    const Vec2 size = hi - lo + sizeDelta;
    // Puts the pivot at the origin: size 100 by 40 with pivot (0.5, 0) starts at (-50, 0).
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Vec2 reference = lo + (hi - lo) * pivot;
    const Vec2 position = reference + anchoredPosition;
    // Remembered so that the next pass can tell an outside move from its own: written x 10 and
    // found x 25 adds 15 to the offset. The first pass has nothing to compare with and ignores the
    // transform's position.
    written_ = position;
    hasWritten_ = true;
    if (position.x != local.x || position.y != local.y) t.SetLocalPosition({position.x, position.y, local.z});
}

namespace {

// A screen point as a ray in world space.
void ScreenRay(const Camera* camera, Vec2 screen, Vec3& origin, Vec3& direction) {
    if (!camera) {
        origin = {screen.x, screen.y, 0};
        direction = {0, 0, 1};
        return;
    }
    origin = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    direction = camera->transform().forward() * -1.0f;
}

}  // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                              const Camera* camera, Vec2& localPoint) {
    Vec3 origin, direction;
    ScreenRay(camera, screenPoint, origin, direction);
    const Transform& t = rect.transform();
    const Vec3 normal = t.forward();
    const float facing = glm::dot(direction, normal);
    Vec3 hit = origin;
    // A rectangle turned edge-on to the view cannot be reached.
    if (std::fabs(facing) < 1e-6f) {
        // The ray runs parallel to the plane, so it only hits when its origin already lies in it.
        if (std::fabs(glm::dot(t.position() - origin, normal)) > 1e-6f) return false;
    } else {
        // Distance along the ray to the plane; it may be negative, so a plane behind the origin is
        // met too.
        hit = origin + direction * (glm::dot(t.position() - origin, normal) / facing);
    }
    const Vec3 local = t.InverseTransformPoint(hit);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                                        const Camera* camera) {
    Vec2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.rect().Contains(local);
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const Vec3& world) {
    if (!camera) return {world.x, world.y};
    const Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

void Rect::Reflect(Fields<Rect>& f) {
    f.Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height);
}

void RectTransform::Reflect(Fields<RectTransform>& f) {
    f.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine::ui
