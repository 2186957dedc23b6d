#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;

// Every layer in a mask.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// The first collider a ray meets; empty (collider null) when it meets none.
struct RaycastHit2D {
    Collider* collider = nullptr;
    Vec2 point{0, 0};
    // Surface normal at the point, facing the ray's origin.
    Vec2 normal{0, 0};
    // Distance from the origin along the ray.
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// The layer collision matrix and the physics queries of the current scene.
//
// The matrix comes from the "collisions" member of "settings/Layers.json": a layer named there
// collides only with the layers it lists, a layer not named collides with every layer, and a
// pair collides when neither side rules the other out:
//     "collisions": {"Coin": ["Player"], "A*Node": []}
class Physics2D {
public:
    // Whether colliders on layers a and b touch; false for an index outside 0..31.
    static bool LayersCollide(int a, int b);
    // The layers that layer touches, as a mask.
    static uint32_t GetLayerCollisionMask(int layer);
    // Changes one pair at run time, both ways; worlds refilter at their next step.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b) { return !LayersCollide(a, b); }
    // Reads the matrix again from the layer settings (after Layers::Reload).
    static void ReloadCollisionMatrix();
    // Increases with every change of the matrix.
    static uint64_t matrixVersion();

    // Queries on the current scene's world; see PhysicsWorld for what each returns.
    static std::vector<Collider*> OverlapCircleAll(Vec2 center, float radius,
                                                   uint32_t mask = kAllLayers);
    // The same into a caller's list (cleared first), for queries made every frame.
    static size_t OverlapCircleAll(Vec2 center, float radius, uint32_t mask,
                                   std::vector<Collider*>& out);
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                uint32_t mask = kAllLayers);
    static std::vector<Collider*> OverlapCollider(const Collider& collider,
                                                  uint32_t mask = kAllLayers);
    static size_t OverlapCollider(const Collider& collider, uint32_t mask,
                                  std::vector<Collider*>& out);

private:
    static void EnsureLoaded();
};

}  // namespace engine
