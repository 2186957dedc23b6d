#pragma once

// Anything with a process-wide identifier (the characters keep theirs in an IDHolder).
class IIdentifiable {
public:
    virtual ~IIdentifiable() = default;
    virtual int ID() const = 0;
    virtual void SetID(int id) = 0;
};
