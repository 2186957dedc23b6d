#pragma once
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

// A reference to a live game object that reads as absent once the object went back to the pool
// (inactive in the hierarchy) or was destroyed, so a registry can never hand out a recycled or
// freed character. T may be an incomplete type: the caller names the object that carries it.
template <class T>
class LiveRef {
public:
    LiveRef() = default;
    LiveRef(std::nullptr_t) {}
    LiveRef(T* item, engine::SceneObject* object)
        : item_(object ? item : nullptr), object_(object) {}

    // The item while its object is alive and active, else nullptr.
    T* get() const {
        engine::SceneObject* o = object_.get();
        return o && o->activeInHierarchy() ? item_ : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = LiveRef(); }

    friend bool operator==(const LiveRef& a, const T* b) { return a.get() == b; }
    friend bool operator==(const LiveRef& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* item_ = nullptr;
    engine::Weak<engine::SceneObject> object_;
};
