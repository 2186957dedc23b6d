#include "ai/FSMState.h"

#include "ai/FSMBase.h"
#include "ai/FSMTrigger.h"
#include "ai/StateFactory.h"

namespace AI::SFM {

void FSMState::AddMap(FSMTriggerID triggerID, FSMStateID stateID) {
    if (map.count(triggerID)) return;
    map.emplace(triggerID, stateID);
    ++linksVersion_;
    CreateTrigger(triggerID);
}

void FSMState::CreateTrigger(FSMTriggerID triggerID) {
    Triggers.push_back(StateFactory::CreateFSMTrigger(engine::EnumName(triggerID)));
    ++linksVersion_;
}

void FSMState::Reason(FSMBase& fsm) {
    for (FSMTrigger* trigger : Triggers) {
        const auto target = map.find(trigger->TriggerID());
        // Another machine's row may have given this shared state a way out that this machine
        // cannot follow; the trigger is then not this machine's and is not evaluated.
        if (target == map.end() || !fsm.HasState(target->second)) continue;
        if (trigger->HandleTrigger(fsm)) {
            fsm.ChangeActiveState(target->second);
            return;
        }
    }
}

void FSMState::ActionState(FSMBase& fsm) {
    ++fsm.Times;
}

}  // namespace AI::SFM
