#pragma once

// An enemy's decision making as the enemy sees it. The AI layer implements it with FSMBase, a
// component beside the enemy on the same object (the enemy cannot derive from a higher layer).
class IStateMachine {
public:
    virtual ~IStateMachine() = default;
    // True once the machine has been configured from its table row (InitCompleteFlag).
    virtual bool IsInitComplete() const = 0;
    // Configures the machine and enters its default state.
    virtual void InitMachine() = 0;
    // One logic tick.
    virtual void Logicupdate() = 0;
};
