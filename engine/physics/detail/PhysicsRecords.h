#pragma once
// The physics world's records of its colliders and bodies, and its access to the handles the
// components keep.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

// Reaches the physics handles that the components keep for the world.
struct PhysicsWorldAccess {
    static void*& Record(Collider& c) { return c.record_; }
    static void* Record(const Collider& c) { return c.record_; }
    static PhysicsWorld*& World(Collider& c) { return c.world_; }
    static void*& Record(Rigidbody2D& rb) { return rb.record_; }
    static void* Record(const Rigidbody2D& rb) { return rb.record_; }
    static PhysicsWorld*& World(Rigidbody2D& rb) { return rb.world_; }
    static Vec2& StoredVelocity(Rigidbody2D& rb) { return rb.velocity_; }
};

namespace physics_detail {

using Access = PhysicsWorldAccess;

struct RigidRecord;

// Points a collider or a body at its record and the world for as long as the record lives.
// Destroying a record is the one way a component leaves the world's books: it forgets its
// record and the world with it.
template <class C>
class ComponentLink {
public:
    ComponentLink(C& component, PhysicsWorld& owner, void* record) : component_(component) {
        Access::Record(component) = record;
        Access::World(component) = &owner;
    }
    ~ComponentLink() {
        Access::Record(component_) = nullptr;
        Access::World(component_) = nullptr;
    }
    ComponentLink(const ComponentLink&) = delete;
    ComponentLink& operator=(const ComponentLink&) = delete;

private:
    C& component_;
};

// The world's handle on one collider.
struct ColliderRecord {
    ColliderRecord(Collider& c, PhysicsWorld& owner)
        : link(c, owner, this), collider(&c), object(&c.sceneObject()) {}

    ComponentLink<Collider> link;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    uint32_t id = 0;
    size_t index = 0;
    // The object's body record, when it has a Rigidbody2D in the world.
    RigidRecord* rigid = nullptr;
    // Where the fixtures live: the rigid body, or a body of the collider's own.
    b2Body* body = nullptr;
    bool ownsBody = false;
    std::vector<b2Fixture*> fixtures;
    // The layer the fixtures were filtered with.
    int layer = 0;
    Vec2 scale{1, 1};
    uint32_t version = 0;
    bool dirty = false;
    uint64_t stamp = 0;
};

// The world's handle on one Rigidbody2D.
struct RigidRecord {
    RigidRecord(Rigidbody2D& r, PhysicsWorld& owner)
        : link(r, owner, this), rb(&r), object(&r.sceneObject()) {}

    ComponentLink<Rigidbody2D> link;
    Rigidbody2D* rb = nullptr;
    SceneObject* object = nullptr;
    b2Body* body = nullptr;
    size_t index = 0;
    uint32_t version = 0;
    b2Vec2 lastPosition{0, 0};
    float lastAngle = 0;
    std::vector<ColliderRecord*> colliders;
};

inline ColliderRecord* RecordOf(b2Fixture* f) {
    return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
}

// Frees a record kept in an owning list (its slot takes the last record).
template <class T>
void Drop(std::vector<std::unique_ptr<T>>& list, T* item) {
    const size_t i = item->index;
    list[i] = std::move(list.back());
    list[i]->index = i;
    list.pop_back();
}

}  // namespace physics_detail
}  // namespace engine
