/*
 * Tests the state machine with probe states and triggers that do nothing but count calls and fire
 * on request. The fixture registers the probes with StateFactory under the names that FSMBase
 * looks up, Machine configures and starts a machine from a TransitionMap, and Fire decides what
 * its triggers answer. Each Logicupdate is one tick, after which the counts in record show what
 * ran. State objects are shared between machines and keep their transitions from test to test, so
 * the rows are chosen with care. The table fixture at the end drives the same probes from CSV
 * rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ai/FSMBase.h"
#include "ai/FSMState.h"
#include "ai/FSMTrigger.h"
#include "ai/FsmStatesMap.h"
#include "ai/StateFactory.h"
#include "config/GameConfigDataBase.h"
#include "config/ResourceManager.h"
#include "game/ai/ExpectError.h"
#include "support/SceneTest.h"

namespace {

using namespace AI::SFM;

// What the probe states and triggers saw, per machine. The probes themselves are shared like
// every state and trigger, so they keep their records outside.
struct Record {
    // Keyed by machine and id, because one probe object serves several machines. Looking up a
    // missing key with [] creates false or 0, so a trigger stays quiet until Fire is called for
    // it.
    std::map<std::pair<const FSMBase*, FSMTriggerID>, bool> fires;
    std::map<std::pair<const FSMBase*, FSMTriggerID>, int> evaluated;
    std::map<std::pair<const FSMBase*, FSMStateID>, int> actions, enters, exits;
};
// Global because the factory creates the probes and gives a test no chance to pass them anything.
Record record;

// The id is a template argument, which makes each probe a distinct class that the factory can
// build without arguments.
template <FSMStateID Id>
class ProbeState : public FSMState {
public:
    void Init() override { stateID_ = Id; }
    void EnterState(FSMBase& fsm) override { ++record.enters[{&fsm, Id}]; }
    void ActionState(FSMBase& fsm) override {
        // The base action runs as well, so a probe behaves like a plain state with a counter
        // added.
        FSMState::ActionState(fsm);
        ++record.actions[{&fsm, Id}];
    }
    void ExitState(FSMBase& fsm) override { ++record.exits[{&fsm, Id}]; }
};

template <FSMTriggerID Id>
class ProbeTrigger : public FSMTrigger {
public:
    void Init() override { triggerID_ = Id; }
    bool HandleTrigger(FSMBase& fsm) override {
        // Counts the question before answering it, so tests can tell a trigger that said no from
        // one that was not asked.
        ++record.evaluated[{&fsm, Id}];
        return record.fires[{&fsm, Id}];
    }
};

template <FSMStateID Id>
void RegisterState() {
    // The key must have the form the configuration looks up: for Idle it is "AI.SFM.IdleState",
    // for the trigger NoHealth "AI.SFM.NoHealthTrigger".
    StateFactory::Register("AI.SFM." + engine::EnumName(Id) + "State",
                           &StateFactory::Make<ProbeState<Id>>);
}
template <FSMTriggerID Id>
void RegisterTrigger() {
    StateFactory::Register("AI.SFM." + engine::EnumName(Id) + "Trigger",
                           &StateFactory::Make<ProbeTrigger<Id>>);
}

// Builds a map in the order written. That order matters, since triggers are evaluated in it and
// the first one that fires wins.
TransitionMap Map(
    std::initializer_list<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        sections) {
    TransitionMap map;
    for (const auto& [section, entries] : sections) {
        TriggerMap t;
        for (const auto& [trigger, target] : entries) t.Add(trigger, target);
        map.Add(section, std::move(t));
    }
    return map;
}

// The probe machines' row. Every test that configures the shared Idle, Pursuit and Test
// probes uses it, so the shared transitions are the same whichever test runs first.
TransitionMap ProbeRow() {
    return Map({{"Idle", {{"SawTarget", "Pursuit"}}},
                {"Pursuit", {{"LoseTarget", "Idle"}, {"ReachTarget", "Default"}}},
                {"Test", {}},
                {"common", {{"NoHealth", "Test"}, {"CompletePatrol", "Pursuit"}}}});
}

// Registers the probe classes before each test. Random has no trigger probe and Default no state
// probe, and the bad-map test depends on both being absent.
class StateMachineTest : public SceneTest {
protected:
    StateMachineTest() {
        // Starts from empty records, since a new machine may get the address of one from an
        // earlier test and would inherit its counts.
        record = Record();
        RegisterState<FSMStateID::Idle>();
        RegisterState<FSMStateID::Pursuit>();
        RegisterState<FSMStateID::Test>();
        RegisterState<FSMStateID::Attacking>();
        RegisterState<FSMStateID::Patrolling>();
        RegisterState<FSMStateID::Faleng>();
        RegisterTrigger<FSMTriggerID::NoHealth>();
        RegisterTrigger<FSMTriggerID::SawTarget>();
        RegisterTrigger<FSMTriggerID::ReachTarget>();
        RegisterTrigger<FSMTriggerID::LoseTarget>();
        RegisterTrigger<FSMTriggerID::KilledTarget>();
        RegisterTrigger<FSMTriggerID::CompletePatrol>();
    }

    // Takes a machine through the full start-up by hand. The start state is set first because
    // InitDefaultState needs it, and the states must be configured before one of them can be
    // entered.
    FSMBase* Machine(const TransitionMap& map, FSMStateID start = FSMStateID::Idle) {
        FSMBase* fsm = scene->CreateObject("Machine")->AddComponent<FSMBase>();
        fsm->defaultStateID = start;
        fsm->ConfigFSM(map);
        fsm->InitComponent();
        fsm->InitDefaultState();
        return fsm;
    }
    static void Fire(const FSMBase* fsm, FSMTriggerID id, bool fires = true) {
        record.fires[{fsm, id}] = fires;
    }
    static int Evaluated(const FSMBase* fsm, FSMTriggerID id) {
        // Gives 0 for a trigger that was not asked; the lookup adds an entry to record, which does
        // no harm.
        return record.evaluated[{fsm, id}];
    }
    static int Actions(const FSMBase* fsm, FSMStateID id) { return record.actions[{fsm, id}]; }
    static int Enters(const FSMBase* fsm, FSMStateID id) { return record.enters[{fsm, id}]; }
    static int Exits(const FSMBase* fsm, FSMStateID id) { return record.exits[{fsm, id}]; }
    static FSMStateID Current(const FSMBase* fsm) { return fsm->currentState->StateID(); }
};

TEST_F(StateMachineTest, TwoMachinesShareStateObjectsAndKeepTheirOwnCurrentState) {
    FSMBase* a = Machine(ProbeRow());
    FSMBase* b = Machine(ProbeRow());
    ASSERT_EQ(a->states.size(), 3u);
    // Equal vectors here mean the same state objects, not just states of the same kind.
    EXPECT_EQ(a->states, b->states);
    EXPECT_EQ(a->commonPairs, b->commonPairs);
    EXPECT_EQ(a->states[0]->Triggers.size(), 1u)
        << "configuring a second machine adds no second trigger";

    // Fires for machine a alone. Both machines ask the same trigger object, so b staying in Idle
    // shows that the answer depends on the machine passed in.
    Fire(a, FSMTriggerID::SawTarget);
    a->Logicupdate();
    b->Logicupdate();
    EXPECT_EQ(Current(a), FSMStateID::Pursuit);
    EXPECT_EQ(Current(b), FSMStateID::Idle);
    EXPECT_EQ(a->lastID, FSMStateID::Idle);
    EXPECT_EQ(Actions(a, FSMStateID::Pursuit), 1)
        << "the new state acts in the tick that entered it";
    EXPECT_EQ(Actions(a, FSMStateID::Idle), 0);
    EXPECT_EQ(Actions(b, FSMStateID::Idle), 1) << "no trigger fired: the current state acts once";
    EXPECT_EQ(a->Times, 1);
    EXPECT_EQ(b->Times, 1);
}

// Transitions live on the shared state, so a second row mapping the same trigger to another target
// has no effect. Here KilledTarget leads to Patrolling from the first row, and the second machine
// goes there too although its own row says Faleng. Attacking is configured by no other test, which
// keeps the first mapping the same in any test order.
TEST_F(StateMachineTest, TheFirstMappingWinsAcrossMachines) {
    const auto row = [](const char* target) {
        // Both targets are sections in each row, so either machine could enter either one.
        return Map({{"Attacking", {{"KilledTarget", target}}}, {"Patrolling", {}}, {"Faleng", {}}});
    };
    FSMBase* first = Machine(row("Patrolling"), FSMStateID::Attacking);
    FSMBase* second = Machine(row("Faleng"), FSMStateID::Attacking);
    EXPECT_EQ(first->states[0]->map.at(FSMTriggerID::KilledTarget), FSMStateID::Patrolling);
    EXPECT_EQ(first->states[0]->Triggers.size(), 1u);
    Fire(first, FSMTriggerID::KilledTarget);
    Fire(second, FSMTriggerID::KilledTarget);
    first->Logicupdate();
    second->Logicupdate();
    EXPECT_EQ(Current(first), FSMStateID::Patrolling);
    EXPECT_EQ(Current(second), FSMStateID::Patrolling);
}

// A tick asks the common triggers in row order before the current state's own. NoHealth comes
// before CompletePatrol in ProbeRow, so with all three triggers set only NoHealth is asked, and
// the machine goes to Test.
TEST_F(StateMachineTest, AFiringCommonTriggerPreemptsReasonAndLaterCommonTriggers) {
    FSMBase* fsm = Machine(ProbeRow());
    Fire(fsm, FSMTriggerID::SawTarget);
    Fire(fsm, FSMTriggerID::NoHealth);
    Fire(fsm, FSMTriggerID::CompletePatrol);
    fsm->Logicupdate();
    EXPECT_EQ(Current(fsm), FSMStateID::Test);
    EXPECT_EQ(Evaluated(fsm, FSMTriggerID::SawTarget), 0) << "the current state did not reason";
    EXPECT_EQ(Evaluated(fsm, FSMTriggerID::CompletePatrol), 0)
        << "the later common trigger was not evaluated";
    EXPECT_EQ(Actions(fsm, FSMStateID::Test), 1);
    EXPECT_EQ(Actions(fsm, FSMStateID::Idle), 0);

    // A common trigger leading to the current state leaves and re-enters it.
    fsm->Logicupdate();
    // NoHealth is still set, so this tick leaves Test once and enters it again: one entry from the
    // first tick plus this one makes 2.
    EXPECT_EQ(Exits(fsm, FSMStateID::Test), 1);
    EXPECT_EQ(Enters(fsm, FSMStateID::Test), 2);
}

// Pursuit lists LoseTarget before ReachTarget. Both are set, so the first one takes the machine to
// Idle and the second is not even asked.
TEST_F(StateMachineTest, ReasonStopsAtTheFirstTriggerThatFires) {
    FSMBase* fsm = Machine(ProbeRow(), FSMStateID::Pursuit);
    Fire(fsm, FSMTriggerID::LoseTarget);
    Fire(fsm, FSMTriggerID::ReachTarget);
    fsm->Logicupdate();
    EXPECT_EQ(Current(fsm), FSMStateID::Idle);
    EXPECT_EQ(Evaluated(fsm, FSMTriggerID::ReachTarget), 0);
    EXPECT_EQ(Evaluated(fsm, FSMTriggerID::NoHealth), 1)
        << "common triggers come first in every tick";
}

TEST_F(StateMachineTest, ChangeToDefaultEntersTheDefaultStateFromAnyState) {
    FSMBase* fsm = Machine(ProbeRow(), FSMStateID::Pursuit);
    for (FSMStateID from : {FSMStateID::Idle, FSMStateID::Test, FSMStateID::Pursuit}) {
        // Moves to the starting point directly, without a trigger. The last round starts from
        // Pursuit, the default itself, so it also covers a change from a state to itself.
        fsm->ChangeActiveState(from);
        fsm->ChangeActiveState(FSMStateID::Default);
        EXPECT_EQ(Current(fsm), FSMStateID::Pursuit) << engine::EnumName(from);
        EXPECT_EQ(fsm->lastID, from);
    }
    // A row's transition to Default takes the same way, leaving and re-entering it here.
    Fire(fsm, FSMTriggerID::ReachTarget);
    // The loop above has already entered Pursuit several times, so the check compares with the
    // count just before the tick.
    const int enters = Enters(fsm, FSMStateID::Pursuit);
    fsm->Logicupdate();
    EXPECT_EQ(Current(fsm), FSMStateID::Pursuit);
    EXPECT_EQ(Enters(fsm, FSMStateID::Pursuit), enters + 1);

    // Patrolling has a registered class but is not in this machine's row; being known to the
    // factory is not enough.
    EXPECT_THROW(fsm->ChangeActiveState(FSMStateID::Patrolling), std::logic_error);
    EXPECT_EQ(Current(fsm), FSMStateID::Pursuit) << "a state the machine lacks changes nothing";
}

TEST_F(StateMachineTest, ASharedTransitionToAStateTheMachineLacksIsPassedOver) {
    // Puts SawTarget on the shared Idle even when this test runs alone; otherwise the small
    // machine would have nothing to pass over.
    Machine(ProbeRow());
    FSMBase* small = Machine(Map({{"Idle", {}}, {"Test", {}}}));
    ASSERT_EQ(small->states[0]->map.count(FSMTriggerID::SawTarget), 1u)
        << "another machine's way out of Idle";
    Fire(small, FSMTriggerID::SawTarget);
    small->Logicupdate();
    EXPECT_EQ(Current(small), FSMStateID::Idle);
    // The trigger is not even asked, because its target Pursuit is missing from this machine. Idle
    // then acts as in any tick without a transition.
    EXPECT_EQ(Evaluated(small, FSMTriggerID::SawTarget), 0);
    EXPECT_EQ(Actions(small, FSMStateID::Idle), 1);
}

// A machine keeps what it resolved of a shared state's ways out; a way another machine's row
// adds to that state later must still be taken.
TEST_F(StateMachineTest, AWayOutAnotherMachineAddsToASharedStateLaterIsTaken) {
    const auto row = [](std::vector<std::pair<std::string, std::string>> ways) {
        return Map({{"Faleng", std::move(ways)}, {"Patrolling", {}}});
    };
    FSMBase* early = Machine(row({}), FSMStateID::Faleng);
    Fire(early, FSMTriggerID::ReachTarget);
    // The shared Faleng keeps its transitions for the life of the process, so on a repeated run
    // ReachTarget may already be there. The first half is then skipped and the second still holds.
    if (!early->currentState->map.count(FSMTriggerID::ReachTarget)) {
        early->Logicupdate();
        EXPECT_EQ(Current(early), FSMStateID::Faleng) << "no way out of Faleng yet";
    }
    // The new machine itself is not needed; configuring it adds ReachTarget to the shared Faleng.
    // The trigger was set for early before, and Patrolling is in early's row, so its next tick can
    // take the new way.
    Machine(row({{"ReachTarget", "Patrolling"}}), FSMStateID::Faleng);
    early->Logicupdate();
    EXPECT_EQ(Current(early), FSMStateID::Patrolling);
    EXPECT_EQ(early->lastID, FSMStateID::Faleng);
}

TEST_F(StateMachineTest, ABadMapFailsBeforeAnySharedStateChanges) {
    Machine(ProbeRow());
    // Returns the shared Idle object that machines use, not a fresh one, so changes to it are
    // visible through this pointer.
    FSMState* idle = StateFactory::CreateFSMState("Idle");
    const size_t triggersBefore = idle->Triggers.size();
    struct Case {
        const char* what;
        TransitionMap map;
        const char* message;
    };
    // Some cases put a valid part before the faulty one: in the second, Idle's own entry is fine
    // and the section Nope fails. Such a row must be refused whole, before Idle receives its
    // LoseTarget. Default is accepted as a target inside a state's section, as in ProbeRow, but a
    // common target needs a state class of its own and so fails.
    const Case cases[] = {
        {"a target that is not one of the row's states",
         Map({{"Idle", {{"LoseTarget", "Pursuit"}}}, {"Test", {}}}),
         "section \"Idle\": the target \"Pursuit\" is not one of the row's states"},
        {"a section without a class", Map({{"Idle", {{"LoseTarget", "Idle"}}}, {"Nope", {}}}),
         "no state or trigger class \"AI.SFM.NopeState\""},
        {"a trigger name that is no member", Map({{"Idle", {{"Jump", "Idle"}}}}),
         "section \"Idle\": \"Jump\" is no trigger name"},
        {"a trigger without a class", Map({{"Idle", {{"Random", "Idle"}}}}),
         "no state or trigger class \"AI.SFM.RandomTrigger\""},
        {"a target name that is no member", Map({{"Idle", {{"LoseTarget", "Sleep"}}}}),
         "\"Sleep\" is no state name"},
        {"a common target without a class",
         Map({{"Idle", {}}, {"common", {{"NoHealth", "Default"}}}}),
         "no state or trigger class \"AI.SFM.DefaultState\""},
        {"a common target outside the row", Map({{"Idle", {}}, {"common", {{"NoHealth", "Test"}}}}),
         "section \"common\": the target \"Test\" is not one of the row's states"},
    };
    for (const Case& c : cases) {
        FSMBase* fsm = scene->CreateObject("Bad")->AddComponent<FSMBase>();
        ExpectConfigurationError([&] { fsm->ConfigFSM(c.map); }, c.message, c.what);
        EXPECT_TRUE(fsm->states.empty()) << c.what;
        EXPECT_TRUE(fsm->commonPairs.empty()) << c.what;
    }
    // Idle is compared with its state before the bad rows. LoseTarget is checked by name too,
    // since no valid row in these tests gives Idle that trigger.
    EXPECT_EQ(idle->Triggers.size(), triggersBefore)
        << "no bad row left a transition on the shared state";
    EXPECT_FALSE(idle->map.count(FSMTriggerID::LoseTarget));
}

// Feeds machines from a table written by the test. Row "1" spells out the same transitions as
// ProbeRow, because both configure the same shared states and the first mapping stays.
class StateMachineTableTest : public StateMachineTest {
protected:
    StateMachineTableTest() {
        ResourceManager::Reset();
        GameConfigDataBase::ClearAll();
        // Links the table name "Machines" to its path, which is given without the .csv ending. In
        // the table itself the first line names the columns and the line after it holds no row.
        assets.Write("streaming/ConfigCsv.txt", "Machines = tables/Machines\n");
        assets.Write("tables/Machines.csv",
                     "id,States,TriggerIDs,StateIDs,Common\n-\n"
                     "1,Idle|Pursuit|Test,SawTarget|LoseTarget*ReachTarget|Null,Pursuit|Idle*"
                     "Default|Null,NoHealth*Test|CompletePatrol*Pursuit\n"
                     "2,Idle|Pursuit,SawTarget,Pursuit,Null\n"
                     "3,Idle,Null,Null,NULL\n"
                     "4,Idle|Pursuit,SawTarget|LoseTarget,Patrolling|Idle,Null\n"
                     "5,Idle|Pursuit,SawTarget|LoseTarget*ReachTarget,Pursuit|Idle,Null\n");
    }
    ~StateMachineTableTest() override {
        GameConfigDataBase::ClearAll();
        ResourceManager::Reset();
    }

    FSMBase* FromRow(const std::string& row, FSMStateID start = FSMStateID::Idle) {
        FSMBase* fsm = scene->CreateObject("Enemy " + row)->AddComponent<FSMBase>();
        fsm->fileID = row;
        fsm->filename = "Machines";
        fsm->defaultStateID = start;
        // Unlike ConfigFSM, which throws, InitMachine reports a bad row in the log, so this
        // returns a machine either way and callers must check IsInitComplete.
        fsm->InitMachine();
        return fsm;
    }
    TempAssets assets;
};

TEST_F(StateMachineTableTest, ARowConfiguresTheMachineOnce) {
    FSMBase* fsm = FromRow("1");
    ASSERT_TRUE(fsm->IsInitComplete());
    EXPECT_EQ(fsm->states.size(), 3u);
    EXPECT_EQ(fsm->commonPairs.size(), 2u);
    EXPECT_EQ(Current(fsm), FSMStateID::Idle);
    // Configuring logs the class name of a state at Info level.
    EXPECT_TRUE(log->Contains("AI.SFM.PursuitState", engine::LogLevel::Info));
}

TEST_F(StateMachineTableTest, AMalformedRowIsAnErrorNamingTableRowAndPieceAndTheMachineStaysIdle) {
    struct Case {
        const char* row;
        FSMStateID start;
        const char* message;
    };
    // Row "9" does not exist. Row "1" is well formed and works in the test above, but fails here
    // because the start state Attacking is not among its states. Patrolling in row "4" is likewise
    // registered but outside the row.
    const Case cases[] = {
        {"2", FSMStateID::Idle,
         "table \"Machines\", row \"2\": TriggerIDs \"SawTarget\" has 1 groups for the 2 States"},
        {"3", FSMStateID::Idle,
         "table \"Machines\", row \"3\": Common \"NULL\": the item \"NULL\" has no \"*\""},
        {"4", FSMStateID::Idle,
         "row \"4\": section \"Idle\": the target \"Patrolling\" is not one of the row's states"},
        {"5", FSMStateID::Idle,
         "row \"5\": state \"Pursuit\": StateIDs group \"Idle\" has 1 pieces for the 2"},
        {"9", FSMStateID::Idle, "table \"Machines\", row \"9\": no this config"},
        {"1", FSMStateID::Attacking,
         "row \"1\": the default state \"Attacking\" is not one of the row's states"},
    };
    for (const Case& c : cases) {
        FSMBase* fsm = FromRow(c.row, c.start);
        // The log gathers entries from all cases, so each message carries its row number; an
        // earlier case cannot satisfy a later one.
        EXPECT_TRUE(log->Contains(c.message, engine::LogLevel::Error)) << c.message;
        EXPECT_FALSE(fsm->IsInitComplete());
        EXPECT_EQ(fsm->currentState, nullptr);
        EXPECT_TRUE(fsm->states.empty());
        EXPECT_TRUE(fsm->commonPairs.empty());
        // The current state is null here, so the tick has to return before using it, and before
        // counting itself in Times.
        fsm->Logicupdate();
        EXPECT_EQ(fsm->Times, 0) << "an unconfigured machine does nothing";
    }
}

}  // namespace
