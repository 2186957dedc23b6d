#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/detail/HookList.h"
#include "engine/core/detail/RoutineScheduler.h"

namespace engine {

class Scene;

// The one world of objects. Owns every scene object, its update lists, its routines and its
// systems. The scene made first (or set with SetCurrent) is the one game code sees.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* Current() { return current_; }
    static void SetCurrent(Scene* scene) { current_ = scene; }

    // A new active object at the origin, under `parent` (a root when null).
    SceneObject* CreateObject(std::string name = "Object", Transform* parent = nullptr);
    const std::vector<Transform*>& roots() const { return roots_.view(); }
    size_t objectCount() const { return objects_.size(); }

    // The first component of type T in hierarchy order on an active object (and enabled,
    // for components), or any when includeInactive.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    // The first active object with the tag, in hierarchy order.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // An active object by name, or by a "root/child" path when the text holds a '/'.
    SceneObject* Find(std::string_view nameOrPath) const;

    // The system of type T, made (with this scene) on first use.
    template <class T>
    T& GetSystem();
    template <class T>
    T* FindSystem() const;

    RoutineScheduler& routines() { return routines_; }

    // Frame stages, called by the frame loop in this order.
    void RunInput();
    void RunStart();
    void RunUpdate();
    void RunRoutines();
    void RunTweens();
    void RunFixedStep(float dt);
    void RunAnimate();
    void RunLateUpdate();
    void RunRender();
    void FlushDestroys();

    // Runs OnCreate and OnEnable on a subtree built with deferred hooks (templates).
    void Awaken(SceneObject& root);
    size_t updateCount() const { return update_.size(); }

private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;

    void Register(Component& c);
    void Unregister(Component& c);
    void QueueStart(Component& c);
    void QueueDestroy(SceneObject& o);
    void QueueDestroy(Component& c);
    void DestroyNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    // Takes a component about to be freed out of the update lists and stops its routines,
    // without hooks.
    void Release(Component& c);
    void RunDestroyHooks(SceneObject& o);
    void Free(SceneObject& o);
    template <class F>
    bool WalkHierarchy(F&& f) const;
    void AddSystem(uint32_t slot, std::unique_ptr<SceneSystem> system);
    // A dense number per system type, so that finding a system is an index, not a hash of
    // its type's name (components look theirs up on every enable).
    static uint32_t NextSystemSlot();
    template <class T>
    static uint32_t SystemSlot() {
        static const uint32_t slot = NextSystemSlot();
        return slot;
    }

    static inline Scene* current_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    Transform::ChildList roots_;
    uint64_t nextSequence_ = 1;
    HookList update_{0};
    HookList lateUpdate_{1};
    std::vector<Weak<Component>> startQueue_;
    std::vector<Weak<SceneObject>> destroyQueue_;
    std::vector<Weak<Component>> componentDestroyQueue_;
    std::vector<Weak<Component>> startSpare_;
    std::vector<Weak<SceneObject>> destroySpare_;
    std::vector<Weak<Component>> componentDestroySpare_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemBySlot_;
    bool tearingDown_ = false;
};

template <class F>
bool Scene::WalkHierarchy(F&& f) const {
    std::vector<Transform*> stack(roots().rbegin(), roots().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (f(t->sceneObject())) return true;
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    WalkHierarchy([&](SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) return false;
        for (auto& c : o.components()) {
            auto* t = c->template As<T>();
            if (!t || c->destroyPending_) continue;
            if (!includeInactive && !c->enabled()) continue;
            found = t;
            return true;
        }
        return false;
    });
    return found;
}

template <class T>
T& Scene::GetSystem() {
    const uint32_t slot = SystemSlot<T>();
    if (slot < systemBySlot_.size() && systemBySlot_[slot])
        return static_cast<T&>(*systemBySlot_[slot]);
    auto system = std::make_unique<T>(*this);
    T& ref = *system;
    AddSystem(slot, std::move(system));
    return ref;
}

template <class T>
T* Scene::FindSystem() const {
    const uint32_t slot = SystemSlot<T>();
    return slot < systemBySlot_.size() ? static_cast<T*>(systemBySlot_[slot]) : nullptr;
}

}  // namespace engine
