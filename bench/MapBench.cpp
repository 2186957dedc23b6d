// Costs of the dungeon floor: a whole generation and one flow-field rebuild.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"
#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/TilemapCollider2D.h"
#include "map/MapDemo.h"

namespace {

// A scene holding the shipped map, as the game makes it.
struct MapScene {
    MapScene() {
        engine::Scene::SetCurrent(&scene);
        GlobalSetting::Instance()->BattleSence = &scene.CreateObject("BattleSence")->transform();
        map = Common::ObjectPool::Instance()->CreateObject("Map", {0, 0, 0}, {0, 0, 0}, nullptr)->GetComponent<MapDemo>();
    }
    ~MapScene() { engine::Scene::SetCurrent(nullptr); }
    BenchState saved{{}, engine::LogLevel::Error};
    engine::Scene scene;
    MapDemo* map = nullptr;
};

// Growth, painting, walls, spawn points, then the physics step that rebuilds the wall collider.
void BM_FloorGeneration(benchmark::State& state) {
    MapScene s;
    uint32_t seed = 1;
    size_t areas = 0;
    for (auto _ : state) {
        engine::Clock::Pin(seed++);
        s.map->RandomMap();
        s.scene.RunFixedStep(1.0f / 60);
        areas += s.map->lastAreas().size();
    }
    state.counters["areas/floor"] = benchmark::Counter(static_cast<double>(areas) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FloorGeneration)->Unit(benchmark::kMillisecond);

// One rebuild of the field around the player's cell on the seed-1 floor.
void BM_FlowFieldRebuild(benchmark::State& state) {
    MapScene s;
    engine::Clock::Pin(1);
    s.map->RandomMap();
    int step = 0;
    for (auto _ : state) {
        s.map->UpdatePathfinding({(step++ & 1) ? 1 : 0, 0, 0});
        benchmark::DoNotOptimize(s.map->pathfindingDic.size());
    }
}
BENCHMARK(BM_FlowFieldRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
