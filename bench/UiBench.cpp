// The UI's share of a frame: the pointer pass of the event system and the layout and drawing of
// the canvases into the null renderer, with a HUD of images and labels and a crowd of floating
// damage numbers, each on an overlay canvas of its own over a moving character (as the game's
// popups are, the characters under a battle root), fading and moving every frame; and popups
// coming and going by the thousand, as after a lantern hit; and the game's own popups through
// a whole life, from the pool to the pool.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/HeapCount.h"
#include "characters/DamagePopup.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace {

using namespace engine;
using namespace engine::ui;

RectTransform* AddRect(Scene& scene, Transform& parent, const std::string& name, Vec2 anchor,
                       Vec2 position, Vec2 size) {
    SceneObject* o = scene.CreateObject(name, &parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

// A HUD canvas of 40 images and 10 labels, and `popups` damage numbers over as many characters.
struct UiWorld {
    explicit UiWorld(int popups) {
        Time::Reset();
        Screen::SetSize(1280, 720);
        scene.GetSystem<RenderSystem>().SetRenderer(&renderer);
        scene.GetSystem<EventSystem>();
        SceneObject* cam = scene.CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 8;

        SceneObject* hud = scene.CreateObject("Hud");
        hud->AddComponent<Canvas>()->sortingOrder = 1;
        hud->AddComponent<CanvasScaler>();
        for (int i = 0; i < 40; ++i)
            AddRect(scene, hud->transform(), "Icon", {0, 1}, {60.0f + i * 40, -60}, {32, 32})
                ->sceneObject()
                .AddComponent<engine::ui::Image>();
        for (int i = 0; i < 10; ++i) {
            auto* label = AddRect(scene, hud->transform(), "Label", {1, 1}, {-200, -60.0f - i * 50},
                                  {300, 48})
                              ->sceneObject()
                              .AddComponent<Text>();
            label->text = "Coins " + std::to_string(i * 37);
            label->fontSize = 32;
        }

        SceneObject* battle = scene.CreateObject("Battle");
        for (int i = 0; i < popups; ++i) {
            SceneObject* owner = scene.CreateObject("Enemy", &battle->transform());
            owner->transform().SetPosition({(i % 40) * 0.4f - 8, (i / 40) * 0.4f - 5, 0});
            owners.push_back(&owner->transform());
            SceneObject* popup = scene.CreateObject("Damage", &owner->transform());
            SceneObject* canvasObject = scene.CreateObject("Canvas", &popup->transform());
            canvasObject->AddComponent<Canvas>()->sortingOrder = 5;
            canvasObject->AddComponent<CanvasScaler>();
            canvasObject->AddComponent<CanvasGroup>()->blocksRaycasts = false;
            auto* rect =
                AddRect(scene, canvasObject->transform(), "Text", {0, 0}, {0, 0}, {240, 64});
            rect->pivot = {0.5f, 0};
            popups_.push_back(popup);
            auto* text = rect->sceneObject().AddComponent<Text>();
            text->text = std::to_string(10 + i % 90);
            text->fontSize = 40;
            text->alignment = TextAnchor::MiddleCenter;
            text->horizontalOverflow = HorizontalWrapMode::Overflow;
            text->raycastTarget = false;
            text->color = {1, 0, 0, 1};
            labels.push_back(text);
            rects.push_back(rect);
        }
    }
    ~UiWorld() { scene.GetSystem<RenderSystem>().SetRenderer(nullptr); }

    // One frame: characters walk, popups follow them on screen and fade, then the UI's passes.
    void Frame() {
        ++frame;
        const float step = (frame % 2 ? 0.01f : -0.01f);
        for (Transform* t : owners) t->SetPosition(t->position() + Vec3(step, step, 0));
        for (size_t i = 0; i < labels.size(); ++i) {
            const Vec3 screen = camera->WorldToScreenPoint(owners[i]->position());
            rects[i]->anchoredPosition = {screen.x / 0.6667f, screen.y / 0.6667f};
            labels[i]->color.a = 0.25f + 0.75f * static_cast<float>((frame + i) % 30) / 30;
        }
        scene.RunInput();
        scene.RunRender();
    }

    BenchState saved{{}, LogLevel::Error};
    NullRenderer renderer{1280, 720};
    // Declared after the renderer the scene's render system points at, so it goes first.
    Scene scene;
    Camera* camera = nullptr;
    std::vector<Transform*> owners;
    std::vector<Text*> labels;
    std::vector<RectTransform*> rects;
    std::vector<SceneObject*> popups_;
    int frame = 0;
};

// range(0) damage numbers; one iteration is one frame of the UI's work. Counters: quads drawn
// and heap allocations per frame (0 in a sanitizer build, which counts none).
void BM_UiFrame(benchmark::State& state) {
    UiWorld world(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) world.Frame();
    const uint64_t before = HeapCount::Allocations();
    for (auto _ : state) world.Frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        frames > 0 ? static_cast<double>(HeapCount::Allocations() - before) / frames : 0;
    state.counters["quads"] =
        static_cast<double>(world.scene.GetSystem<UISystem>().lastQuadCount());
}
BENCHMARK(BM_UiFrame)->Arg(0)->Arg(300)->Arg(1000)->Arg(9000)->Unit(benchmark::kMicrosecond);

// range(0) popups of which a third leave (their characters die or their time is up) and come
// back every frame, in the order they came: one iteration is one such frame.
void BM_UiPopupChurn(benchmark::State& state) {
    UiWorld world(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) world.Frame();
    const size_t third = world.popups_.size() / 3;
    size_t at = 0;
    const uint64_t before = HeapCount::Allocations();
    for (auto _ : state) {
        for (size_t i = 0; i < third; ++i)
            world.popups_[(at + i) % world.popups_.size()]->SetActive(false);
        world.Frame();
        for (size_t i = 0; i < third; ++i)
            world.popups_[(at + i) % world.popups_.size()]->SetActive(true);
        at = (at + third) % world.popups_.size();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        frames > 0 ? static_cast<double>(HeapCount::Allocations() - before) / frames : 0;
}
BENCHMARK(BM_UiPopupChurn)->Arg(3000)->Arg(9000)->Unit(benchmark::kMicrosecond);

// range(0) characters walking under a battle root, with the shipped "Damage" popup reserved
// in the pool for each, as the game's crowd has them.
struct PopupCrowd {
    explicit PopupCrowd(size_t count) {
        Time::Reset();
        Screen::SetSize(1280, 720);
        Scene::SetCurrent(&scene);
        scene.GetSystem<RenderSystem>().SetRenderer(&renderer);
        auto* registry = scene.CreateObject("GlobalSetting")->AddComponent<GlobalSetting>();
        Transform* battle = &scene.CreateObject("BattleSence")->transform();
        registry->BattleSence = battle;
        SceneObject* cam = scene.CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -10});
        registry->MainCamera = cam->AddComponent<Camera>();
        registry->MainCamera->orthographicSize = 8;
        for (size_t i = 0; i < count; ++i) {
            SceneObject* w = scene.CreateObject("Enemy", battle);
            w->transform().SetPosition(
                {static_cast<float>(i % 80) * 0.2f - 8, static_cast<float>(i / 80) * 0.2f - 6, 0});
            walkers.push_back(&w->transform());
        }
        pool->Reserve("Damage", walkers.size());
    }
    ~PopupCrowd() {
        scene.GetSystem<RenderSystem>().SetRenderer(nullptr);
        Scene::SetCurrent(nullptr);
    }
    void Tick() {
        const float step = ++frame % 2 ? 0.01f : -0.01f;
        for (Transform* w : walkers) w->SetPosition(w->position() + Vec3(step, 0, 0));
        loop.Tick(1.0f / 60);
    }
    // A popup taken from the pool and shown over every character, as by a lantern hit.
    void Hit() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            SceneObject* o =
                pool->CreateObject("Damage", walkers[i]->position(), {0, 0, 0}, walkers[i]);
            if (auto* popup = o ? o->GetComponent<DamagePopup>() : nullptr) {
                popup->ShowDamage(static_cast<float>(10 + i % 90));
                ++shown;
            }
        }
    }
    // Frames until every popup has risen, faded and gone back to the pool.
    void Settle() {
        int frames = 0;
        while (pool->ActiveCountOf("Damage") > 0 && frames++ < 600) Tick();
    }

    BenchState saved{{}, LogLevel::Error};
    NullRenderer renderer{1280, 720};
    Scene scene;
    FrameLoop loop{scene};
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    std::vector<Transform*> walkers;
    size_t shown = 0;
    int frame = 0;
};

// Each of range(0) characters hit at once, then frames run until every popup is back in the
// pool. One iteration is one such life (about 30 frames of tweens, late updates and the UI's
// layout and drawing).
void BM_PopupLife(benchmark::State& state) {
    PopupCrowd crowd(static_cast<size_t>(state.range(0)));
    crowd.Hit();
    crowd.Settle();
    const uint64_t before = HeapCount::Allocations();
    crowd.shown = 0;
    for (auto _ : state) {
        crowd.Hit();
        crowd.Settle();
    }
    const double lives = static_cast<double>(state.iterations());
    state.counters["allocs/life"] =
        lives > 0 ? static_cast<double>(HeapCount::Allocations() - before) / lives : 0;
    state.counters["shown/life"] = lives > 0 ? static_cast<double>(crowd.shown) / lives : 0;
}
BENCHMARK(BM_PopupLife)->Arg(5000)->Unit(benchmark::kMillisecond);

// The hit alone: range(0) popups taken from the pool and shown in one go (the frames that
// bring them back are not timed). Items are popups shown.
void BM_PopupHit(benchmark::State& state) {
    PopupCrowd crowd(static_cast<size_t>(state.range(0)));
    crowd.Hit();
    crowd.Settle();
    crowd.shown = 0;
    for (auto _ : state) {
        crowd.Hit();
        state.PauseTiming();
        crowd.Settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(crowd.shown));
}
BENCHMARK(BM_PopupHit)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
