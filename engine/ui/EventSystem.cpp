/*
 * Turns the pointer events of one frame into calls on handler components. OnInput refreshes the
 * layout if needed, looks up the state kept for the event's pointer and passes it to Down, Move or
 * Up. Down raycasts and picks the targets of press, click and drag; Move and Up deliver to those
 * stored targets, whatever lies under the pointer by then. Targets are weak references, and Send
 * does nothing for an empty one. The hit list is a shared buffer that a raycast refills.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"

namespace engine::ui {

EventSystem::EventSystem(Scene& scene)
    : scene_(scene), input_(scene.GetSystem<Input>()), ui_(scene.GetSystem<UISystem>()) {}

void EventSystem::OnInput() {
    const auto& events = input_.pointerEvents();
    // Before any raycast, so that none sees graphics destroyed at the end of the last frame;
    // without pointer events the last drawing's layout holds unless the UI itself changed.
    if (!events.empty() || ui_.layoutStale()) ui_.Rebuild();
    using T = InputEvent::Type;
    for (const InputEvent& e : events) {
        PointerState& p = StateOf(e.pointerId);
        switch (e.type) {
            case T::PointerDown:
                Down(p, e.position);
                break;
            case T::PointerMove:
                Move(p, e.position);
                break;
            case T::PointerUp:
                Up(p, e.position, false);
                break;
            case T::PointerCancel:
                Up(p, e.position, true);
                break;
            default:
                break;
        }
    }
}

EventSystem::PointerState& EventSystem::StateOf(int id) {
    for (PointerState& p : pointers_)
        if (p.id == id) return p;
    // Growing the vector may move its elements, so a reference from an earlier call holds only
    // until a new pointer id arrives.
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

SceneObject* EventSystem::RaycastTop(Vec2 screenPoint, const Camera** camera) {
    ui_.Raycast(screenPoint, hits_);
    // The front hit is the topmost one. With no hit the camera is set to null too, so the caller's
    // old value does not survive.
    if (camera) *camera = hits_.empty() ? nullptr : hits_.front().canvas->eventCamera();
    return hits_.empty() ? nullptr : &hits_.front().graphic->sceneObject();
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    const Pointer* p = input_.FindPointer(pointerId);
    if (!p) return false;
    ui_.Rebuild();
    return RaycastTop(p->position) != nullptr;
}

template <class H, class F>
void EventSystem::Send(const Weak<SceneObject>& target, const char* what, F&& call,
                       bool evenInactive) {
    SceneObject* o = target.get();
    if (!o) return;
    // By index: a handler may add components to its own object.
    for (size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        auto* h = dynamic_cast<H*>(c);
        if (!h || (!evenInactive && !c->isActiveAndEnabled())) continue;
        Guard(what, [&] { call(*h); });
    }
}

void EventSystem::Down(PointerState& p, Vec2 at) {
    // A press still held (its release was lost) ends before the new one.
    if (p.pressed) Up(p, p.data.position, true);
    PointerEventData& d = p.data;
    // Wipes what the last press left, such as delta and the dragging flag. The id must be written
    // again afterwards because its default is the mouse.
    d = {};
    d.pointerId = p.id;
    d.position = d.pressPosition = at;
    SceneObject* hit = RaycastTop(at, &d.pressEventCamera);
    d.pointerEnter = hit;
    SceneObject* down = FindHandler<IPointerDownHandler>(hit);
    SceneObject* click = FindHandler<IPointerClickHandler>(hit);
    // An object that handles only clicks still takes the press, so it gets the pointer up, and a
    // drag starting on another object can take its click away.
    p.press = down ? down : click;
    p.click = click;
    p.drag = FindHandler<IDragHandler>(hit);
    p.pressed = true;
    d.pointerPress = p.press.get();
    d.pointerDrag = p.drag.get();
    d.eligibleForClick = true;
    Send<IPointerDownHandler>(p.press, "pointer down",
                              [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void EventSystem::Move(PointerState& p, Vec2 at) {
    PointerEventData& d = p.data;
    // Position and delta are updated before the pressed test, so the delta of a later event spans
    // only the step since this one.
    d.delta = at - d.position;
    d.position = at;
    if (!p.pressed || !p.drag) return;
    // Measured from the press, so slow movement adds up: with a threshold of 10, a press at (100,
    // 100) becomes a drag at (106, 108). That same move sends both begin drag and drag.
    if (!d.dragging && glm::length(at - d.pressPosition) >= dragThreshold) {
        d.dragging = true;
        // Dragging away from a press on another object lets go of that press.
        if (p.press.get() && p.press.get() != p.drag.get()) {
            Send<IPointerUpHandler>(p.press, "pointer up",
                                    [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            p.press.reset();
            d.pointerPress = nullptr;
            d.eligibleForClick = false;
        }
        Send<IBeginDragHandler>(p.drag, "begin drag",
                                [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    }
    if (d.dragging) Send<IDragHandler>(p.drag, "drag", [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Up(PointerState& p, Vec2 at, bool cancelled) {
    if (!p.pressed) return;
    PointerEventData& d = p.data;
    d.delta = at - d.position;
    d.position = at;
    SceneObject* hit = RaycastTop(at);
    d.pointerEnter = hit;
    Send<IPointerUpHandler>(p.press, "pointer up", [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    // The handlers are compared, not the graphics hit, so pressing one child of a button and
    // releasing over another still clicks. The null test keeps two missing handlers from counting
    // as a match.
    const bool sameClick = p.click.get() && FindHandler<IPointerClickHandler>(hit) == p.click.get();
    if (!cancelled && d.eligibleForClick && sameClick)
        Send<IPointerClickHandler>(p.click, "click",
                                   [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        Send<IEndDragHandler>(
            p.drag, "end drag", [&](IEndDragHandler& h) { h.OnEndDrag(d); }, true);
    // Cleared only after the last handler has run, so up, click and end drag still see the targets
    // and flags of the press.
    p.pressed = false;
    p.press.reset();
    p.click.reset();
    p.drag.reset();
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = d.pointerDrag = nullptr;
}

}  // namespace engine::ui
