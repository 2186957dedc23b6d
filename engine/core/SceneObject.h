#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class SceneObject;

// Told when an object's active-in-hierarchy state changes, whoever changed it (its own flag
// or an ancestor's). One observer per object; the pool uses it to track free objects.
class ActivationObserver {
public:
    virtual ~ActivationObserver() = default;
    virtual void OnActiveInHierarchyChanged(SceneObject& object, bool active) = 0;
};

// A node of the scene: name, tag, layer, own active flag, a transform and components.
// The scene owns every object; create them through Scene::CreateObject or a template.
class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Counts the changes of any object's layer, so that a system mirroring thousands of layers
    // looks at none of them while this stands.
    static uint64_t layerChanges() { return layerChanges_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Sets the own active flag; hooks run on every object whose hierarchy state changes.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    // Creation order in the scene.
    uint64_t sequence() const { return sequence_; }

    // Adds a component; its OnCreate and OnEnable run now when the object is active.
    template <class T>
    T* AddComponent() {
        auto c = ComponentFactory<T>::Make();
        T* raw = c.get();
        Attach(std::move(c), false);
        return raw;
    }
    // Adds a component made elsewhere (by the type registry).
    Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c), false); }
    // Adds a component whose hooks wait for Scene::Awaken (building templates).
    Component* AddComponentDeferred(std::unique_ptr<Component> c) {
        return Attach(std::move(c), true);
    }

    // The first component (in component order) that is a T; T may be an interface.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (c->destroyPending_)
                continue;
            else if (auto* t = c->template As<T>())
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->destroyPending_) out.push_back(t);
    }
    // Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object first, then each ancestor.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // `tag` is the observer's own number for the object (its slot), read back with
    // activationTag(), so that a report finds its record without a lookup.
    void SetActivationObserver(ActivationObserver* observer, size_t tag = 0) {
        observer_ = observer;
        observerTag_ = tag;
    }
    ActivationObserver* activationObserver() const { return observer_; }
    size_t activationTag() const { return observerTag_; }

    // Destroys the object and its descendants at the end of the frame.
    static void Destroy(SceneObject* object);
    bool destroyPending() const { return destroyPending_; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    Component* Attach(std::unique_ptr<Component> c, bool deferHooks);
    void OnParentChanged();
    // Recomputes the hierarchy state of this subtree and runs the hooks of the changes.
    void RefreshHierarchyState();
    void RunActivationHooks(bool active);
    // An object about to be freed leaves the lists of the activation walks under way.
    static void ForgetActivation(const SceneObject& object);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    uint64_t sequence_ = 0;
    size_t sceneIndex_ = 0;
    ActivationObserver* observer_ = nullptr;
    size_t observerTag_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children_)
        if (T* t = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_.children_)
        child->sceneObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->sceneObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}

}  // namespace engine
