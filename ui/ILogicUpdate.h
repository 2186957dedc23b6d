#pragma once

// Something with an identifier that can be stepped by a logic tick (the UI forms carry it).
class ILogicUpdate {
public:
    virtual ~ILogicUpdate() = default;
    virtual int ID() const = 0;
    virtual void SetID(int id) = 0;
    virtual void logic_update() = 0;
};
