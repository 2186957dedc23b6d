#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace Quorvel {

// Turns the engine's pointer events on its object into plain callbacks with that object. The
// engine reports down, up and click; enter, exit, select and update-select are kept for forms
// that set them but arrive from no device.
class EventTriggerListener : public engine::Component,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler,
                             public engine::ui::IPointerClickHandler {
public:
    using VoidDelegate = std::function<void(engine::SceneObject*)>;
    VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect;

    // The listener on `go`, added when missing; none without an object.
    static EventTriggerListener* Get(engine::SceneObject* go);

    void OnPointerDown(engine::ui::PointerEventData&) override { Call(onDown); }
    void OnPointerUp(engine::ui::PointerEventData&) override { Call(onUp); }
    void OnPointerClick(engine::ui::PointerEventData&) override { Call(onClick); }
    void OnPointerEnter() { Call(onEnter); }
    void OnPointerExit() { Call(onExit); }
    void OnSelect() { Call(onSelect); }
    void OnUpdateSelected() { Call(onUpdateSelect); }

    static void Reflect(engine::Fields<EventTriggerListener>&) {}

private:
    void Call(const VoidDelegate& d) {
        if (d) d(&sceneObject());
    }
};

}  // namespace Quorvel
