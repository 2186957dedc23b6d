#pragma once
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
}

namespace engine::ui {

// Conversions between screen points and rectangles.
class RectTransformUtility {
public:
    // The screen point as a point of the rectangle's local space (where rect() lives), seen
    // through `camera` (null for a screen-space overlay canvas, whose world units are pixels).
    // False when the point cannot reach the rectangle's plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                                   const Camera* camera, Vec2& localPoint);
    // Whether the screen point falls inside the rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                             const Camera* camera);
    // A world point as a screen point (bottom-left origin).
    static Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& world);
};

}  // namespace engine::ui
