// Costs of the animate and tweens stages in crowd shapes: walkers turning to follow a target,
// and the rise-and-fade tweens of damage popups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace {

// A walk of 4 frames at 4 per second in eight facings, as the shipped characters have.
std::shared_ptr<engine::AnimatorController> WalkerController() {
    auto c = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip clip;
    clip.name = "Walk";
    clip.frameRate = 4;
    for (int d = 0; d < 8; ++d) {
        engine::DirectionalFrames set;
        const float angle = static_cast<float>(d) * 0.785398f;
        set.direction = {std::round(std::cos(angle)), std::round(std::sin(angle))};
        for (int i = 0; i < 4; ++i) {
            set.frames.push_back("f" + std::to_string(d * 4 + i));
            set.sprites.push_back(std::make_shared<engine::Sprite>());
        }
        clip.directions.push_back(std::move(set));
    }
    c->animationClips.push_back(clip);
    c->parameters.push_back({"Horizontal"});
    c->parameters.push_back({"Vertical"});
    c->parameters.push_back({"Walk", engine::AnimatorControllerParameterType::Bool});
    c->defaultState = "Walk";
    return c;
}

// `range(0)` walkers whose facing turns a little every frame (a crowd chasing the player),
// fed as their controllers do and then advanced by the animate stage.
void BM_AnimatorWalkers(benchmark::State& state) {
    BenchState saved({}, engine::LogLevel::Error);
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto controller = WalkerController();
    std::vector<engine::Animator*> walkers;
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject* o = scene.CreateObject("walker");
        o->AddComponent<engine::SpriteRenderer>();
        auto* a = o->AddComponent<engine::Animator>();
        a->SetController(controller);
        walkers.push_back(a);
    }
    auto& system = scene.GetSystem<engine::AnimatorSystem>();
    engine::Time::BeginFrame(1.0f / 120);
    const int horizontal = engine::Animator::StringToHash("Horizontal");
    const int vertical = engine::Animator::StringToHash("Vertical");
    float turn = 0;
    for (auto _ : state) {
        turn += 0.002f;
        for (size_t i = 0; i < walkers.size(); ++i) {
            const float angle = turn + static_cast<float>(i) * 0.37f;
            walkers[i]->SetFloat(horizontal, std::cos(angle));
            walkers[i]->SetFloat(vertical, std::sin(angle));
        }
        system.OnAnimate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_AnimatorWalkers)->Arg(5000);

// One popup: it rises and fades, and once risen it starts over, as a pooled popup shown
// again does.
struct Popup {
    engine::TweenSystem* tweens = nullptr;
    engine::SceneObject* object = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    float duration = 0.5f;
    bool throughSetter = false;

    void Show() {
        engine::Transform& t = object->transform();
        t.SetLocalPosition({0, 0, 0});
        sprite->color.a = 1;
        if (throughSetter) {
            engine::SpriteRenderer* s = sprite;
            tweens->Float(
                s, [s] { return s->color.a; }, [s](float a) { s->color.a = a; }, 0, duration);
        } else {
            tweens->Float(*sprite, sprite->color.a, 0, duration);
        }
        tweens->MoveY(t, t.position().y + 1, duration).OnComplete([this] { Show(); });
    }
};

// `range(0)` popups on the player, two tweens each (a rise and a fade); range(1) = 1 fades
// through a getter and a setter instead of the float itself. Popups end and start over
// all the time, so starting, finishing and recycling are part of the cost.
void BM_PopupTweens(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto& tweens = scene.GetSystem<engine::TweenSystem>();
    engine::SceneObject* player = scene.CreateObject("player");
    player->transform().SetPosition({3, 2, 0});
    std::vector<Popup> popups(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < popups.size(); ++i) {
        Popup& p = popups[i];
        p.tweens = &tweens;
        p.object = scene.CreateObject("popup", &player->transform());
        p.sprite = p.object->AddComponent<engine::SpriteRenderer>();
        // Spread over a quarter to three quarters of a second, so some end every frame.
        p.duration = 0.25f + 0.5f * static_cast<float>(i % 61) / 60.0f;
        p.throughSetter = state.range(1) != 0;
        p.Show();
    }
    engine::Time::BeginFrame(1.0f / 120);
    for (auto _ : state) tweens.OnTweens();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_PopupTweens)->ArgNames({"popups", "setter"})->ArgsProduct({{5000}, {0, 1}});

}  // namespace
