/*
 * Keeps one inside flag and raises the same event on entry and exit, so a listener must read the
 * flag to tell them apart.
 */
#include "map/InteractiveBase.h"

#include <any>

#include "core/GameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_COMPONENT(InteractiveBase, "InteractiveBase");

void InteractiveBase::OnTriggerBegin(engine::Collider&) {
    // Set before dispatching, so handlers see the new state.
    enter = true;
    Dispatch(GameEvents::InteractiveButtonActive, static_cast<InteractiveBase*>(this));
}

void InteractiveBase::OnInteractive() { engine::Log::Info("InteractiveBase OnClick"); }

void InteractiveBase::OnTriggerEnd(engine::Collider&) {
    enter = false;
    Dispatch(GameEvents::InteractiveButtonActive, static_cast<InteractiveBase*>(this));
}
