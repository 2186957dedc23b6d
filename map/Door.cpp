/*
 * Forwards the use of a door to one process-wide transition pointer, which is borrowed: its owner
 * must outlive it or set null first.
 */
#include "map/Door.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_COMPONENT(Door, "Door");

namespace {
IFloorTransition* floorTransition = nullptr;
}  // namespace

void Door::SetFloorTransition(IFloorTransition* transition) {
    floorTransition = transition;
}

void Door::OnInteractive() {
    if (!floorTransition) {
        engine::Log::Error("Door: nothing takes the player to the next floor");
        return;
    }
    floorTransition->ToNextDoor();
}
