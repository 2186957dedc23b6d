// Costs of 2D physics: a crowded step, the game's trigger mix, the enemies' sight rays and a
// circle query among the crowd, a tile-map collider build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tilemap.h"

namespace {

using namespace engine;

constexpr int kMapCells = 100;
constexpr int kTriggers = 2000;
constexpr float kCell = 0.16f;
constexpr float kStep = 1.0f / 60;

double ThreadMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// A square room of `cells` tiles walled on its border, with its lower left corner at the origin.
Tilemap* WalledRoom(Scene& scene, int cells) {
    SceneObject* gridObject = scene.CreateObject("Grid");
    gridObject->AddComponent<Grid>();
    SceneObject* walls = scene.CreateObject("Walls", &gridObject->transform());
    walls->SetLayer(Layers::NameToLayer("Wall"));
    auto* map = walls->AddComponent<Tilemap>();
    auto tile = std::make_shared<TileAsset>();
    for (int i = 0; i < cells; ++i) {
        map->SetTile({i, 0, 0}, tile);
        map->SetTile({i, cells - 1, 0}, tile);
        map->SetTile({0, i, 0}, tile);
        map->SetTile({cells - 1, i, 0}, tile);
    }
    walls->AddComponent<TilemapCollider2D>();
    return map;
}

// A 100 x 100-cell room walled on its border, a dynamic body walking in it and 2,000 trigger
// bodies moved by their transforms around it.
struct Crowd {
    Crowd() {
        Scene::SetCurrent(&scene);
        map = WalledRoom(scene, kMapCells);
        const float middle = kMapCells * kCell * 0.5f;
        centre = {middle, middle};
        SceneObject* player = scene.CreateObject("Player");
        player->SetLayer(Layers::NameToLayer("Player"));
        player->transform().SetPosition({middle, middle, 0});
        playerTransform = &player->transform();
        auto* rb = player->AddComponent<Rigidbody2D>();
        rb->SetFixedRotation(true);
        player->AddComponent<CircleCollider2D>();
        rb->SetLinearVelocity({0.3f, 0.2f});

        for (int i = 0; i < kTriggers; ++i) {
            SceneObject* o = scene.CreateObject("Enemy");
            o->SetLayer(Layers::NameToLayer("Enemies"));
            auto* body = o->AddComponent<Rigidbody2D>();
            body->SetBodyType(RigidbodyType2D::Kinematic);
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(0.06f);
            c->SetTrigger(true);
            enemies.push_back(&o->transform());
        }
        Place(0);
        world().OnFixedStep(kStep);
    }
    ~Crowd() { Scene::SetCurrent(nullptr); }

    PhysicsWorld& world() { return scene.GetSystem<PhysicsWorld>(); }

    // Rings of enemies around the centre, turning with the phase.
    void Place(float phase) {
        for (int i = 0; i < kTriggers; ++i) {
            const float radius = 0.2f + 7.0f * static_cast<float>(i % 40) / 40.0f;
            const float angle = phase + static_cast<float>(i) * 2.39996f;
            enemies[static_cast<size_t>(i)]->SetPosition(
                {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0});
        }
    }

    Scene scene;
    Tilemap* map = nullptr;
    Transform* playerTransform = nullptr;
    Vec2 centre{0, 0};
    std::vector<Transform*> enemies;
};

void BM_PhysicsStepCrowd(benchmark::State& state) {
    Crowd crowd;
    float phase = 0;
    for (auto _ : state) {
        phase += 0.01f;
        state.PauseTiming();
        crowd.Place(phase);
        state.ResumeTiming();
        crowd.world().OnFixedStep(kStep);
    }
    // Pairs at a fixed phase with the player back in the middle, the same however many steps ran.
    crowd.Place(0);
    crowd.playerTransform->SetPosition({crowd.centre.x, crowd.centre.y, 0});
    crowd.world().OnFixedStep(kStep);
    state.counters["triggerPairs"] = static_cast<double>(crowd.world().triggerPairCount());
}
BENCHMARK(BM_PhysicsStepCrowd)->Unit(benchmark::kMicrosecond);

// The game's crowd: enemies (trigger circles with no body, moved by their transforms), bullets
// (trigger circles on kinematic bodies, moved by their transforms), coins (trigger circles with
// no body, drifting), a player on a dynamic body and the walls of the room around them.
struct TriggerMix {
    struct Mover {
        Transform* transform;
        Vec2 velocity;
    };

    // `scale` times 5,000 enemies, 5,000 bullets and 2,000 coins in a room of `scale` times
    // 14 x 14 units (the same density), or spread over `side` units when side > 0; the bullets
    // on `bulletLayer`; under a node per kind, as the game's pools keep them, when `nodes`.
    TriggerMix(double scale, float side, const char* bulletLayer = "PlayerBollet",
               bool nodes = false) {
        Scene::SetCurrent(&scene);
        const float roomSide = side > 0 ? side : 14.0f * static_cast<float>(std::sqrt(scale));
        const int cells = static_cast<int>(std::ceil(roomSide / kCell)) + 2;
        WalledRoom(scene, cells);
        // The open floor inside the border tiles.
        lo = {kCell + 0.1f, kCell + 0.1f};
        hi = lo + Vec2(roomSide - 0.2f);

        SceneObject* player = scene.CreateObject("Player");
        player->SetLayer(Layers::NameToLayer("Player"));
        const Vec2 mid = (lo + hi) * 0.5f;
        player->transform().SetPosition({mid.x, mid.y, 0});
        playerTransform = &player->transform();
        auto* rb = player->AddComponent<Rigidbody2D>();
        rb->SetFixedRotation(true);
        auto* body = player->AddComponent<CircleCollider2D>();
        body->SetRadius(0.055f);
        body->SetOffset({0, -0.06f});
        rb->SetLinearVelocity({0.3f, 0.2f});

        const auto count = [&](int n) { return static_cast<int>(n * scale); };
        const auto node = [&](const char* name) {
            return nodes ? &scene.CreateObject(name)->transform() : nullptr;
        };
        Spawn(count(5000), "Enemies", 0.07f, {0, -0.04f}, false, 0.6f, node("Enemies"));
        Spawn(count(5000), bulletLayer, 0.05f, {0, 0}, true, 3.0f, node("Bullets"));
        Spawn(count(2000), "Coin", 0.05f, {0, 0}, false, 0.2f, node("Coins"));
        for (int i = 0; i < 10; ++i) Step();
    }
    ~TriggerMix() { Scene::SetCurrent(nullptr); }

    PhysicsWorld& world() { return scene.GetSystem<PhysicsWorld>(); }

    void Spawn(int n, const char* layer, float radius, Vec2 offset, bool kinematic, float speed,
               Transform* parent = nullptr) {
        const int layerIndex = Layers::NameToLayer(layer);
        for (int i = 0; i < n; ++i) {
            SceneObject* o = scene.CreateObject(layer, parent);
            o->SetLayer(layerIndex);
            const float u = Hash01(), v = Hash01(), a = Hash01() * 6.2831853f;
            o->transform().SetPosition({lo.x + (hi.x - lo.x) * u, lo.y + (hi.y - lo.y) * v, 0});
            if (kinematic) o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(radius);
            c->SetOffset(offset);
            c->SetTrigger(true);
            movers.push_back({&o->transform(), {speed * std::cos(a), speed * std::sin(a)}});
        }
    }

    float Hash01() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }

    // What each object's per-frame component does: move on, turning back at the room's edge;
    // all but one in `stillEvery` of them (0: all move).
    void Move(size_t stillEvery = 0) {
        for (size_t i = 0; i < movers.size(); ++i) {
            if (stillEvery && i % stillEvery == 0) continue;
            Mover& m = movers[i];
            Vec3 p = m.transform->position();
            p.x += m.velocity.x * kStep;
            p.y += m.velocity.y * kStep;
            if (p.x < lo.x || p.x > hi.x) m.velocity.x = -m.velocity.x;
            if (p.y < lo.y || p.y > hi.y) m.velocity.y = -m.velocity.y;
            m.transform->SetPosition(p);
        }
    }

    void Step() {
        Move();
        world().OnFixedStep(kStep);
    }

    Scene scene;
    Transform* playerTransform = nullptr;
    Vec2 lo{0, 0}, hi{0, 0};
    uint32_t seed = 12345;
    std::vector<Mover> movers;
};

// Arguments: the crowd as a per-mille of the full mix, and the side of the floor in units
// (0: a room of the same density as 14 x 14 units for the full mix).
// With `nodes`, the objects stand under a node per kind; one in `stillEvery` of them stays put
// (1: all; 0: none).
void RunTriggerMix(benchmark::State& state, const char* bulletLayer, bool nodes = false,
                   size_t stillEvery = 0) {
    const double scale = static_cast<double>(state.range(0)) / 1000.0;
    TriggerMix mix(scale, static_cast<float>(state.range(1)), bulletLayer, nodes);
    // Wall-clock and this thread's CPU time of each step: on a shared machine the second
    // leaves out the time other processes held the core.
    std::vector<double> wall, cpu;
    wall.reserve(1 << 16);
    cpu.reserve(1 << 16);
    size_t pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mix.Move(stillEvery);
        state.ResumeTiming();
        const double c0 = ThreadMilliseconds();
        const auto t0 = std::chrono::steady_clock::now();
        mix.world().OnFixedStep(kStep);
        const auto t1 = std::chrono::steady_clock::now();
        cpu.push_back(ThreadMilliseconds() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        pairs += mix.world().triggerPairCount();
    }
    const auto at = [](std::vector<double>& v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
    };
    state.counters["median_ms"] = at(wall, 0.5);
    state.counters["p99_ms"] = at(wall, 0.99);
    state.counters["cpu_median_ms"] = at(cpu, 0.5);
    state.counters["cpu_p99_ms"] = at(cpu, 0.99);
    state.counters["bodies"] = static_cast<double>(mix.world().bodyCount());
    state.counters["triggerPairs"] =
        wall.empty() ? 0.0 : static_cast<double>(pairs) / static_cast<double>(wall.size());
}

// The player's bullets, which meet the enemies.
void BM_PhysicsTriggerMix(benchmark::State& state) {
    RunTriggerMix(state, "PlayerBollet");
}
BENCHMARK(BM_PhysicsTriggerMix)
    ->Args({1000, 0})
    ->Args({1000, 48})
    ->Args({250, 0})
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The enemies' bullets, as in the stress run: they meet only the player and the walls, so few
// cells hold a pair that may touch.
void BM_PhysicsTriggerMixEnemyShots(benchmark::State& state) {
    RunTriggerMix(state, "EnemyBollet");
}
BENCHMARK(BM_PhysicsTriggerMixEnemyShots)
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The stress run's quiet step: the enemies' bullets, every object under its pool's node, nine in
// ten of them moving (argument 10) or all standing still (1).
void BM_PhysicsQuietCrowd(benchmark::State& state) {
    RunTriggerMix(state, "EnemyBollet", true, static_cast<size_t>(state.range(2)));
}
BENCHMARK(BM_PhysicsQuietCrowd)
    ->Args({1000, 0, 10})
    ->Args({1000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

void BM_PhysicsOverlapCircleCrowd(benchmark::State& state) {
    Crowd crowd;
    std::vector<Collider*> found;
    const uint32_t mask = Layers::GetMask({"Enemies"});
    for (auto _ : state) {
        crowd.world().OverlapCircleAll(crowd.centre, 1.0f, mask, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_PhysicsOverlapCircleCrowd)->Unit(benchmark::kMicrosecond);

// A lantern's sweep through the full mix in one room: a circle holding thousands of enemies.
void BM_PhysicsOverlapCircleMix(benchmark::State& state) {
    TriggerMix mix(1.0, 0, "EnemyBollet", true);
    std::vector<Collider*> found;
    const uint32_t mask = Layers::GetMask({"Enemies"});
    const Vec2 middle = (mix.lo + mix.hi) * 0.5f;
    const float radius = static_cast<float>(state.range(0)) / 100.0f;
    for (auto _ : state) {
        mix.world().OverlapCircleAll(middle, radius, mask, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
}
BENCHMARK(BM_PhysicsOverlapCircleMix)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);

// The enemies' line-of-sight rays of one frame (a quarter of the enemies, to the player, on the
// walls and the player) through the full mix in one room, and the same spread over 48 units.
void BM_PhysicsSightRays(benchmark::State& state) {
    TriggerMix mix(1.0, static_cast<float>(state.range(0)));
    const uint32_t mask = Layers::GetMask({"Wall", "Player"});
    const Vec2 player = (mix.lo + mix.hi) * 0.5f;
    const size_t enemies = 5000;
    size_t seen = 0, rays = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < enemies; i += 4) {
            const Vec3 p = mix.movers[i].transform->position();
            const Vec2 to = player - Vec2(p.x, p.y);
            const RaycastHit2D hit = mix.world().Raycast({p.x, p.y}, to, glm::length(to), mask);
            seen += hit ? 1 : 0;
            ++rays;
        }
    }
    state.counters["rays"] = static_cast<double>(rays) / static_cast<double>(state.iterations());
    state.counters["hits"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSightRays)->Arg(0)->Arg(48)->Unit(benchmark::kMicrosecond);

// The stress run's state-machine tick: every one of the 5,000 enemies of the quiet crowd casts
// its sight ray to where the player stands, on the walls and the player, from inside the crowd.
void BM_PhysicsSightRaysCrowd(benchmark::State& state) {
    TriggerMix mix(1.0, 0, "EnemyBollet", true);
    const uint32_t mask = Layers::GetMask({"Wall", "Player"});
    const size_t enemies = 5000;
    size_t seen = 0;
    for (auto _ : state) {
        const Vec3 at = mix.playerTransform->position();
        for (size_t i = 0; i < enemies; ++i) {
            const Vec3 p = mix.movers[i].transform->position();
            const Vec2 to = Vec2(at.x, at.y) - Vec2(p.x, p.y);
            const RaycastHit2D hit = mix.world().Raycast({p.x, p.y}, to, glm::length(to), mask);
            seen += hit ? 1 : 0;
        }
    }
    state.counters["hits"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSightRaysCrowd)->Unit(benchmark::kMicrosecond);

// Scattered walls over a whole 100 x 100 map (about 4,000 tiles), rebuilt by one step.
void BM_TilemapColliderRebuild100x100(benchmark::State& state) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Walls");
    auto* map = o->AddComponent<Tilemap>();
    auto tile = std::make_shared<TileAsset>();
    for (int x = 0; x < kMapCells; ++x)
        for (int y = 0; y < kMapCells; ++y)
            if ((x * 7 + y * 13) % 3 == 0 || x % 10 == 0) map->SetTile({x, y, 0}, tile);
    auto* collider = o->AddComponent<TilemapCollider2D>();
    PhysicsWorld& world = scene.GetSystem<PhysicsWorld>();
    world.OnFixedStep(kStep);
    // The step after a change rebuilds the shapes and pairs their new proxies.
    for (auto _ : state) {
        collider->MarkShapeDirty();
        world.OnFixedStep(kStep);
    }
    state.counters["tiles"] = static_cast<double>(map->tileCount());
    state.counters["rects"] = static_cast<double>(collider->rectCount());
}
BENCHMARK(BM_TilemapColliderRebuild100x100)->Unit(benchmark::kMicrosecond);

}  // namespace
