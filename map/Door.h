#pragma once
#include "map/InteractiveBase.h"

// What a door asks of the run when the player uses it; the flow controller provides it.
class IFloorTransition {
public:
    virtual ~IFloorTransition() = default;
    virtual void ToNextDoor() = 0;
};

// The door of a floor's door room: using it takes the player to the next floor.
class Door : public InteractiveBase {
public:
    // Asks the run for the next floor; without one it logs an error and does nothing.
    void OnInteractive() override;
    // Who takes the player to the next floor (the flow controller registers itself).
    static void SetFloorTransition(IFloorTransition* transition);
};
