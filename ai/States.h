#pragma once
#include "ai/FSMState.h"
#include "engine/core/Math.h"

class TestEnemy;
class ICharacter;

namespace AI::SFM {

// The chase: straight at the player while the line of sight is clear, else along the floor's
// flow field; an enemy where the field does not reach is moved to a spawn point near the
// player that the camera does not show.
class TestFindPlayerState : public FSMState {
public:
    void Init() override { stateID_ = FSMStateID::TestFindPlayer; }
    void EnterState(FSMBase& fsm) override;
    void ActionState(FSMBase& fsm) override;

    // Walks towards `position` (the direction is left unnormalised) and faces that way.
    static void MoveStraightTowardsPlayer(TestEnemy& enemy, engine::Vec2 position);
    // Walks towards the world corner of the next flow-field cell. Without a spawn point for
    // a relocation, or without a field cell after it, the enemy stands still this tick.
    static void StartPathfinding(TestEnemy& enemy, ICharacter& player);
};

// Melee: skill 1, again whenever the last attack finished.
class TestAttackPlayerState : public FSMState {
public:
    void Init() override { stateID_ = FSMStateID::TestAttackPlayer; }
    void EnterState(FSMBase& fsm) override;
    void ActionState(FSMBase& fsm) override;
};

// Shooting: skill 2 along the aim taken on entry, again whenever the last shot finished.
class TestAttackPlayerBolletState : public FSMState {
public:
    void Init() override { stateID_ = FSMStateID::TestAttackPlayerBollet; }
    void EnterState(FSMBase& fsm) override;
    void ActionState(FSMBase& fsm) override;
};

}  // namespace AI::SFM
