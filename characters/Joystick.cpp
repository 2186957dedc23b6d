/*
 * Merges pointer drags, keys and a game pad into one direction. All of them end in DragLocal,
 * which sets touch_dir and moves the knob, and releasing any of them goes through
 * on_stick_end_drag. The dragging_ flag keeps the per-frame device reading from overwriting a
 * drag, and the getters derive their results from touch_dir on demand.
 */
#include "characters/Joystick.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

ENGINE_REGISTER_COMPONENT(Joystick, "Joystick");

namespace {
constexpr float kRadToDeg = 57.29578f;
}

void Joystick::Reflect(engine::Fields<Joystick>& f) {
    f.Field("stick", &Joystick::stick)
        .Field("max_R", &Joystick::max_R)
        .Field("padDeadZone", &Joystick::padDeadZone);
}

void Joystick::OnStart() {
    if (stick) stick->SetLocalPosition({0, 0, 0});
    touch_dir = {0, 0};
}

void Joystick::on_stick_drag() {
    // The camera the stick's canvas is seen through (the UI camera for the HUD).
    const auto* canvas = GetComponentInParent<engine::ui::Canvas>();
    on_stick_drag(sceneObject().scene().GetSystem<engine::Input>().primaryPointer().position,
                  canvas ? canvas->eventCamera() : nullptr);
}

void Joystick::on_stick_drag(engine::Vec2 screenPoint, const engine::Camera* camera) {
    const auto* rect = GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    engine::Vec2 v{0, 0};
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPoint,
                                                                              camera, v))
        return;
    // Set only after the point was converted, so a failed conversion does not shut out the keys
    // and the pad.
    dragging_ = true;
    DragLocal(v);
}

void Joystick::DragLocal(engine::Vec2 v) {
    const float c = glm::length(v);
    if (c <= 0) {
        touch_dir = {0, 0};
        return;
    }
    // The direction is always of unit length, however far the stick is pushed. With max_R 80, an
    // offset of (120, 160) has length 200: the direction becomes (0.6, 0.8) and the knob stops at
    // (48, 64).
    touch_dir = v / c;
    if (c >= max_R) v *= max_R / c;
    if (stick) stick->SetLocalPosition({v.x, v.y, 0});
}

void Joystick::on_stick_end_drag() {
    dragging_ = false;
    if (stick) stick->SetLocalPosition({0, 0, 0});
    touch_dir = {0, 0};
}

void Joystick::OnBeginDrag(engine::ui::PointerEventData& e) {
    on_stick_drag(e.position, e.pressEventCamera);
}

void Joystick::OnDrag(engine::ui::PointerEventData& e) {
    on_stick_drag(e.position, e.pressEventCamera);
}

void Joystick::OnEndDrag(engine::ui::PointerEventData&) {
    on_stick_end_drag();
}

void Joystick::OnUpdate() {
    // A touch or mouse drag wins while it lasts.
    if (dragging_) return;
    const engine::Input& input = sceneObject().scene().GetSystem<engine::Input>();
    engine::Vec2 d = input.direction();
    // Keys take precedence; the pad is read only when they give nothing. Its length is compared,
    // so a drift of (0.1, 0.1), about 0.14, stays below the default dead zone of 0.2.
    if (d.x == 0 && d.y == 0) {
        const engine::Vec2 pad = input.padStick();
        if (glm::length(pad) > padDeadZone) d = pad;
    }
    if (d.x == 0 && d.y == 0) {
        // Recentres only on the frame of release; later idle frames leave the stick untouched.
        if (deviceHeld_) on_stick_end_drag();
        deviceHeld_ = false;
        return;
    }
    deviceHeld_ = true;
    // Scaling to the knob's radius lets devices share the drag path: a pad pushed to 0.5 puts the
    // knob halfway out.
    DragLocal(d * max_R);
}

engine::Vec2 Joystick::GetDirection(engine::Vec2 direction) {
    if (glm::dot(direction, direction) < 1e-10f) return {0, 0};
    const float len = glm::length(direction);
    return len > 0.00001f ? direction / len : engine::Vec2(0, 0);
}

engine::Vec2 Joystick::Get8Direction(engine::Vec2 d) {
    // No direction at all has no facing; a stick pushed exactly right faces right.
    if (d.x == 0 && d.y == 0) return {0, 0};
    // atan2 gives -180 to 180 degrees, and negative angles are shifted to make the sectors run
    // upwards from 0. The input (1, -1) gives -45, then 315, and lands in the last sector.
    float a = std::atan2(d.y, d.x) * kRadToDeg;
    if (a < 0) a += 360;
    // Each sector is 45 degrees wide and centred on its facing, so the one for right straddles 0
    // and needs two tests joined by "or".
    if (a >= 337.5f || a < 22.5f) return {1, 0};
    if (a < 67.5f) return {1, 1};
    if (a < 112.5f) return {0, 1};
    if (a < 157.5f) return {-1, 1};
    if (a < 202.5f) return {-1, 0};
    if (a < 247.5f) return {-1, -1};
    if (a < 292.5f) return {0, -1};
    if (a < 337.5f) return {1, -1};
    // An undefined angle (NaN input).
    return {0, 0};
}
