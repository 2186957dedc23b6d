#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ai/FSMObject.h"
#include "ai/FSMTypes.h"

namespace AI::SFM {

class FSMBase;
class FSMTrigger;

// A state of the enemy machines. One object per class serves every machine that names it, so
// its transitions are shared too (the first mapping of a trigger wins, whichever machine made
// it) and everything per enemy lives in the host.
class FSMState : public FSMObject {
public:
    FSMStateID StateID() const { return stateID_; }

    // Adds trigger -> state unless the trigger already has a mapping.
    void AddMap(FSMTriggerID triggerID, FSMStateID stateID);
    // Appends the shared trigger object of that id to Triggers.
    void CreateTrigger(FSMTriggerID triggerID);
    // Evaluates the triggers in order and changes state at the first that fires. A trigger
    // whose target the machine does not configure is passed over for that machine.
    void Reason(FSMBase& fsm);

    virtual void EnterState(FSMBase& fsm) { (void)fsm; }
    // Counts the step on the host.
    virtual void ActionState(FSMBase& fsm);
    virtual void ExitState(FSMBase& fsm) { (void)fsm; }

    // Rises whenever map or Triggers gain an entry, so that machines may keep what they
    // resolved from them until it does.
    uint64_t linksVersion() const { return linksVersion_; }

    // Declared; no behaviour uses them.
    bool Finsh = false;
    int now_fps = 0;
    int end_fps = 0;
    // This state's transitions.
    std::map<FSMTriggerID, FSMStateID> map;
    // The shared trigger objects in the order they were added.
    std::vector<FSMTrigger*> Triggers;

protected:
    FSMStateID stateID_ = FSMStateID::Default;

private:
    uint64_t linksVersion_ = 0;
};

}  // namespace AI::SFM
