// Costs of the game core: pooled object reuse and cached resource loads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"

namespace {

// A temporary assets folder with one template listed in the index.
struct PoolAssets {
    PoolAssets() {
        root = (std::filesystem::temp_directory_path() / "lanternfall-gamecore-bench").string();
        std::filesystem::create_directories(root + "/resources/Items");
        std::filesystem::create_directories(root + "/streaming");
        std::ofstream(root + "/resources/Items/Bullet.object.json") << R"({"name": "Bullet"})";
        std::ofstream(root + "/streaming/ConfigMap.txt") << "Bullet = Items/Bullet\n";
        std::ofstream(root + "/streaming/ConfigAssets.txt") << "x = y\n";
        std::ofstream(root + "/streaming/ConfigCsv.txt") << "x = y\n";
        saved = std::make_unique<BenchState>(root);
    }
    ~PoolAssets() {
        saved.reset();
        std::filesystem::remove_all(root);
    }
    std::string root;
    std::unique_ptr<BenchState> saved;
};

// One CreateObject + CollectObject cycle with `live` objects of the same key in use.
void BM_PoolCycleWithLiveObjects(benchmark::State& state) {
    PoolAssets assets;
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto* registry = scene.CreateObject("GlobalSetting")->AddComponent<GlobalSetting>();
    registry->BattleSence = &scene.CreateObject("BattleSence")->transform();
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    const auto live = static_cast<int>(state.range(0));
    for (int i = 0; i < live; ++i) pool->CreateObject("Bullet", {1, 1, 0}, {}, nullptr);
    for (auto _ : state) {
        engine::SceneObject* const o = pool->CreateObject("Bullet", {1, 1, 0}, {}, nullptr);
        pool->CollectObject(o);
        benchmark::DoNotOptimize(o);
    }
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_PoolCycleWithLiveObjects)->Arg(10)->Arg(500)->Arg(5000);

// A Load of a cached name with information logging off.
void BM_CachedLoad(benchmark::State& state) {
    PoolAssets assets;
    ResourceManager::Load<engine::ObjectTemplate>("Bullet");
    for (auto _ : state)
        benchmark::DoNotOptimize(ResourceManager::Load<engine::ObjectTemplate>("Bullet"));
}
BENCHMARK(BM_CachedLoad);

}  // namespace
