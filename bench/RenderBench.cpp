// Per-frame work of the render system: culling, sorting and batching 5,000 sprites and 10,000
// tiles in view, into the null renderer (CPU work alone) and into an offscreen surface; a
// moving crowd of which a small view shows a part, as the game's cameras see it; and the
// transform work of a crowd that lives under one scene parent.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light2D.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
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

// A sheet of 4 x 4 cells of 16 x 16 texels, each cell its own shade.
Image SheetImage(int seed) {
    Image img;
    img.width = img.height = 64;
    img.rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &img.rgba[static_cast<size_t>(y * 64 + x) * 4];
            const int cell = (y / 16) * 4 + x / 16;
            p[0] = static_cast<uint8_t>(40 + seed * 20);
            p[1] = static_cast<uint8_t>(cell * 15);
            p[2] = static_cast<uint8_t>(x * 4);
            p[3] = 255;
        }
    return img;
}

// Sprite sheets and a tile sheet written as PNG files under a temporary assets folder and loaded
// by path, as the game loads its art.
class SheetAssets {
public:
    SheetAssets() : root_(MakeRoot()), state_(root_) {
        std::filesystem::create_directories(root_ + "/resources/sprites");
        for (int i = 0; i < 9; ++i) {
            const std::string name = i == 8 ? "Tiles" : "Sheet" + std::to_string(i);
            ImageFile::SavePng(root_ + "/resources/sprites/" + name + ".png", SheetImage(i));
            Files::WriteAtomic(root_ + "/resources/sprites/" + name + ".sprite.json",
                               R"({"cell": [16, 16]})");
        }
        Sprite::ClearCache();
    }
    ~SheetAssets() {
        Sprite::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    static std::string MakeRoot() {
        auto dir = std::filesystem::temp_directory_path() /
                   ("lf-render-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }
    std::string root_;
    BenchState state_;
};

enum class Art { Solid, Sheets };

// A camera over a 100 x 100 tile map (16 x 16 world units) with 5,000 sprites on it, some of
// them outside the view. Solid art: tiles of a colour and sprites of 8 textures made in code;
// sheet art: tiles and sprites are cells of PNG sheets loaded by path.
struct World {
    World(int sprites, Art art) {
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
        std::vector<std::shared_ptr<TileAsset>> tiles;
        for (int i = 0; i < 4; ++i) {
            auto tile = std::make_shared<TileAsset>();
            tile->color = {0.3f, 0.3f, 0.35f, 1};
            if (art == Art::Sheets) tile->sprite = "sprites/Tiles#" + std::to_string(i);
            tiles.push_back(tile);
        }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                map->SetTile({x, y, 0}, tiles[static_cast<size_t>((x * 7 + y * 3) % 4)]);

        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-2, 18);
        std::uniform_int_distribution<int> order(0, 9);
        std::vector<std::shared_ptr<Sprite>> looks;
        if (art == Art::Solid) {
            for (int i = 0; i < 8; ++i)
                looks.push_back(SolidSprite(static_cast<uint8_t>(40 + i * 25)));
        } else {
            ReadContext ctx("bench");
            for (int sheet = 0; sheet < 8; ++sheet)
                for (int cell = 0; cell < 16; ++cell)
                    looks.push_back(Sprite::Load(
                        "sprites/Sheet" + std::to_string(sheet) + "#" + std::to_string(cell), ctx));
        }
        std::uniform_int_distribution<size_t> look(0, looks.size() - 1);
        for (int i = 0; i < sprites; ++i) {
            SceneObject* o = scene.CreateObject("Sprite");
            o->transform().SetPosition({pos(rng), pos(rng), 0});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->sprite =
                looks[art == Art::Solid ? static_cast<size_t>(i) % looks.size() : look(rng)];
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

void RunNull(benchmark::State& state, Art art) {
    World world(5000, art);
    NullRenderer renderer(1280, 720);
    auto& system = world.scene.GetSystem<RenderSystem>();
    system.SetRenderer(&renderer);
    for (auto _ : state) world.scene.RunRender();
    Report(state, system, renderer);
}

void BM_RenderFrameNull(benchmark::State& state) {
    RunNull(state, Art::Solid);
}
BENCHMARK(BM_RenderFrameNull)->Unit(benchmark::kMillisecond);

void BM_RenderFrameNullSheets(benchmark::State& state) {
    SheetAssets assets;
    RunNull(state, Art::Sheets);
}
BENCHMARK(BM_RenderFrameNullSheets)->Unit(benchmark::kMillisecond);

void BM_RenderFrameOffscreen(benchmark::State& state) {
    World world(5000, Art::Solid);
    auto renderer = SdlRenderer::Offscreen(1280, 720);
    auto& system = world.scene.GetSystem<RenderSystem>();
    system.SetRenderer(renderer.get());
    for (auto _ : state) world.scene.RunRender();
    Report(state, system, *renderer);
    system.SetRenderer(nullptr);
}
BENCHMARK(BM_RenderFrameOffscreen)->Unit(benchmark::kMillisecond);

// The game's crowd in one 14 x 14-unit room: each enemy a root with a body sprite and a scaled
// glow sprite carrying a light, bullets and coins a sprite each, all moving every frame. A main
// camera of the game's size over part of the room with the light map, an overlay camera that
// draws only its own layer, and a camera filming into a texture.
struct Crowd {
    Crowd(int enemies, int bullets, int coins) {
        Time::Reset();
        SceneObject* cam = scene.CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 1.92f;
        SceneObject* ui = scene.CreateObject("UICamera");
        ui->SetLayer(5);
        Camera* overlay = ui->AddComponent<Camera>();
        overlay->renderType = CameraRenderType::Overlay;
        overlay->cullingMask = 1u << 5;
        camera->cameraStack.push_back(overlay);
        SceneObject* mini = scene.CreateObject("Mini");
        mini->transform().SetPosition({4, 4, -10});
        Camera* miniCamera = mini->AddComponent<Camera>();
        miniCamera->orthographicSize = 1.2f;
        miniCamera->targetTexture = std::make_shared<RenderTexture>(512, 384);
        scene.CreateObject("Ambient")->AddComponent<Light2D>()->lightType = Light2DType::Global;

        std::vector<std::shared_ptr<Sprite>> bodies;
        for (int i = 0; i < 4; ++i)
            bodies.push_back(SolidSprite(static_cast<uint8_t>(60 + i * 30)));
        auto glow = SolidSprite(200), bullet = SolidSprite(230), coin = SolidSprite(250);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(-7, 7);
        auto root = [&](const char* name) {
            SceneObject* o = scene.CreateObject(name);
            o->transform().SetPosition({pos(rng), pos(rng), 0});
            movers.push_back(&o->transform());
            return o;
        };
        auto sprite = [this](SceneObject* o, std::shared_ptr<Sprite> look, int order) {
            auto* r = o->AddComponent<SpriteRenderer>();
            r->sprite = std::move(look);
            r->sortingOrder = order;
            sprites.push_back(r);
            return r;
        };
        for (int i = 0; i < enemies; ++i) {
            SceneObject* enemy = root("Enemy");
            sprite(scene.CreateObject("Sprite", &enemy->transform()),
                   bodies[static_cast<size_t>(i) % 4], 9);
            SceneObject* g = scene.CreateObject("Glow", &enemy->transform());
            g->transform().SetLocalScale({2.2f, 2.2f, 1});
            sprite(g, glow, 8)->color = {1, 0.2f, 0.2f, 0.5f};
            auto* light = g->AddComponent<Light2D>();
            light->size = 0.28f;
            light->intensity = 0.7f;
        }
        for (int i = 0; i < bullets; ++i) sprite(root("Bullet"), bullet, 10);
        for (int i = 0; i < coins; ++i) sprite(root("Coin"), coin, 5);
    }
    // Every mover takes a small step, as the crowd does each frame; the world matrices are
    // brought up to date after it, as the game's physics and logic do before the render.
    // `churn` sprites, a different few each frame, are switched off and on again, as pooled
    // bullets and respawned enemies come and go.
    void Step(size_t every = 1, size_t churn = 0) {
        for (size_t i = 0; i < churn && !sprites.empty(); ++i) {
            SpriteRenderer* r = sprites[(nextChurn++ * 7919) % sprites.size()];
            r->SetEnabled(false);
            r->SetEnabled(true);
        }
        ++frame;
        const float d = (frame % 2 ? 0.01f : -0.01f);
        for (size_t i = 0; i < movers.size(); i += every) {
            Transform* t = movers[i];
            const Vec3 p = t->localPosition();
            t->SetLocalPosition({p.x + d, p.y, p.z});
            for (Transform* child : t->children()) child->localToWorldMatrix();
        }
    }
    Scene scene;
    Camera* camera = nullptr;
    std::vector<Transform*> movers;
    std::vector<SpriteRenderer*> sprites;
    size_t nextChurn = 0;
    int frame = 0;
};

// Frames of the crowd into the null renderer, one root in `every` moving and `churn` sprites
// switched off and on before each.
void RenderCrowd(benchmark::State& state, size_t every, size_t churn = 0) {
    Crowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)),
                static_cast<int>(state.range(0) * 2 / 5));
    NullRenderer renderer(1280, 720);
    auto& system = crowd.scene.GetSystem<RenderSystem>();
    system.SetRenderer(&renderer);
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Step(every, churn);
        state.ResumeTiming();
        crowd.scene.RunRender();
    }
    Report(state, system, renderer);
}

void BM_RenderCrowdNull(benchmark::State& state) {
    RenderCrowd(state, 1);
}
BENCHMARK(BM_RenderCrowdNull)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same crowd when one root in `range(1)` moves each frame (a room that has calmed down):
// the frame should cost less than when everything moves.
void BM_RenderCrowdPartlyMovingNull(benchmark::State& state) {
    RenderCrowd(state, static_cast<size_t>(state.range(1)));
}
BENCHMARK(BM_RenderCrowdPartlyMovingNull)
    ->ArgNames({"enemies", "oneMovingIn"})
    ->Args({5000, 10})
    ->Unit(benchmark::kMillisecond);

// The crowd while `range(1)` sprites a frame come and go, as the pools hand them out and
// take them back: the frame should cost about what a steady crowd's does.
void BM_RenderCrowdChurnNull(benchmark::State& state) {
    RenderCrowd(state, 1, static_cast<size_t>(state.range(1)));
}
BENCHMARK(BM_RenderCrowdChurnNull)
    ->ArgNames({"enemies", "churn"})
    ->Args({5000, 100})
    ->Unit(benchmark::kMillisecond);

// The game's crowd lives under one scene parent (placed off the origin and scaled, so its
// inverse is not trivial): every member is set to a world position and then read back, each
// with a child that is read through it, as the logic, physics and render do each frame.
// range(1) = 1 turns each member a little too.
void BM_CrowdUnderOneParent(benchmark::State& state) {
    Scene scene;
    Scene::SetCurrent(&scene);
    SceneObject* battle = scene.CreateObject("Battle");
    battle->transform().SetPosition({3, -2, 0});
    battle->transform().SetLocalScale({1.25f, 1.25f, 1});
    const auto count = static_cast<size_t>(state.range(0));
    battle->transform().ReserveChildren(count);
    std::vector<Transform*> members, looks;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-7, 7);
    std::vector<Vec3> at;
    for (size_t i = 0; i < count; ++i) {
        SceneObject* o = scene.CreateObject("Member", &battle->transform());
        members.push_back(&o->transform());
        looks.push_back(&scene.CreateObject("Look", &o->transform())->transform());
        at.push_back({pos(rng), pos(rng), 0});
    }
    const bool turn = state.range(1) != 0;
    const Quat turns[] = {QuatFromEuler({0, 0, 1}), QuatFromEuler({0, 0, -1})};
    float step = 0;
    for (auto _ : state) {
        step = step > 0 ? -0.01f : 0.01f;
        const Quat& turnTo = turns[step > 0 ? 0 : 1];
        float sum = 0;
        for (size_t i = 0; i < count; ++i) {
            Transform& t = *members[i];
            t.SetPosition(at[i] + Vec3{step, 0, 0});
            if (turn) t.SetRotation(turnTo);
            sum += t.position().x + looks[i]->position().y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_CrowdUnderOneParent)->ArgNames({"members", "turned"})->ArgsProduct({{12000}, {0, 1}});

}  // namespace
