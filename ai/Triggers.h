#pragma once
#include "ai/FSMTrigger.h"

namespace AI::SFM {

// Fires once the enemy's attack has finished and the player is within attackDistance (>=).
class InAttackDistanceTrigger : public FSMTrigger {
public:
    void Init() override { triggerID_ = FSMTriggerID::InAttackDistance; }
    bool HandleTrigger(FSMBase& fsm) override;
};

// Fires once the attack has finished and the player is beyond attackDistance; while an attack
// is still running, fires on every 30th waiting tick (counted over all the enemy's attacks),
// so an attack that never finishes cannot hold the enemy for ever.
class WithOutAttackDistanceTrigger : public FSMTrigger {
public:
    void Init() override { triggerID_ = FSMTriggerID::WithOutAttackDistance; }
    bool HandleTrigger(FSMBase& fsm) override;

    static constexpr int kWatchdogTicks = 30;
};

// Runs the shooting cooldown down by the frame time on every evaluation; fires when the
// attack has finished, the player is within maxAttackDistance and the cooldown is spent,
// restarting it.
class CanShootBolletTrigger : public FSMTrigger {
public:
    void Init() override { triggerID_ = FSMTriggerID::CanShootBollet; }
    bool HandleTrigger(FSMBase& fsm) override;
};

}  // namespace AI::SFM
