// Costs of the dungeon floor: whole generations, one flow-field rebuild and the tile map's cell
// operations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/tilemap/Tilemap.h"
#include "map/MapDemo.h"

namespace {

// A scene holding the shipped map, as the game makes it.
struct MapScene {
    MapScene() {
        engine::Scene::SetCurrent(&scene);
        GlobalSetting::Instance()->BattleSence = &scene.CreateObject("BattleSence")->transform();
        map = Common::ObjectPool::Instance()
                  ->CreateObject("Map", {0, 0, 0}, {0, 0, 0}, nullptr)
                  ->GetComponent<MapDemo>();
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
    state.counters["areas/floor"] =
        benchmark::Counter(static_cast<double>(areas) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FloorGeneration)->Unit(benchmark::kMillisecond);

// This thread's processor time in milliseconds: on a loaded machine it leaves out the time
// the thread waited for a core.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The floors of seeds 1 to 10,000, each timed alone (generation and the collider's step): the
// median, 99th percentile and slowest floor in milliseconds, by the wall clock and by this
// thread's processor time. The whole sweep is one iteration.
void BM_FloorGenerationSeeds(benchmark::State& state) {
    MapScene s;
    constexpr uint32_t kSeeds = 10000;
    std::vector<double> wall(kSeeds), cpu(kSeeds);
    // Pool and caches warm, as in a run that has already made floors.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        engine::Clock::Pin(seed);
        s.map->RandomMap();
        s.scene.RunFixedStep(1.0f / 60);
    }
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            engine::Clock::Pin(seed);
            const double c0 = ThreadMs();
            const auto t0 = std::chrono::steady_clock::now();
            s.map->RandomMap();
            s.scene.RunFixedStep(1.0f / 60);
            const auto t1 = std::chrono::steady_clock::now();
            cpu[seed - 1] = ThreadMs() - c0;
            wall[seed - 1] = std::chrono::duration<double, std::milli>(t1 - t0).count();
        }
    }
    for (auto* v : {&wall, &cpu}) std::sort(v->begin(), v->end());
    state.counters["median_ms"] = wall[kSeeds / 2];
    state.counters["p99_ms"] = wall[kSeeds * 99 / 100];
    state.counters["max_ms"] = wall.back();
    state.counters["cpu_median_ms"] = cpu[kSeeds / 2];
    state.counters["cpu_p99_ms"] = cpu[kSeeds * 99 / 100];
    state.counters["cpu_max_ms"] = cpu.back();
}
BENCHMARK(BM_FloorGenerationSeeds)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The first rebuild on a fresh floor, which also takes the field's copy of the floor map.
void BM_FlowFieldFirstRebuild(benchmark::State& state) {
    MapScene s;
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Clock::Pin(seed++);
        s.map->RandomMap();
        state.ResumeTiming();
        s.map->UpdatePathfinding({0, 0, 0});
        benchmark::DoNotOptimize(s.map->pathfindingDic.size());
    }
}
BENCHMARK(BM_FlowFieldFirstRebuild)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// Painting a 120 x 120 block of one tile onto an emptied map, as a floor's walls are painted.
void BM_TilemapSetTile(benchmark::State& state) {
    engine::Scene scene;
    auto* map = scene.CreateObject("Map")->AddComponent<engine::Tilemap>();
    const auto tile = std::make_shared<engine::TileAsset>();
    for (auto _ : state) {
        map->ClearAllTiles();
        for (int x = -60; x < 60; ++x)
            for (int y = -60; y < 60; ++y) map->SetTile({x, y, 0}, tile);
    }
    state.SetItemsProcessed(state.iterations() * 120 * 120);
}
BENCHMARK(BM_TilemapSetTile)->Unit(benchmark::kMicrosecond);

// Reading every cell of a 160 x 160 window around a half-filled 120 x 120 block.
void BM_TilemapGetTile(benchmark::State& state) {
    engine::Scene scene;
    auto* map = scene.CreateObject("Map")->AddComponent<engine::Tilemap>();
    const auto tile = std::make_shared<engine::TileAsset>();
    for (int x = -60; x < 60; ++x)
        for (int y = -60; y < 60; ++y)
            if ((x + y) & 1) map->SetTile({x, y, 0}, tile);
    for (auto _ : state) {
        size_t found = 0;
        for (int x = -80; x < 80; ++x)
            for (int y = -80; y < 80; ++y) found += map->GetTile({x, y, 0}) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 160 * 160);
}
BENCHMARK(BM_TilemapGetTile)->Unit(benchmark::kMicrosecond);

}  // namespace
