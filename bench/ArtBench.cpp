// Cost of generating the art and sound set, so that the generator does not slow down unnoticed.
#include <benchmark/benchmark.h>

#include "tools/art/ArtSet.h"

namespace {

void BM_GenerateImages(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::GenerateImages());
}
BENCHMARK(BM_GenerateImages)->Unit(benchmark::kMillisecond);

void BM_GenerateAudio(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::GenerateAudio());
}
BENCHMARK(BM_GenerateAudio)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateAll(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::GenerateAll());
}
BENCHMARK(BM_GenerateAll)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
