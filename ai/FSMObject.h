#pragma once

namespace AI::SFM {

// What the state factory makes: one shared object per class, which sets its id in Init.
class FSMObject {
public:
    virtual ~FSMObject() = default;
    // Sets the object's id; the factory runs it right after construction.
    virtual void Init() = 0;
};

}  // namespace AI::SFM
