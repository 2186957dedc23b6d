#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ai/FSMTypes.h"
#include "ai/TransitionMap.h"
#include "characters/IStateMachine.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class TestEnemy;

namespace AI::SFM {

class FSMState;
class FSMTrigger;

// The state machine of one enemy, a component beside the enemy on its object: the states and
// common transitions of its table row (shared objects) and everything per enemy. The states
// and triggers work on `host`, the enemy found on the same object. Registered as "FSMBase".
class FSMBase : public engine::Component, public IStateMachine {
public:
    bool IsInitComplete() const override { return InitCompleteFlag; }
    // Init(); a row that cannot be configured is logged as an error naming the table, the row
    // and the piece, and the machine stays idle and unconfigured (IsInitComplete false).
    void InitMachine() override;
    // One tick: the first common trigger that fires changes state and runs the new state's
    // action; otherwise the current state reasons and then acts. Idle while unconfigured.
    void Logicupdate() override;

    virtual void Init() { InitComplete(); }
    // Configures from the row, finds the host, enters the default state; once per host.
    // Throws FSMConfigurationError, leaving the machine unconfigured, when it cannot.
    void InitComplete();
    // Builds the states and common transitions of row `fileID` of table `filename` (the
    // table's own name "FsmStatesMap" when empty).
    void ConfigFSM();
    // The same from a transition map. The whole map is checked before any shared state takes
    // a transition from it: every section, trigger and target needs its class or enum member,
    // and every target must be Default or one of the map's states.
    void ConfigFSM(const TransitionMap& map);
    // Finds the host and resolves its line-of-sight mask from GlobalSetting.GlobalLayer.
    virtual void InitComponent();
    void InitDefaultState();
    // Leaves the current state and enters the one with that id (Default: the default state).
    // Throws std::logic_error, staying in the current state, when the machine has no such state.
    void ChangeActiveState(FSMStateID stateID);

    // The machine's state of that id (nullptr when it has none); Default finds none.
    FSMState* FindState(FSMStateID stateID) const;
    // Whether a transition to that id can be taken (Default needs the default state).
    bool HasState(FSMStateID stateID) const;

    static void Reflect(engine::Fields<FSMBase>& f);

    std::vector<FSMState*> states;
    FSMStateID defaultStateID = FSMStateID::TestFindPlayer;
    std::vector<std::pair<FSMTrigger*, FSMState*>> commonPairs;
    FSMState* currentState = nullptr;
    FSMStateID lastID = FSMStateID::Default;
    bool InitCompleteFlag = false;
    // Counts action steps; nothing reads it.
    int Times = 0;
    FSMState* defaultState = nullptr;
    std::string fileID;
    std::string filename;

    // The enemy on the same object (nullptr for a machine without one).
    TestEnemy* host = nullptr;
    // The physics layers the host's line-of-sight ray can hit.
    uint32_t sightMask = 0;

private:
    // The ways out of the current state that this machine can follow, in trigger order, with
    // their targets resolved: what Reason finds by lookups, kept in the machine itself until
    // the state, its transitions or the machine's states change. A state with more ways than
    // fit here is reasoned by lookups.
    static constexpr size_t kLinkedWays = 6;
    struct Links {
        const FSMState* state = nullptr;
        uint64_t version = 0;
        size_t triggers = 0;
        size_t mapped = 0;
        bool fits = false;
        size_t count = 0;
        std::pair<FSMTrigger*, FSMState*> ways[kLinkedWays];
    };
    // Resolves the ways of the current state again when they may have changed.
    const Links& CurrentLinks();
    void EnterTarget(FSMState& target);

    Links links_;
    // "state machine of <object>: table <file>, row <key>" for error messages.
    std::string Where() const;
};

}  // namespace AI::SFM
