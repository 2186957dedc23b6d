// A whole frame of the game under a crowd, through the frame loop into the null renderer: the
// enemies' state machines and walks, the bullets and coins, physics, animators, culling and
// batching. The crowd is the stress run's (app/StressRun.h): one room of a real floor, waves
// off, the player kept alive, the dead and the spent replaced after every frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "app/StressRun.h"
#include "config/GameConfigDataBase.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Time.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr uint32_t kSeed = 3;

// The shipped scene with a running game and its crowd, in a data folder of its own (the consent
// screen is passed as its button would), warmed up.
class CrowdedGame {
public:
    explicit CrowdedGame(const StressCrowd& crowd)
        : data_((std::filesystem::temp_directory_path() /
                 ("lanternfall-framebench-" + std::to_string(::getpid())))
                    .string()),
          previousData_(engine::Paths::PersistentData()) {
        std::filesystem::create_directories(data_);
        engine::Paths::SetPersistentData(data_);
        engine::Time::Reset();
        engine::Clock::FollowGameTime(engine::Clock::SeededStart(kSeed));
        engine::Random::InitState(kSeed);
        engine::Scene::SetCurrent(&scene_);
        if (!engine::LoadSceneFile(scene_, "scenes/Main")) {
            error_ = "the scene scenes/Main does not load";
            return;
        }
        scene_.GetSystem<engine::ui::EventSystem>();
        scene_.GetSystem<engine::RenderSystem>().SetRenderer(&renderer_);
        StressDriver& driver = scene_.GetSystem<StressDriver>();
        if (!driver.Start(crowd, false, kSeed, &error_)) return;
        StressWarmUp(loop_, driver, kFrame);
        ready_ = true;
    }
    ~CrowdedGame() {
        scene_.GetSystem<engine::RenderSystem>().SetRenderer(nullptr);
        GameConfigDataBase::ClearAll();
        engine::Scene::SetCurrent(nullptr);
        engine::Paths::SetPersistentData(previousData_);
        std::filesystem::remove_all(data_);
    }
    CrowdedGame(const CrowdedGame&) = delete;
    CrowdedGame& operator=(const CrowdedGame&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }
    engine::FrameLoop& loop() { return loop_; }

private:
    BenchState saved_{{}, engine::LogLevel::Error};
    std::string data_, previousData_;
    engine::NullRenderer renderer_{1280, 720};
    // Declared after the renderer the scene's render system points at, so it goes first.
    engine::Scene scene_;
    engine::FrameLoop loop_{scene_};
    std::string error_;
    bool ready_ = false;
};

// range(0) enemies with as many bullets and two coins for every five enemies; one iteration is
// one 60 Hz frame. The counters are the frames' median, p99 and max wall-clock time and the heap
// allocations per frame (0 in a sanitizer build, which counts none).
void BM_FrameCrowd(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    const StressCrowd crowd{enemies, enemies, enemies * 2 / 5};
    CrowdedGame game(crowd);
    if (!game.ready()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    FrameMeter meter(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) meter.Tick(game.loop(), kFrame);
    const StressFigures f = meter.Figures();
    state.counters["median_ms"] = f.medianMs;
    state.counters["p99_ms"] = f.p99Ms;
    state.counters["max_ms"] = f.maxMs;
    state.counters["allocs/frame"] = f.allocsPerFrame;
    state.counters["max_allocs"] = static_cast<double>(f.maxAllocs);
    state.counters["enemies"] = enemies;
}
// Fewer frames for the larger crowds, whose frames are long; enough for a p99 each.
BENCHMARK(BM_FrameCrowd)->Arg(500)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrowd)->Arg(2000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrowd)->Arg(5000)->Iterations(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCrowd)->Arg(10000)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
