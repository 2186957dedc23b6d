#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Transform;
class Camera;
}  // namespace engine

// The on-screen stick of the HUD: the knob follows a drag up to max_R and the stick publishes
// the unit direction from its centre. Without a drag the arrows/WASD keys and a game pad's
// left stick give the direction, so the game also plays on a desktop and with a pad.
class Joystick : public engine::Component,
                 public engine::ui::IBeginDragHandler,
                 public engine::ui::IDragHandler,
                 public engine::ui::IEndDragHandler {
public:
    // The drag at the current pointer (the first touch on a phone).
    void on_stick_drag();
    // The drag at a screen point (bottom-left origin, pixels) seen through `camera` (the
    // canvas's event camera; null for an overlay canvas).
    void on_stick_drag(engine::Vec2 screenPoint, const engine::Camera* camera);
    void on_stick_end_drag();
    // A drag offset in the base's local units: the knob and the direction follow it.
    void DragLocal(engine::Vec2 v);

    // The UI event system's drag events, bound to the two operations above.
    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
    void OnEndDrag(engine::ui::PointerEventData& e) override;

    // Centres the knob and clears the direction.
    void OnStart() override;
    // Reads the keys and the pad while no drag is under way.
    void OnUpdate() override;

    engine::Vec2 dir() const { return touch_dir; }
    engine::Vec2 direction() const { return GetDirection(touch_dir); }
    engine::Vec2 eight_direction() const { return Get8Direction(touch_dir); }
    bool dragging() const { return dragging_; }

    // Unit vector, or (0, 0) for a (near) zero one.
    static engine::Vec2 GetDirection(engine::Vec2 direction);
    // One of eight facings, diagonals (+-1, +-1); (0, 0) for no direction.
    static engine::Vec2 Get8Direction(engine::Vec2 direction);

    static void Reflect(engine::Fields<Joystick>& f);

    engine::Component* cs = nullptr;
    engine::Transform* stick = nullptr;
    float max_R = 80;
    engine::Vec2 touch_dir{0, 0};
    // A pad stick inside this radius counts as released.
    float padDeadZone = 0.2f;

private:
    bool dragging_ = false;
    // The keyboard or pad set the direction last frame (so releasing them clears it once).
    bool deviceHeld_ = false;
};
