#pragma once
#include <climits>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct TypeInfo;
struct RoutineEntry;

// Bits of the hooks a component type overrides.
enum HookBits : uint32_t {
    kHookCreate = 1u << 0,
    kHookEnable = 1u << 1,
    kHookStart = 1u << 2,
    kHookUpdate = 1u << 3,
    kHookLateUpdate = 1u << 4,
    kHookDisable = 1u << 5,
    kHookDestroy = 1u << 6,
    kHookTriggerBegin = 1u << 7,
    kHookTriggerEnd = 1u << 8,
};

// Behaviour attached to a scene object. The scene calls a hook only on components whose type
// overrides it; overrides must be public so that the override can be seen at compile time.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Runs once, when the component first exists on an object active in the hierarchy (at
    // instantiation for active templates, otherwise at the object's first activation).
    virtual void OnCreate() {}
    // Each time the component becomes enabled on an active object.
    virtual void OnEnable() {}
    // Once, at the start of the first frame in which the component is enabled.
    virtual void OnStart() {}
    // Every frame while enabled on an active object.
    virtual void OnUpdate() {}
    // Every frame after animation, while enabled on an active object.
    virtual void OnLateUpdate() {}
    // Each time the component stops being enabled on an active object.
    virtual void OnDisable() {}
    // Once, when the component or its object is destroyed (only if OnCreate ran).
    virtual void OnDestroy() {}
    // A trigger contact between a collider of this object and `other` began / ended.
    virtual void OnTriggerBegin(Collider& other) { (void)other; }
    virtual void OnTriggerEnd(Collider& other) { (void)other; }

    SceneObject& sceneObject() const { return *object_; }
    // Kept by the component, so that the lookup game code makes many times a frame is a load.
    Transform& transform() const { return *transform_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return enabled_ & objectActive_ & !destroyPending_; }

    // This component as a T (its type, a base or an interface of it), or nullptr: what
    // dynamic_cast answers, learnt once per pair of types.
    template <class T>
    T* As();

    // Lookups forwarded to the object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Starts a routine owned by this component; its first step runs now. The routine stops
    // when the component's object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Reflection record of the component's type; nullptr when the type is not registered.
    const TypeInfo* type() const { return type_; }
    uint32_t hooks() const { return hooks_; }
    // Creation order across the scene; the order hooks run in.
    uint64_t sequence() const { return sequence_; }

    // Destroys a component at the end of the frame.
    static void Destroy(Component* c);
    // Destroy was called; the component goes at the end of the frame and lookups skip it.
    bool destroyPending() const { return destroyPending_; }

private:
    friend class SceneObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend class HookList;
    template <class T>
    friend struct ComponentFactory;
    template <class T>
    struct CastTable;
    template <class T>
    int32_t LearnCast();
    static constexpr int32_t kCastUnknown = INT32_MIN;
    static constexpr int32_t kCastNone = INT32_MIN + 1;
    static uint32_t SlotOfType(const std::type_info& type);

    SceneObject* object_ = nullptr;
    Transform* transform_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t hooks_ = 0;
    uint64_t sequence_ = 0;
    uint32_t routineCount_ = 0;
    // The live routines of this component, oldest first, so that stopping them all visits
    // nothing else.
    RoutineEntry* routines_ = nullptr;
    // Dense number of the dynamic type, given at attach (0 before); keys the cast tables.
    uint32_t typeSlot_ = 0;
    bool enabled_ = true;
    bool objectActive_ = false;  // mirrors the object's activeInHierarchy once attached
    bool created_ = false;       // OnCreate ran
    bool live_ = false;          // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    // Per update list, the component's place in it or among the entries waiting to join its
    // order (a hint: checked against the entry's sequence before use).
    uint32_t listSlot_[2] = {0, 0};
};

// Per looked-up type T, by the type slot of a component: the offset from the Component to its
// T, kCastNone when it holds none, kCastUnknown when not asked yet. A failed dynamic_cast
// compares type names with strcmp per base, which lookups would otherwise pay per component.
template <class T>
struct Component::CastTable {
    static inline std::vector<int32_t> offsets;
};

template <class T>
int32_t Component::LearnCast() {
    T* t = dynamic_cast<T*>(this);
    const int32_t offset =
        t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this))
          : kCastNone;
    if (typeSlot_ != 0) {
        auto& table = CastTable<T>::offsets;
        if (table.size() <= typeSlot_) table.resize(typeSlot_ + 1, kCastUnknown);
        table[typeSlot_] = offset;
    }
    return offset;
}

template <class T>
T* Component::As() {
    const auto& table = CastTable<T>::offsets;
    int32_t offset = typeSlot_ < table.size() ? table[typeSlot_] : kCastUnknown;
    if (offset == kCastUnknown) [[unlikely]]
        offset = LearnCast<T>();
    if (offset == kCastNone) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
        // Known to be a T: the plain downcast, which the compiler checks.
        return static_cast<T*>(this);
    } else {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
    }
}

// The hooks type T overrides, found at compile time.
template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    using V = void (Component::*)();
    using VT = void (Component::*)(Collider&);
    if (!std::is_same_v<decltype(&T::OnCreate), V>) m |= kHookCreate;
    if (!std::is_same_v<decltype(&T::OnEnable), V>) m |= kHookEnable;
    if (!std::is_same_v<decltype(&T::OnStart), V>) m |= kHookStart;
    if (!std::is_same_v<decltype(&T::OnUpdate), V>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::OnLateUpdate), V>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::OnDisable), V>) m |= kHookDisable;
    if (!std::is_same_v<decltype(&T::OnDestroy), V>) m |= kHookDestroy;
    if (!std::is_same_v<decltype(&T::OnTriggerBegin), VT>) m |= kHookTriggerBegin;
    if (!std::is_same_v<decltype(&T::OnTriggerEnd), VT>) m |= kHookTriggerEnd;
    return m;
}

// Makes detached components of type T with their hook mask set.
template <class T>
struct ComponentFactory {
    static std::unique_ptr<T> Make() {
        auto c = std::make_unique<T>();
        c->hooks_ = HookMaskOf<T>();
        return c;
    }
};

}  // namespace engine
