#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics2D.h"

namespace engine {

class Collider;
class Rigidbody2D;

// The 2D physics of one scene, made on first use by scene.GetSystem<PhysicsWorld>(). Solid
// colliders are Box2D bodies (no gravity); triggers meet in the world's own pass over a uniform
// grid, so thousands of moving triggers need no Box2D body each. Each fixed step:
//   1. objects whose layer changed are refiltered, changed shapes (tile maps) rebuilt;
//   2. objects moved by their transform since the last step are moved in the world;
//   3. trigger contacts are found where everything stands now (overlap at this instant, so a
//      trigger that jumps across another within one step never meets it);
//   4. the world steps; dynamic and kinematic bodies write their positions back;
//   5. trigger contacts that ended, then those that began, are delivered to every component of
//      both objects that overrides OnTriggerEnd / OnTriggerBegin.
// A trigger contact needs a collider that is a trigger, layers that collide, and a dynamic or
// kinematic Rigidbody2D on at least one of the two objects. Deactivating or destroying a
// collider ends its contacts at once; a contact goes on through changes of shape while the
// colliders still touch. Queries see the world as of the last step (or SyncTransforms); they
// include triggers.
class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void OnFixedStep(float dt) override;
    // Moves the world's bodies to their transforms and rebuilds changed shapes now.
    void SyncTransforms();

    // Colliders whose shape overlaps the circle, on layers of the mask, each once.
    std::vector<Collider*> OverlapCircleAll(Vec2 center, float radius, uint32_t mask = kAllLayers);
    // The same into a caller's list (cleared first); returns the count.
    size_t OverlapCircleAll(Vec2 center, float radius, uint32_t mask, std::vector<Collider*>& out);
    // The nearest collider on the mask along the ray (direction need not be unit length; at
    // most 1000 units are searched). A collider holding the origin is hit at distance 0.
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                         float distance = std::numeric_limits<float>::infinity(),
                         uint32_t mask = kAllLayers);
    // Colliders on the mask whose shapes overlap the given collider's (itself excluded);
    // none when the collider is not in the world (disabled).
    std::vector<Collider*> OverlapCollider(const Collider& collider, uint32_t mask = kAllLayers);
    size_t OverlapCollider(const Collider& collider, uint32_t mask, std::vector<Collider*>& out);

    // Bodies in the Box2D world (diagnostics, tests): rigid bodies and solid colliders' own.
    size_t bodyCount() const;
    // Collider pairs now in trigger contact.
    size_t triggerPairCount() const;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody2D;

    void Add(Collider& c);
    void Remove(Collider& c);
    void MarkShapeDirty(Collider& c);
    void Add(Rigidbody2D& rb);
    void Remove(Rigidbody2D& rb);
    void BodySettingsChanged(Rigidbody2D& rb);
    Vec2 VelocityOf(const Rigidbody2D& rb) const;
    void SetVelocity(Rigidbody2D& rb, Vec2 v);
    Vec2 PositionOf(const Rigidbody2D& rb) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
