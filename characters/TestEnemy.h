#pragma once
#include <memory>

#include "characters/CharacterAttributes.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"

class IDHolder;

// An enemy as the spawner and the registry see it: its own attribute copy and identifier.
// Init is virtual so that the full enemy (state machine, movement, attacks) replaces it.
class TestEnemy : public engine::Component {
public:
    // Keeps the given copy and takes a fresh identifier on its IDHolder (added when missing).
    virtual void Init(std::shared_ptr<CharacterAttributes> attributes);
    // The enemy's identifier (its IDHolder's), -1 before Init.
    int ID() const;

    static void Reflect(engine::Fields<TestEnemy>&) {}

    std::shared_ptr<CharacterAttributes> characterAttributes;
    IDHolder* iDHolder = nullptr;
};
