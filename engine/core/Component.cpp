/*
 * Switches components on and off, runs their routines and queues them for destruction. Hook and
 * routine work goes through the owning object or its scene, while this code keeps the flags that
 * make repeated calls harmless.
 */
#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

uint32_t Component::SlotOfType(const std::type_info& type) {
    // Never destroyed: components may be attached during static destruction.
    static auto* slots = new std::unordered_map<std::type_index, uint32_t>();
    // The size is read before the insertion, so the first type gets 1 and 0 stays free for "not
    // attached"; a known type keeps its number.
    auto [it, added] = slots->try_emplace(type, static_cast<uint32_t>(slots->size() + 1));
    (void)added;
    return it->second;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On a detached or inactive object just the flag changes.
    if (!object_ || !object_->activeInHierarchy()) return;
    if (enabled)
        object_->ActivateComponent(*this);
    else
        object_->DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return object_->scene().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    object_->scene().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0) object_->scene().routines().StopAll(*this);
}

void Component::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    c->object_->scene().QueueDestroy(*c);
}

}  // namespace engine
