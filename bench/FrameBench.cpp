// A whole frame of the game under a crowd, through the frame loop into the null renderer: the
// enemies' state machines and walks, the bullets and coins, physics, animators, culling and
// batching. The crowd is the stress run's (app/StressRun.h): one room of a real floor, waves
// off, the player kept alive, the dead and the spent replaced after every frame.
#include <benchmark/benchmark.h>

#include "CrowdedGame.h"

namespace {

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
    for (auto _ : state) meter.Tick(game.loop(), kCrowdFrame);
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
