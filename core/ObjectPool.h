#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace Common {

// Where the game makes its scene objects from templates and retires them: objects are
// deactivated and reused, never destroyed. An object is free exactly when it is inactive in
// the hierarchy, whoever deactivated it; the engine reports each change, so the first free
// object in creation order is found without walking the key's list.
class ObjectPool : public MonoSingleton<ObjectPool>, public engine::ActivationObserver {
public:
    ~ObjectPool() override;

    // Creates the empty cache.
    void Init() override;
    // Stops observing the pooled objects.
    void OnDestroy() override;

    // An active object of the key, reused or cloned from the template loaded under the key.
    // Throws when no free object exists and the template cannot be loaded.
    engine::SceneObject* CreateObject(const std::string& key, engine::Vec3 pos, engine::Vec3 rotate,
                                      engine::Transform* parent = nullptr);
    // As above with the template to clone when no free object exists.
    engine::SceneObject* CreateObject(const std::string& key, const engine::ObjectTemplate* prefab,
                                      engine::Vec3 pos, engine::Vec3 rotate,
                                      engine::Transform* parent = nullptr);
    // The first inactive object of the key in creation order, or nullptr.
    engine::SceneObject* FindUsableObject(const std::string& key);
    // Sets the world Euler angles and position (z = 0), activates, then tells IResetable parts.
    static void UseObject(engine::Vec3 pos, engine::Vec3 rotate, engine::SceneObject* go);
    // Deactivates now (delay 0) or after `delay` seconds of scaled time; the delayed form is
    // lost if the pool's object goes inactive first.
    void CollectObject(engine::SceneObject* go, float delay = 0);
    // Destroys the objects of the key and forgets it; throws std::out_of_range when absent.
    void Clear(const std::string& key);
    // Clear for every key.
    void ClearAll();

    // Makes inactive objects of the key from its template until it holds `count`, so a crowd
    // known ahead takes its objects from the pool instead of growing it while it plays.
    // Throws as CreateObject when the template cannot be loaded.
    void Reserve(const std::string& key, size_t count);
    // The first object of the key in creation order that is active in the hierarchy, or nullptr.
    engine::SceneObject* FirstActiveOf(const std::string& key) const;
    // How many objects the key holds (live or free).
    size_t CountOf(const std::string& key) const;
    // How many objects of the key are active in the hierarchy, kept as the engine reports each
    // change, so a crowd is counted without walking it. An object destroyed while active still
    // counts until its key is cleared.
    size_t ActiveCountOf(const std::string& key) const;

    // Objects ever made under the key (live ones), in creation order.
    std::vector<engine::SceneObject*> ObjectsOf(const std::string& key) const;

    void OnActiveInHierarchyChanged(engine::SceneObject& object, bool active) override;

private:
    // A set of indices as bits, so that collecting and reusing objects allocates nothing
    // once the key's list has reached its size.
    class IndexSet {
    public:
        void insert(size_t i);
        void erase(size_t i);
        bool empty() const { return count_ == 0; }
        // The smallest index in the set; only when not empty.
        size_t smallest() const;

    private:
        std::vector<uint64_t> words_;
        size_t count_ = 0;
        // No word below this one has a bit set.
        mutable size_t lowest_ = 0;
    };
    struct KeyList {
        std::vector<engine::Weak<engine::SceneObject>> objects;
        // Indices into objects of the inactive ones; the smallest is the oldest free object.
        IndexSet free;
        // Objects whose last reported state is active.
        size_t active = 0;
    };
    // Found through the object's activation tag, so a report costs no lookup.
    struct Slot {
        const engine::SceneObject* object = nullptr;
        KeyList* list = nullptr;
        size_t index = 0;
        // The object's last reported state, so a repeated report counts once.
        bool active = false;
    };

    KeyList& ListOf(const std::string& key);
    // The key's list or nullptr, the keys asked for last answered without hashing.
    KeyList* Find(const std::string& key);
    // Puts a free or new object under the battle node or `parent`, places and activates it.
    static engine::SceneObject* Place(engine::SceneObject* go, engine::Vec3 pos,
                                      engine::Vec3 rotate, engine::Transform* parent);
    void Track(KeyList& list, engine::SceneObject& object);
    void StopObserving();
    engine::Routine DelayedCollect(engine::Weak<engine::SceneObject> go, float delay);

    std::unordered_map<std::string, std::unique_ptr<KeyList>> cache;
    // The keys asked for last (the cache's own key strings) with their lists, newest first: a
    // blow takes a popup and now and then a coin per enemy.
    struct Recent {
        const std::string* key = nullptr;
        KeyList* list = nullptr;
    };
    std::array<Recent, 2> recent_{};
    // By the objects' activation tags; a cleared key leaves empty slots for reuse.
    std::vector<Slot> slots_;
    std::vector<size_t> freeSlots_;
};

}  // namespace Common
