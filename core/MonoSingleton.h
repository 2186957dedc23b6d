#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace Common {

// The transform under which singletons made on demand are placed (the registry's singleton
// node); null puts them at the scene root.
engine::Transform* SingletonParent();
// Set by the scene registry once it exists.
void SetSingletonParentProvider(engine::Transform* (*provider)());

// A singleton that is a component on a scene object. T is the deriving component class.
template <class T>
class MonoSingleton : public engine::Component {
public:
    // The registered instance: the one already registered, else an active one found in the
    // scene, else one made on an object of its own under the singleton node.
    static T* Instance() {
        if (T* existing = instance.get()) return existing;
        engine::Scene* scene = engine::Scene::Current();
        if (!scene) throw std::logic_error("MonoSingleton: there is no scene");
        if (T* found = scene->FindObjectOfType<T>()) {
            instance = found;
            found->Init();
            return found;
        }
        engine::SceneObject* o = scene->CreateObject("Singleton of " + engine::TypeRegistry::NameOf<T>());
        T* made = o->AddComponent<T>();  // its creation step registers it
        if (!instance) {
            // A type that replaced the creation step is registered here instead.
            instance = made;
            made->Init();
        }
        if (engine::Transform* parent = SingletonParent()) o->transform().SetParent(parent, true);
        return instance.get();
    }

    // One-time set-up, run once when the instance is registered.
    virtual void Init() {}

    // Registers the first component of the type; later ones stay alive, unregistered.
    void OnCreate() override {
        if (instance) return;
        instance = static_cast<T*>(this);
        Init();
    }

protected:
    static inline engine::Weak<T> instance;
};

}  // namespace Common
