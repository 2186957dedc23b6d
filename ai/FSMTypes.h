#pragma once
#include "engine/core/Reflection.h"

namespace AI::SFM {

// Every state a machine may name; only TestFindPlayer, TestAttackPlayer and
// TestAttackPlayerBollet have state classes. A transition to Default enters the machine's
// default state.
ENGINE_ENUM(FSMStateID, Default, Test, Idle, Pursuit, Attacking, Patrolling, TestFindPlayer, Faleng,
            TestAttackPlayer, TestAttackPlayerBollet)

// Every transition condition a machine may name; only WithOutAttackDistance, InAttackDistance
// and CanShootBollet have trigger classes.
ENGINE_ENUM(FSMTriggerID, NoHealth, SawTarget, ReachTarget, LoseTarget, WithOutAttackDistance,
            KilledTarget, CompletePatrol, InAttackDistance, CanShootBollet, Random)

// Declared for patrolling, which no state implements.
ENGINE_ENUM(PatrolMode, Once, Loop, PingPong)

}  // namespace AI::SFM
