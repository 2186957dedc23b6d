#pragma once
#include "ai/FSMObject.h"
#include "ai/FSMTypes.h"

namespace AI::SFM {

class FSMBase;

// A transition condition. One object per class serves every machine, so it keeps nothing per
// enemy: whatever it counts lives in the host it is handed.
class FSMTrigger : public FSMObject {
public:
    FSMTriggerID TriggerID() const { return triggerID_; }
    // True when the transition should be taken; may change the host's data.
    virtual bool HandleTrigger(FSMBase& fsm) = 0;

protected:
    FSMTriggerID triggerID_ = FSMTriggerID::NoHealth;
};

}  // namespace AI::SFM
