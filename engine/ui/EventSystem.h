#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"

namespace engine {
class Camera;
}

namespace engine::ui {

// What a pointer handler is told.
struct PointerEventData {
    int pointerId = kMousePointerId;
    // Screen pixels, bottom-left origin.
    Vec2 position{0, 0};
    // Movement since the previous event of this pointer.
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
    // The object under the pointer (the raycast's topmost graphic), none when over nothing.
    SceneObject* pointerEnter = nullptr;
    // The object that took the press, and the one that takes the drag.
    SceneObject* pointerPress = nullptr;
    SceneObject* pointerDrag = nullptr;
    // The camera of the canvas pressed on (null for an overlay); convert positions with it.
    const Camera* pressEventCamera = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
};

// Handler interfaces a component implements to receive pointer events. Each event goes to the
// first object, from the one under the pointer up through its parents, that has a handler.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Turns this frame's pointer events into UI events: down and up to the topmost raycast target
// under the pointer (bubbling to the first handler up the parents), a click when the press
// and the release find the same click handler, and a drag once the pointer moves further than
// `dragThreshold` pixels from the press; the drag keeps going to the object where it began
// wherever the pointer goes, and ends with the release. Each pointer (the mouse, every finger)
// is tracked on its own. A drag that began always gets its end, even when its object was
// deactivated meanwhile, so that a stick hidden mid-drag does not keep its direction. Every
// handler runs inside Guard.
class EventSystem : public SceneSystem {
public:
    explicit EventSystem(Scene& scene);
    // After input.
    int order() const override { return -50; }
    void OnInput() override;

    // Screen pixels a press must travel before it becomes a drag.
    float dragThreshold = 10;

    // The topmost raycast target under a screen point; none over nothing.
    SceneObject* RaycastTop(Vec2 screenPoint, const Camera** camera = nullptr);
    // The first object from `start` up through its parents with a component implementing H.
    template <class H>
    static SceneObject* FindHandler(SceneObject* start);
    // Whether a pointer is over a UI raycast target (the game ignores such touches).
    bool IsPointerOverUI(int pointerId);

private:
    struct PointerState {
        int id = kMousePointerId;
        bool pressed = false;
        Weak<SceneObject> press;
        Weak<SceneObject> click;
        Weak<SceneObject> drag;
        Weak<SceneObject> over;
        PointerEventData data;
    };
    PointerState& StateOf(int id);
    void Down(PointerState& p, Vec2 at);
    void Move(PointerState& p, Vec2 at);
    void Up(PointerState& p, Vec2 at, bool cancelled);
    // `evenInactive` also reaches handlers deactivated since the event began (the end of a drag).
    template <class H, class F>
    static void Send(const Weak<SceneObject>& target, const char* what, F&& call, bool evenInactive = false);

    Scene& scene_;
    Input& input_;
    UISystem& ui_;
    std::vector<PointerState> pointers_;
    std::vector<UISystem::Hit> hits_;
};

template <class H>
SceneObject* EventSystem::FindHandler(SceneObject* start) {
    for (SceneObject* o = start; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr) {
        for (const auto& c : o->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return o;
    }
    return nullptr;
}

}  // namespace engine::ui
