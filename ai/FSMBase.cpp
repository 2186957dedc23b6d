/*
 * Runs one enemy's state machine, from its table row to the work of a tick. InitMachine leads
 * through Init to InitComplete, which builds the states, finds the host and enters the default
 * state in that order, because the default state is looked up among the states and works on the
 * host once entered. Logicupdate then tests the common triggers, after them the ways out of the
 * current state, and lets the resulting state act. State and trigger objects are shared between
 * machines, so the machine holds only pointers to them and keeps its own resolved targets in
 * links_.
 */
#include "ai/FSMBase.h"

#include <fmt/format.h>

#include <stdexcept>

#include "ai/FSMState.h"
#include "ai/FSMTrigger.h"
#include "ai/FsmStatesMap.h"
#include "ai/StateFactory.h"
#include "characters/TestEnemy.h"
#include "config/GameConfigDataBase.h"
#include "core/GlobalSetting.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(AI::SFM::FSMBase, "FSMBase");

namespace AI::SFM {

namespace {

template <class E>
E ParseMember(const std::string& name, const char* what, const std::string& section) {
    if (auto value = engine::EnumParse<E>(name)) return *value;
    throw FSMConfigurationError(
        fmt::format("section \"{}\": \"{}\" is no {} name", section, name, what));
}

bool IsNullTrigger(const std::string& name) {
    return name == "null" || name == "Null";
}

}  // namespace

void FSMBase::Reflect(engine::Fields<FSMBase>& f) {
    f.Field("defaultStateID", &FSMBase::defaultStateID)
        .Field("fileID", &FSMBase::fileID)
        .Field("filename", &FSMBase::filename);
}

void FSMBase::InitMachine() {
    try {
        Init();
    } catch (const std::exception& e) {
        engine::Log::Error("{}", e.what());
    }
}

void FSMBase::InitComplete() {
    try {
        ConfigFSM();
        InitComponent();
        InitDefaultState();
    } catch (...) {
        // A machine that could not be set up stays idle rather than half configured.
        states.clear();
        commonPairs.clear();
        currentState = nullptr;
        defaultState = nullptr;
        throw;
    }
    SetEnabled(true);
    InitCompleteFlag = true;
}

std::string FSMBase::Where() const {
    return fmt::format("state machine of \"{}\": table \"{}\", row \"{}\"", sceneObject().name(),
                       filename.empty() ? "FsmStatesMap" : filename, fileID);
}

void FSMBase::ConfigFSM() {
    try {
        std::shared_ptr<FsmStatesMap> row = GameConfigDataBase::GetConfigData<FsmStatesMap>(
            fileID, filename.empty() ? std::nullopt : std::optional<std::string>(filename));
        ConfigFSM(row->GetMap());
    } catch (const std::exception& e) {
        throw FSMConfigurationError(Where() + ": " + e.what());
    }
}

void FSMBase::ConfigFSM(const TransitionMap& map) {
    states.clear();
    // Kept links hold pointers resolved from the old states, and CurrentLinks does not compare the
    // states list, so they must be dropped here.
    links_ = Links();
    struct PlannedState {
        FSMState* state;
        std::vector<std::pair<FSMTriggerID, FSMStateID>> transitions;
    };
    std::vector<PlannedState> planned;
    std::vector<std::pair<FSMTrigger*, FSMState*>> commons;
    std::vector<std::pair<std::string, FSMStateID>> targets;

    // Every object and name first, so that a bad row leaves the shared states untouched.
    for (const auto& [section, entries] : map) {
        if (section == "common") {
            for (const auto& [trigger, target] : entries) {
                FSMTrigger* t = StateFactory::CreateFSMTrigger(trigger);
                FSMState* s = StateFactory::CreateFSMState(target);
                commons.emplace_back(t, s);
                targets.emplace_back("common", s->StateID());
            }
            continue;
        }
        PlannedState p{StateFactory::CreateFSMState(section), {}};
        for (const auto& [trigger, target] : entries) {
            // A null trigger adds no transition, but its section still becomes a state that others
            // can target.
            if (IsNullTrigger(trigger)) continue;
            const auto triggerID = ParseMember<FSMTriggerID>(trigger, "trigger", section);
            const auto stateID = ParseMember<FSMStateID>(target, "state", section);
            // The result is not needed: the call throws now if the trigger has no class, where
            // AddMap would throw after shared states had begun to change. NoHealth, for example,
            // parses as an enum member but has no class in the factory's built-in registry.
            StateFactory::CreateFSMTrigger(trigger);
            p.transitions.emplace_back(triggerID, stateID);
            targets.emplace_back(section, stateID);
        }
        planned.push_back(std::move(p));
    }
    for (const auto& [section, target] : targets) {
        if (target == FSMStateID::Default) continue;
        bool configured = false;
        for (const PlannedState& p : planned)
            configured = configured || p.state->StateID() == target;
        if (!configured)
            throw FSMConfigurationError(
                fmt::format("section \"{}\": the target \"{}\" is not one of the row's states",
                            section, engine::EnumName(target)));
    }

    for (PlannedState& p : planned) {
        states.push_back(p.state);
        // AddMap skips a trigger that the shared state already maps, so a second machine with the
        // same row adds nothing and leaves the links version as it was.
        for (const auto& [trigger, target] : p.transitions) p.state->AddMap(trigger, target);
        engine::Log::Info("AI.SFM.{}State", engine::EnumName(p.state->StateID()));
    }
    for (const auto& pair : commons) {
        bool present = false;
        // Trigger objects are one per class, so equal pointers mean the same trigger, and its
        // first target stays.
        for (const auto& existing : commonPairs) present = present || existing.first == pair.first;
        if (!present) commonPairs.push_back(pair);
    }
}

void FSMBase::InitComponent() {
    if (!host) host = GetComponent<TestEnemy>();
    if (!host) return;
    const auto& table = GlobalSetting::Instance()->GlobalLayer;
    const auto entry = table.find(sceneObject().tag());
    if (entry == table.end())
        throw FSMConfigurationError(
            fmt::format("{}: the enemy's tag \"{}\" has no line-of-sight entry in GlobalLayer",
                        Where(), sceneObject().tag()));
    sightMask = engine::Layers::GetMask(entry->second);
}

void FSMBase::InitDefaultState() {
    links_ = Links();
    defaultState = FindState(defaultStateID);
    if (!defaultState)
        throw FSMConfigurationError(
            fmt::format("{}: the default state \"{}\" is not one of the row's states", Where(),
                        engine::EnumName(defaultStateID)));
    // Set before EnterState, so that the state is already current when it is handed the machine.
    // No state is left here, so lastID does not change.
    currentState = defaultState;
    currentState->EnterState(*this);
}

FSMState* FSMBase::FindState(FSMStateID stateID) const {
    for (FSMState* s : states)
        if (s->StateID() == stateID) return s;
    return nullptr;
}

bool FSMBase::HasState(FSMStateID stateID) const {
    return stateID == FSMStateID::Default ? defaultState != nullptr : FindState(stateID) != nullptr;
}

void FSMBase::ChangeActiveState(FSMStateID stateID) {
    FSMState* target = stateID == FSMStateID::Default ? defaultState : FindState(stateID);
    if (!target)
        throw std::logic_error(
            fmt::format("{}: no state \"{}\"", Where(), engine::EnumName(stateID)));
    EnterTarget(*target);
}

void FSMBase::EnterTarget(FSMState& target) {
    if (currentState) {
        // ExitState runs while currentState is still the old state, EnterState when it is already
        // the new one. A change to the same state goes through both as well.
        lastID = currentState->StateID();
        currentState->ExitState(*this);
    }
    currentState = &target;
    target.EnterState(*this);
}

const FSMBase::Links& FSMBase::CurrentLinks() {
    const FSMState& state = *currentState;
    Links& l = links_;
    // The two sizes back up the version: map and Triggers are public, and an entry put straight
    // into them does not raise it. Freshly reset links have a null state, so they never match.
    if (l.state == &state && l.version == state.linksVersion() &&
        l.triggers == state.Triggers.size() && l.mapped == state.map.size())
        return l;
    l.state = &state;
    l.version = state.linksVersion();
    l.triggers = state.Triggers.size();
    l.mapped = state.map.size();
    l.fits = true;
    l.count = 0;
    for (FSMTrigger* trigger : state.Triggers) {
        const auto target = state.map.find(trigger->TriggerID());
        if (target == state.map.end()) continue;
        FSMState* to =
            target->second == FSMStateID::Default ? defaultState : FindState(target->second);
        // A target that this machine lacks is passed over, as Reason does through HasState, and
        // uses up no place.
        if (!to) continue;
        // Tested only when a further usable way turns up, so six ways fit; a seventh clears fits,
        // and Logicupdate then turns to Reason.
        if (l.count == kLinkedWays) {
            l.fits = false;
            break;
        }
        l.ways[l.count++] = {trigger, to};
    }
    return l;
}

void FSMBase::Logicupdate() {
    if (!currentState) return;
    for (const auto& [trigger, state] : commonPairs) {
        if (!trigger->HandleTrigger(*this)) continue;
        // A common trigger that fires while its target is already current still leaves and enters
        // that state again.
        ChangeActiveState(state->StateID());
        currentState->ActionState(*this);
        return;
    }
    const Links& links = CurrentLinks();
    if (!links.fits) {
        currentState->Reason(*this);
    } else {
        for (size_t i = 0; i < links.count; ++i) {
            if (!links.ways[i].first->HandleTrigger(*this)) continue;
            // The first trigger that fires wins, and links describes the state just left, so the
            // loop has to end here.
            EnterTarget(*links.ways[i].second);
            break;
        }
    }
    currentState->ActionState(*this);
}

}  // namespace AI::SFM
