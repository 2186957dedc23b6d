// Per-frame work of the render system: culling, sorting and batching 5,000 sprites and 10,000
// tiles in view, into the null renderer (CPU work alone) and into an offscreen surface.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TilemapRenderer.h"
#include "engine/tilemap/Tilemap.h"

namespace {

using namespace engine;

std::shared_ptr<Sprite> SolidSprite(uint8_t shade) {
    Image img;
    img.width = img.height = 16;
    img.rgba.assign(16 * 16 * 4, shade);
    return Sprite::Create(std::make_shared<Texture>(img));
}

// A camera over a 100 x 100 tile map (16 x 16 world units) with 5,000 sprites on it, some of
// them outside the view.
struct World {
    explicit World(int sprites) {
        Time::Reset();
        SceneObject* cam = scene.CreateObject("Camera");
        cam->transform().SetPosition({8, 8, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 8.2f;

        SceneObject* grid = scene.CreateObject("Grid");
        grid->AddComponent<Grid>();
        SceneObject* floor = scene.CreateObject("Floor", &grid->transform());
        auto* map = floor->AddComponent<Tilemap>();
        floor->AddComponent<TilemapRenderer>()->sortingOrder = -100;
        auto tile = std::make_shared<TileAsset>();
        tile->color = {0.3f, 0.3f, 0.35f, 1};
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) map->SetTile({x, y, 0}, tile);

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-2, 18);
        std::uniform_int_distribution<int> order(0, 9);
        std::vector<std::shared_ptr<Sprite>> sheets;
        for (int i = 0; i < 8; ++i) sheets.push_back(SolidSprite(static_cast<uint8_t>(40 + i * 25)));
        for (int i = 0; i < sprites; ++i) {
            SceneObject* o = scene.CreateObject("Sprite");
            o->transform().SetPosition({pos(rng), pos(rng), 0});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->sprite = sheets[static_cast<size_t>(i) % sheets.size()];
            r->sortingOrder = order(rng);
        }
    }
    Scene scene;
    Camera* camera = nullptr;
};

void Report(benchmark::State& state, RenderSystem& system, const Renderer& renderer) {
    state.counters["quads"] = static_cast<double>(system.lastDrawnQuads());
    state.counters["batches"] = static_cast<double>(renderer.stats().batches);
}

void BM_RenderFrameNull(benchmark::State& state) {
    World world(5000);
    NullRenderer renderer(1280, 720);
    auto& system = world.scene.GetSystem<RenderSystem>();
    system.SetRenderer(&renderer);
    for (auto _ : state) world.scene.RunRender();
    Report(state, system, renderer);
}
BENCHMARK(BM_RenderFrameNull)->Unit(benchmark::kMillisecond);

void BM_RenderFrameOffscreen(benchmark::State& state) {
    World world(5000);
    auto renderer = SdlRenderer::Offscreen(1280, 720);
    auto& system = world.scene.GetSystem<RenderSystem>();
    system.SetRenderer(renderer.get());
    for (auto _ : state) world.scene.RunRender();
    Report(state, system, *renderer);
    system.SetRenderer(nullptr);
}
BENCHMARK(BM_RenderFrameOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace
