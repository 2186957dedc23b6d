/*
 * Holds one table, shared by the whole process, of which layers collide, and passes physics
 * queries on to a scene's PhysicsWorld. The table is filled from the layer settings on first use,
 * and run-time changes edit it in place. Loads and edits raise a version number, which
 * PhysicsWorld compares when it syncs to decide whether to refilter its fixtures. Circle and ray
 * queries go to the current scene, while collider queries go to the scene that holds the collider.
 */
#include "engine/physics/Physics2D.h"

#include <string>

#include "engine/core/Json.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Bit b of masks[a] is set when layers a and b collide; bit a of masks[b] must always agree.
struct Matrix {
    bool loaded = false;
    uint64_t version = 1;
    uint32_t masks[Layers::kCount];
};

Matrix& TheMatrix() {
    static Matrix m;
    return m;
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Layers::kCount;
}

constexpr const char* kWhere = "settings/Layers.json: collisions";

// The layers a "collisions" entry allows, or every layer when the entry is malformed.
uint32_t ReadAllowed(const std::string& name, const Json& list) {
    if (!list.is_array()) {
        Log::Error("{}.{}: expected a list of layer names", kWhere, name);
        // A malformed entry thus counts as if the layer were not named, whereas an empty list
        // returns 0 and rules out every layer.
        return kAllLayers;
    }
    uint32_t allowed = 0;
    for (const Json& other : list) {
        if (!other.is_string()) {
            Log::Error("{}.{}: expected a layer name, got {}", kWhere, name, other.dump());
            continue;
        }
        const int layer = Layers::NameToLayer(other.get<std::string>());
        if (layer < 0) {
            Log::Error("{}.{}: \"{}\" is not a layer", kWhere, name, other.get<std::string>());
            continue;
        }
        allowed |= 1u << layer;
    }
    return allowed;
}

void Load(Matrix& m) {
    // Set before the settings are read and never cleared, so bad settings are reported once per
    // load and not at every lookup.
    m.loaded = true;
    ++m.version;
    uint32_t allowed[Layers::kCount];
    for (auto& a : allowed) a = kAllLayers;
    const Json& settings = Layers::Settings();
    if (settings.contains("collisions")) {
        const Json& c = settings["collisions"];
        if (!c.is_object()) {
            Log::Error("{}: expected an object of layer names to lists of layer names", kWhere);
        } else {
            for (auto it = c.begin(); it != c.end(); ++it) {
                const int layer = Layers::NameToLayer(it.key());
                if (layer < 0) {
                    Log::Error("{}: \"{}\" is not a layer", kWhere, it.key());
                    continue;
                }
                allowed[layer] = ReadAllowed(it.key(), it.value());
            }
        }
    }
    // A pair collides only when both sides allow it, which keeps the matrix symmetric.
    for (int a = 0; a < Layers::kCount; ++a) {
        // If layer 3 lists only layer 5 and no other layer is named, allowed[3] is 0x20 and
        // masks[3] becomes 0x20. Layer 4 allows 3 but is not allowed back, so the pair stays off,
        // and layer 3 does not even meet itself.
        m.masks[a] = 0;
        for (int b = 0; b < Layers::kCount; ++b)
            if ((allowed[a] >> b & 1u) && (allowed[b] >> a & 1u)) m.masks[a] |= 1u << b;
    }
}

PhysicsWorld* CurrentWorld() {
    Scene* scene = Scene::Current();
    return scene ? &scene->GetSystem<PhysicsWorld>() : nullptr;
}

}  // namespace

void Physics2D::EnsureLoaded() {
    if (!TheMatrix().loaded) Load(TheMatrix());
}

// Recomputes every mask, so changes made through IgnoreLayerCollision are lost.
void Physics2D::ReloadCollisionMatrix() {
    Load(TheMatrix());
}

uint64_t Physics2D::matrixVersion() {
    // Without this a world could store the version from before the first load and then refilter
    // everything for no change.
    EnsureLoaded();
    return TheMatrix().version;
}

bool Physics2D::LayersCollide(int a, int b) {
    // Checked first because the index is also a shift count, and shifting a 32-bit value by a
    // negative count or by 32 or more is undefined.
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    EnsureLoaded();
    return TheMatrix().masks[a] >> b & 1u;
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer)) return 0;
    EnsureLoaded();
    return TheMatrix().masks[layer];
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("IgnoreLayerCollision: layers {} and {} must lie in 0..{}", a, b,
                   Layers::kCount - 1);
        return;
    }
    // Must come before the edit, or a later first load would overwrite it.
    EnsureLoaded();
    Matrix& m = TheMatrix();
    if (ignore) {
        m.masks[a] &= ~(1u << b);
        m.masks[b] &= ~(1u << a);
    } else {
        m.masks[a] |= 1u << b;
        m.masks[b] |= 1u << a;
    }
    ++m.version;
}

std::vector<Collider*> Physics2D::OverlapCircleAll(Vec2 center, float radius, uint32_t mask) {
    PhysicsWorld* world = CurrentWorld();
    return world ? world->OverlapCircleAll(center, radius, mask) : std::vector<Collider*>{};
}

size_t Physics2D::OverlapCircleAll(Vec2 center, float radius, uint32_t mask,
                                   std::vector<Collider*>& out) {
    PhysicsWorld* world = CurrentWorld();
    if (!world) {
        // Keeps results of an earlier query from surviving in a reused list.
        out.clear();
        return 0;
    }
    return world->OverlapCircleAll(center, radius, mask, out);
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) {
    PhysicsWorld* world = CurrentWorld();
    return world ? world->Raycast(origin, direction, distance, mask) : RaycastHit2D{};
}

// Works without a current scene; the collider itself is left out of the result.
std::vector<Collider*> Physics2D::OverlapCollider(const Collider& collider, uint32_t mask) {
    return collider.sceneObject().scene().GetSystem<PhysicsWorld>().OverlapCollider(collider, mask);
}

size_t Physics2D::OverlapCollider(const Collider& collider, uint32_t mask,
                                  std::vector<Collider*>& out) {
    return collider.sceneObject().scene().GetSystem<PhysicsWorld>().OverlapCollider(collider, mask,
                                                                                    out);
}

}  // namespace engine
