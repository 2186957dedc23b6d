#pragma once
#include "map/InteractiveBase.h"

// The door of a floor's door room: using it takes the player to the next floor.
class Door : public InteractiveBase {
public:
    // Asks the game flow controller for the next floor.
    void OnInteractive() override;
};
