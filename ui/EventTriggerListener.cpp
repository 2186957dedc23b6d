/*
 * Gets a scene object's listener, adding one only when none exists, so repeated calls share the
 * same callbacks; a null object gives null.
 */
#include "ui/EventTriggerListener.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(Quorvel::EventTriggerListener, "EventTriggerListener");

namespace Quorvel {

EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
    if (!go) return nullptr;
    if (auto* listener = go->GetComponent<EventTriggerListener>()) return listener;
    return go->AddComponent<EventTriggerListener>();
}

}  // namespace Quorvel
