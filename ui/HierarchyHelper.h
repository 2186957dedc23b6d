#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Quorvel {

// Scene-hierarchy helpers of the UI framework.
class HierarchyHelper {
public:
    // The canvas is made on every set-up of the form manager.
    static inline bool isFirstLoad = true;

    // A direct child of that name (a "/" path works too), else the first hit of the same search
    // in each child in order, depth first.
    static engine::Transform* FindTheChild(engine::SceneObject* goParent,
                                           const std::string& childName);
    // The T on the found child; none when the child is missing.
    template <class T>
    static T* GetTheChildComponent(engine::SceneObject* goParent, const std::string& childName) {
        engine::Transform* child = FindTheChild(goParent, childName);
        return child ? child->sceneObject().GetComponent<T>() : nullptr;
    }
    // Replaces every T on the found child with a new one; none when the child is missing.
    template <class T>
    static T* AddTheChildComponent(engine::SceneObject* goParent, const std::string& childName) {
        engine::Transform* child = FindTheChild(goParent, childName);
        if (!child) return nullptr;
        std::vector<T*> old;
        child->sceneObject().GetComponents<T>(old);
        for (T* c : old) engine::Component::Destroy(c);
        return child->sceneObject().AddComponent<T>();
    }
    // Re-parents keeping local values, then zero position and rotation and unit scale.
    static void AddChildToParent(engine::Transform* parentTrs, engine::Transform* childTrs);
    // A whole number between the two arguments, both included, whichever is larger.
    static int GetRandom(int num1, int num2);
    // The engine keeps assets for the whole process, so there is nothing to unload.
    static void ClearMemory() {}
    // Activates "LoadSceneHelper" under the object tagged "CanvasRoot", when both exist.
    static void OpenLoadSceneHelper();
};

}  // namespace Quorvel
