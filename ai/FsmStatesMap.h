#pragma once
#include <string>

#include "ai/TransitionMap.h"
#include "config/GameConfigDataBase.h"
#include "engine/core/Reflection.h"

namespace AI::SFM {

// One row of the state machine table: the states in order, one group of triggers and one of
// targets per state ("|" between groups, "*" within one), and the common transitions
// ("trigger*target" items joined by "|", or "Null"/"null" for none). Nothing is trimmed.
class FsmStatesMap : public GameConfigDataBase {
public:
    // A new transition map built from the row. Throws FSMConfigurationError naming the column
    // and piece for a missing or surplus group or piece, a repeated state or trigger, or a
    // common item without "*".
    TransitionMap GetMap() const;

    static void Reflect(engine::Fields<FsmStatesMap>& f);

    int id = 0;
    std::string States;
    std::string TriggerIDs;
    std::string StateIDs;
    std::string Common;
};

}  // namespace AI::SFM
