#pragma once

namespace Common {

// A component of a pooled object that wants to know when the object is taken again with a
// position (ObjectPool::UseObject).
class IResetable {
public:
    virtual ~IResetable() = default;
    virtual void OnReset() = 0;
};

}  // namespace Common
