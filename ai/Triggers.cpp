/*
 * Compares the enemy's distance to the player with its attack ranges to decide when to change
 * state. Evaluation has side effects: the wait count, the finished flag and the shooting cooldown
 * live on the enemy and change inside HandleTrigger. How often a trigger is evaluated therefore
 * matters.
 */
#include "ai/Triggers.h"

#include <glm/geometric.hpp>

#include "ai/FSMBase.h"
#include "ai/PlayerOffset.h"
#include "characters/TestEnemy.h"
#include "engine/core/Time.h"

namespace AI::SFM {

namespace {

// The enemy-player distance in the plane; false without a host, attributes or player.
bool DistanceToPlayer(const FSMBase& fsm, float& distance) {
    engine::Vec2 offset;
    if (!fsm.host || !fsm.host->characterAttributes || !OffsetToPlayer(*fsm.host, offset))
        return false;
    distance = glm::length(offset);
    return true;
}

}  // namespace

bool InAttackDistanceTrigger::HandleTrigger(FSMBase& fsm) {
    if (!fsm.host || !fsm.host->finsh) return false;
    float distance = 0;
    // This call must come first: its success proves characterAttributes is not null.
    return DistanceToPlayer(fsm, distance) &&
           fsm.host->characterAttributes->attackDistance >= distance;
}

bool WithOutAttackDistanceTrigger::HandleTrigger(FSMBase& fsm) {
    TestEnemy* enemy = fsm.host;
    if (!enemy) return false;
    if (enemy->finsh) {
        float distance = 0;
        return DistanceToPlayer(fsm, distance) &&
               enemy->characterAttributes->attackDistance < distance;
    }
    // Counts 1 to 29 return false; at 30 finsh is forced on and the count restarts.
    if (++enemy->finshcount < kWatchdogTicks) return false;
    enemy->finsh = true;
    enemy->finshcount = 0;
    return true;
}

bool CanShootBolletTrigger::HandleTrigger(FSMBase& fsm) {
    TestEnemy* enemy = fsm.host;
    if (!enemy || !enemy->characterAttributes) return false;
    CharacterAttributes& a = *enemy->characterAttributes;
    // Runs before the finsh test, so the cooldown also falls during an attack.
    a.ShootAttackLeftCD -= engine::Time::deltaTime();
    if (!enemy->finsh) return false;
    float distance = 0;
    if (!DistanceToPlayer(fsm, distance) || a.maxAttackDistance < distance ||
        a.ShootAttackLeftCD > 0)
        return false;
    a.ShootAttackLeftCD = a.ShootAttackCD;
    return true;
}

}  // namespace AI::SFM
