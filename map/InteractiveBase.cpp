#include "map/InteractiveBase.h"

#include <any>

#include "core/event_manager.h"
#include "engine/core/Log.h"

ENGINE_REGISTER_COMPONENT(InteractiveBase, "InteractiveBase");

void InteractiveBase::OnTriggerBegin(engine::Collider&) {
    enter = true;
    event_manager::Instance()->dispatch_event("InteractiveButtonActive", std::any(this));
}

void InteractiveBase::OnInteractive() { engine::Log::Info("InteractiveBase OnClick"); }

void InteractiveBase::OnTriggerEnd(engine::Collider&) {
    enter = false;
    event_manager::Instance()->dispatch_event("InteractiveButtonActive", std::any(this));
}
