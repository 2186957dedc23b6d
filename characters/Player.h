#pragma once
#include <any>
#include <climits>
#include <memory>
#include <string>

#include "characters/CharacterAttributes.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

class IDHolder;

// The player character as the flow controller and the map see it: its own attribute copy,
// its health, the area it stands in. Init, the Health setter and UpdateNodePos are virtual so
// that the full character (movement, equipment, experience) replaces them.
class Player : public engine::Component {
public:
    // Takes a copy of a random attribute asset unless it already has a record, and a fresh
    // identifier on its IDHolder.
    virtual void Init();
    // The current health.
    float Health() const { return characterAttributes ? characterAttributes->Health : 0; }
    // Sets health clamped to [0, MaxHealth] and raises "HP" with the new Bar.
    virtual void SetHealth(float value);
    // Tracks the area and tile the player stands on; a new tile rebuilds the flow field.
    virtual void UpdateNodePos();
    // The player's identifier (its IDHolder's), -1 before Init.
    int ID() const;
    // The first steps of the frame: nothing while stopped, then the area and tile tracking.
    void OnUpdate() override;
    void on_stop_event_handler(const std::string& name, const std::any& udata);

    static void Reflect(engine::Fields<Player>& f);

    std::shared_ptr<CharacterAttributes> characterAttributes;
    IDHolder* iDHolder = nullptr;
    engine::Vec2i nodePos{0, 0};
    // No tile yet: the first UpdateNodePos of a run always finds the area and builds the flow field.
    engine::Vec3i LastCell{INT_MIN, INT_MIN, 0};
    bool stop = false;
    bool stopEventInit = false;
};
