// Costs of 2D physics: a crowded step, a circle query among the crowd, a tile-map collider build.
#include <benchmark/benchmark.h>

#include <cmath>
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

// A 100 x 100-cell room walled on its border, a dynamic body walking in it and 2,000 trigger
// bodies moved by their transforms around it.
struct Crowd {
    Crowd() {
        Scene::SetCurrent(&scene);
        SceneObject* gridObject = scene.CreateObject("Grid");
        gridObject->AddComponent<Grid>();
        SceneObject* walls = scene.CreateObject("Walls", &gridObject->transform());
        walls->SetLayer(Layers::NameToLayer("Wall"));
        map = walls->AddComponent<Tilemap>();
        auto tile = std::make_shared<TileAsset>();
        for (int i = 0; i < kMapCells; ++i) {
            map->SetTile({i, 0, 0}, tile);
            map->SetTile({i, kMapCells - 1, 0}, tile);
            map->SetTile({0, i, 0}, tile);
            map->SetTile({kMapCells - 1, i, 0}, tile);
        }
        walls->AddComponent<TilemapCollider2D>();

        const float middle = kMapCells * kCell * 0.5f;
        centre = {middle, middle};
        SceneObject* player = scene.CreateObject("Player");
        player->SetLayer(Layers::NameToLayer("Player"));
        player->transform().SetPosition({middle, middle, 0});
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
        world().OnFixedStep(1.0f / 60);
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
        crowd.world().OnFixedStep(1.0f / 60);
    }
    state.counters["triggerPairs"] = static_cast<double>(crowd.world().triggerPairCount());
}
BENCHMARK(BM_PhysicsStepCrowd)->Unit(benchmark::kMicrosecond);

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
    world.OnFixedStep(1.0f / 60);
    // The step after a change rebuilds the shapes and pairs their new proxies.
    for (auto _ : state) {
        collider->MarkShapeDirty();
        world.OnFixedStep(1.0f / 60);
    }
    state.counters["tiles"] = static_cast<double>(map->tileCount());
    state.counters["rects"] = static_cast<double>(collider->rectCount());
}
BENCHMARK(BM_TilemapColliderRebuild100x100)->Unit(benchmark::kMicrosecond);

}  // namespace
