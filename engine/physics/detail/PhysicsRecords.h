#pragma once
// The physics world's records of its colliders and bodies, and its access to the handles the
// components keep.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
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

// Points a collider or a body at its record and the world for as long as the record serves it.
// Unbinding a record is the one way a component leaves the world's books: it forgets its record
// and the world with it. Records are kept for reuse, so a link binds again.
template <class C>
class ComponentLink {
public:
    ComponentLink() = default;
    ~ComponentLink() { Unbind(); }
    ComponentLink(const ComponentLink&) = delete;
    ComponentLink& operator=(const ComponentLink&) = delete;

    void Bind(C& component, PhysicsWorld& owner, void* record) {
        Unbind();
        component_ = &component;
        Access::Record(component) = record;
        Access::World(component) = &owner;
    }
    void Unbind() {
        if (!component_) return;
        Access::Record(*component_) = nullptr;
        Access::World(*component_) = nullptr;
        component_ = nullptr;
    }

private:
    C* component_ = nullptr;
};

// One shape of a collider in its body's space (the object's, scale applied), as Box2D takes it.
struct LocalShape {
    bool circle = true;
    b2CircleShape circleShape;
    b2PolygonShape polygonShape;
    const b2Shape* shape() const {
        return circle ? static_cast<const b2Shape*>(&circleShape)
                      : static_cast<const b2Shape*>(&polygonShape);
    }
};

// The world's handle on one collider. Every collider takes part in the trigger pass with its
// shapes; a solid collider, or a trigger on a dynamic body (whose mass it shares), also has
// fixtures in Box2D.
struct alignas(64) ColliderRecord {
    void Bind(Collider& c, PhysicsWorld& owner) {
        link.Bind(c, owner, this);
        collider = &c;
        self = &c;
        object = &c.sceneObject();
    }
    // Leaves the component; `self` still tells whether it lives until the record is reused.
    void Unbind() {
        link.Unbind();
        collider = nullptr;
    }

    // What a step writes and compares for a trigger circle that moved lies in its first cache
    // line: where the shapes stand (as of the last step or sync), the transform's version they
    // stand at, and what the world scale was derived from (while these stand, it has not
    // changed).
    b2Transform xf;
    uint32_t version = 0;
    uint32_t parentVersion = 0;
    const Transform* parent = nullptr;
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};
    // What a fuller sync reads lies in the next line.
    SceneObject* object = nullptr;
    // The object's body record, when it has a Rigidbody2D in the world.
    RigidRecord* rigid = nullptr;
    // Where the fixtures live (the rigid body, or a body of the collider's own); null for a
    // trigger only the trigger pass sees.
    b2Body* body = nullptr;
    uint32_t id = 0;
    // The layer the shapes were filtered with.
    int layer = 0;
    // The one circle most colliders are, kept at hand for the pass.
    b2Vec2 circleCenter{0, 0};
    float circleRadius = 0;
    bool oneCircle = false;
    bool trigger = false;
    // On a dynamic or kinematic body: a trigger contact needs one on either side.
    bool moving = false;
    // Changed since the trigger pass last indexed it: queries test its shapes directly.
    bool unindexed = true;
    bool dirty = false;
    bool ownsBody = false;
    Collider* collider = nullptr;
    // Trigger contacts it is in.
    uint32_t contacts = 0;
    Vec2 scale{1, 1};
    uint64_t stamp = 0;
    size_t index = 0;
    std::vector<LocalShape> shapes;
    std::vector<b2Fixture*> fixtures;
    Weak<Collider> self;
    ComponentLink<Collider> link;
};

// The world's handle on one Rigidbody2D. What a step's sync reads and writes of a parked body
// lies in its first cache line.
struct alignas(64) RigidRecord {
    void Bind(Rigidbody2D& r, PhysicsWorld& owner) {
        link.Bind(r, owner, this);
        rb = &r;
        object = &r.sceneObject();
    }

    SceneObject* object = nullptr;
    // Null while the body is parked: a kinematic body carrying no fixture has nothing for Box2D
    // to solve, and every body in its world costs each step, so the record keeps its motion.
    b2Body* body = nullptr;
    uint32_t version = 0;
    // Nothing but a parked body's own motion reads where it stands: the placement waits here
    // until something does.
    bool placePending = false;
    // Parked, whether it has a velocity to move by.
    bool hasVelocity = false;
    b2Vec2 pendingPosition{0, 0};
    float pendingAngle = 0;
    std::vector<ColliderRecord*> colliders;
    ComponentLink<Rigidbody2D> link;
    Rigidbody2D* rb = nullptr;
    size_t index = 0;
    b2Vec2 lastPosition{0, 0};
    float lastAngle = 0;
    // A parked body's place and motion, as Box2D would keep them.
    b2Vec2 parkedPosition{0, 0};
    float parkedAngle = 0;
    b2Vec2 parkedVelocity{0, 0};
    float parkedAngularVelocity = 0;
    bool parkedFixedRotation = false;

    b2Vec2 Position() const { return body ? body->GetPosition() : parkedPosition; }
    float Angle() const { return body ? body->GetAngle() : parkedAngle; }
    b2Vec2 Velocity() const { return body ? body->GetLinearVelocity() : parkedVelocity; }
    float AngularVelocity() const {
        return body ? body->GetAngularVelocity() : parkedAngularVelocity;
    }
    b2Transform Placement() const {
        return body ? body->GetTransform() : b2Transform(parkedPosition, b2Rot(parkedAngle));
    }
    void SetPlacement(b2Vec2 p, float angle) {
        if (body) {
            body->SetTransform(p, angle);
            return;
        }
        parkedPosition = p;
        parkedAngle = angle;
    }
};

inline ColliderRecord* RecordOf(b2Fixture* f) {
    return reinterpret_cast<ColliderRecord*>(f->GetUserData().pointer);
}

// Takes a record out of a list (its slot takes the last record).
template <class T>
void Unlist(std::vector<T*>& list, T* item) {
    const size_t i = item->index;
    list[i] = list.back();
    list[i]->index = i;
    list.pop_back();
}

// Owns records in blocks, so records made one after another lie together in memory; a record
// given back is reused.
template <class T>
class RecordPool {
public:
    T* Get() {
        if (free_.empty()) {
            blocks_.push_back(std::make_unique<T[]>(kBlock));
            T* block = blocks_.back().get();
            for (size_t i = kBlock; i-- > 0;) free_.push_back(block + i);
        }
        T* r = free_.back();
        free_.pop_back();
        return r;
    }
    void Put(T* r) { free_.push_back(r); }

private:
    static constexpr size_t kBlock = 128;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::vector<T*> free_;
};

}  // namespace physics_detail
}  // namespace engine
