// Costs of the engine core: instantiating templates and running frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace {

class BenchTicker : public engine::Component {
public:
    float acc = 0;
    void OnUpdate() override { acc += engine::Time::deltaTime(); }
};

class BenchIdle : public engine::Component {
public:
    int value = 0;
    static void Reflect(engine::Fields<BenchIdle>& f) { f.Field("value", &BenchIdle::value); }
};
ENGINE_REGISTER_COMPONENT(BenchIdle, "BenchIdle");

// Writes a template of 20 objects (a root and 19 children, 2 components each) into a temp folder.
std::string WriteTwentyObjectTemplate() {
    const std::string root = (std::filesystem::temp_directory_path() / "lanternfall-bench").string();
    std::filesystem::create_directories(root + "/resources/settings");
    std::string children;
    for (int i = 0; i < 19; ++i) {
        if (i) children += ",";
        children += R"({"name": "c)" + std::to_string(i) +
                    R"(", "position": [1, 2, 0], "components": [{"type": "BenchIdle", "value": 1}, {"type": "BenchIdle"}]})";
    }
    std::ofstream(root + "/resources/twenty.object.json")
        << R"({"name": "Twenty", "components": [{"type": "BenchIdle"}, {"type": "BenchIdle"}], "children": [)" << children
        << "]}";
    return root;
}

void BM_InstantiateTwentyObjectTemplate(benchmark::State& state) {
    BenchState saved(WriteTwentyObjectTemplate(), engine::LogLevel::Error);
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto t = engine::Resources::LoadTemplate("twenty");
    if (!t) {
        state.SkipWithError("template did not load");
        engine::Scene::SetCurrent(nullptr);
        return;
    }
    for (auto _ : state) {
        // A const pointer: the read-write form of DoNotOptimize can hand back a clobbered
        // pointer under GCC with sanitizers.
        engine::SceneObject* const o = t->Instantiate();
        benchmark::DoNotOptimize(o);
        state.PauseTiming();
        engine::SceneObject::Destroy(o);
        scene.FlushDestroys();
        state.ResumeTiming();
    }
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_InstantiateTwentyObjectTemplate);

// One frame with `total` components of which `ticking` have a per-frame step: the cost should
// follow the second number, not the first.
void BM_FrameWithMostlyIdleComponents(benchmark::State& state) {
    const int total = static_cast<int>(state.range(0));
    const int ticking = static_cast<int>(state.range(1));
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    engine::FrameLoop loop(scene);
    for (int i = 0; i < total; ++i) {
        engine::SceneObject* o = scene.CreateObject("o");
        if (i < ticking)
            o->AddComponent<BenchTicker>();
        else
            o->AddComponent<BenchIdle>();
    }
    loop.Tick(1.0f / 60);
    for (auto _ : state) loop.Tick(1.0f / 60);
    state.counters["components"] = total;
    state.counters["ticking"] = ticking;
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_FrameWithMostlyIdleComponents)->Args({10000, 1000})->Args({1000, 1000})->Args({100000, 1000});

}  // namespace
