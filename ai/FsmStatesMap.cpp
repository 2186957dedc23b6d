/*
 * Expands one table row of packed strings into a TransitionMap. GetMap splits the States,
 * TriggerIDs and StateIDs columns into groups that belong together by position, checks that their
 * counts agree before it indexes them, and pairs triggers with targets inside each group. The
 * Common column is read last and becomes an extra section named "common". Each mismatch or repeat
 * ends in Fail, so a caller gets a complete map or an exception.
 */
#include "ai/FsmStatesMap.h"

#include <fmt/format.h>

#include <vector>

#include "ai/StateFactory.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_RECORD(AI::SFM::FsmStatesMap, "AI.SFM.FsmStatesMap");

namespace AI::SFM {

namespace {

// Every piece between separators; empty pieces count.
std::vector<std::string> Split(const std::string& text, char sep) {
    // The rest after the last separator is added too, so the result has at least one piece: "a||b"
    // gives "a", "" and "b", and an empty text gives one empty piece.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(sep); at != std::string::npos; at = text.find(sep, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

[[noreturn]] void Fail(const std::string& text) {
    throw FSMConfigurationError(text);
}

}  // namespace

void FsmStatesMap::Reflect(engine::Fields<FsmStatesMap>& f) {
    f.Field("id", &FsmStatesMap::id)
        .Field("States", &FsmStatesMap::States)
        .Field("TriggerIDs", &FsmStatesMap::TriggerIDs)
        .Field("StateIDs", &FsmStatesMap::StateIDs)
        .Field("Common", &FsmStatesMap::Common);
}

// With States "A|B", TriggerIDs "X*Y|Null" and StateIDs "B*A|Null", A gets X to B and Y to A, and
// B gets no entries.
TransitionMap FsmStatesMap::GetMap() const {
    const std::vector<std::string> states = Split(States, '|');
    const std::vector<std::string> triggerGroups = Split(TriggerIDs, '|');
    const std::vector<std::string> targetGroups = Split(StateIDs, '|');
    // One group per state in both lists; a surplus group is as wrong as a missing one.
    if (triggerGroups.size() != states.size())
        Fail(fmt::format("TriggerIDs \"{}\" has {} groups for the {} States", TriggerIDs,
                         triggerGroups.size(), states.size()));
    if (targetGroups.size() != states.size())
        Fail(fmt::format("StateIDs \"{}\" has {} groups for the {} States", StateIDs,
                         targetGroups.size(), states.size()));

    TransitionMap result;
    for (size_t i = 0; i < states.size(); ++i) {
        const std::vector<std::string> triggers = Split(triggerGroups[i], '*');
        const std::vector<std::string> targets = Split(targetGroups[i], '*');
        if (targets.size() != triggers.size())
            Fail(fmt::format(
                "state \"{}\": StateIDs group \"{}\" has {} pieces for the {} of TriggerIDs group "
                "\"{}\"",
                states[i], targetGroups[i], targets.size(), triggers.size(), triggerGroups[i]));
        TriggerMap entries;
        for (size_t j = 0; j < triggers.size(); ++j) {
            // Skipped only after the counts were compared, so a "Null" trigger still needs a piece
            // opposite it in StateIDs. The spelling "null" is kept as an entry here; FSMBase
            // passes over it when it configures.
            if (triggers[j] == "Null") continue;
            if (!entries.Add(triggers[j], targets[j]))
                Fail(fmt::format(
                    "state \"{}\": the trigger \"{}\" appears twice in TriggerIDs group \"{}\"",
                    states[i], triggers[j], triggerGroups[i]));
        }
        // A state without entries is added as well, because a target has to be one of the map's
        // states.
        if (!result.Add(states[i], std::move(entries)))
            Fail(fmt::format("the state \"{}\" appears twice in States \"{}\"", states[i], States));
    }

    const std::vector<std::string> items = Split(Common, '|');
    // Split returns at least one piece, so front() exists. Only the first item is tested for the
    // null word.
    if (items.front() == "Null" || items.front() == "null") return result;
    TriggerMap common;
    for (const std::string& item : items) {
        const size_t star = item.find('*');
        if (star == std::string::npos)
            Fail(
                fmt::format("Common \"{}\": the item \"{}\" has no \"*\" between trigger and state",
                            Common, item));
        const std::string trigger = item.substr(0, star);
        const size_t next = item.find('*', star + 1);
        // A further "*" ends the target: "X*Y*Z" gives the trigger "X" and the target "Y".
        const std::string target =
            item.substr(star + 1, next == std::string::npos ? std::string::npos : next - star - 1);
        if (!common.Add(trigger, target))
            Fail(fmt::format("Common \"{}\": the trigger \"{}\" appears twice", Common, trigger));
    }
    if (!result.Add("common", std::move(common)))
        Fail(fmt::format("States \"{}\" holds \"common\" beside a Common list", States));
    return result;
}

}  // namespace AI::SFM
