#include "engine/core/Component.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!object_ || !object_->activeInHierarchy()) return;
    if (enabled)
        object_->ActivateComponent(*this);
    else
        object_->DeactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !destroyPending_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return object_->scene().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { object_->scene().routines().Stop(handle); }

void Component::StopAllRoutines() {
    if (routineCount_ > 0) object_->scene().routines().StopAll(*this);
}

void Component::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    c->object_->scene().QueueDestroy(*c);
}

}  // namespace engine
