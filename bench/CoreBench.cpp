// Costs of the engine core: instantiating templates and running frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace {

class BenchTicker : public engine::Component {
public:
    float acc = 0;
    void OnUpdate() override { acc += engine::Time::deltaTime(); }
};

struct Vec3Sum {
    engine::Vec3 v{0, 0, 0};
    void Add(const engine::Vec3& p) { v += p; }
};

class BenchIdle : public engine::Component {
public:
    int value = 0;
    static void Reflect(engine::Fields<BenchIdle>& f) { f.Field("value", &BenchIdle::value); }
};
ENGINE_REGISTER_COMPONENT(BenchIdle, "BenchIdle");

// Writes a template of 20 objects (a root and 19 children, 2 components each) into a temp folder.
std::string WriteTwentyObjectTemplate() {
    const std::string root =
        (std::filesystem::temp_directory_path() / "lanternfall-bench").string();
    std::filesystem::create_directories(root + "/resources/settings");
    std::string children;
    for (int i = 0; i < 19; ++i) {
        if (i) children += ",";
        children +=
            R"({"name": "c)" + std::to_string(i) +
            R"(", "position": [1, 2, 0], "components": [{"type": "BenchIdle", "value": 1}, {"type": "BenchIdle"}]})";
    }
    std::ofstream(root + "/resources/twenty.object.json")
        << R"({"name": "Twenty", "components": [{"type": "BenchIdle"}, {"type": "BenchIdle"}], "children": [)"
        << children << "]}";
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
BENCHMARK(BM_FrameWithMostlyIdleComponents)
    ->Args({10000, 1000})
    ->Args({1000, 1000})
    ->Args({100000, 1000});

// Component types shaped like a character's: a few bases, an interface reached at an offset.
struct BenchTarget {
    virtual ~BenchTarget() = default;
    virtual int hits() const = 0;
};
class BenchBody : public engine::Component {};
class BenchMover : public BenchBody {};
class BenchBrain : public engine::Component {};
class BenchSensor : public engine::Component {};
class BenchVitals : public engine::Component, public BenchTarget {
public:
    int hits() const override { return 1; }
};
class BenchAbsent : public engine::Component {};

// A lookup on an object of 8 components: 0 finds the first, 1 the last by its exact type,
// 2 an interface of the last, 3 a base found through a derived type, 4 misses.
void BM_GetComponent(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    engine::SceneObject* o = scene.CreateObject("o");
    o->AddComponent<BenchIdle>();
    o->AddComponent<BenchBrain>();
    o->AddComponent<BenchSensor>();
    o->AddComponent<BenchMover>();
    o->AddComponent<BenchIdle>();
    o->AddComponent<BenchSensor>();
    o->AddComponent<BenchBrain>();
    o->AddComponent<BenchVitals>();
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const void* found = nullptr;
        switch (which) {
            case 0:
                found = o->GetComponent<BenchIdle>();
                break;
            case 1:
                found = o->GetComponent<BenchVitals>();
                break;
            case 2:
                found = o->GetComponent<BenchTarget>();
                break;
            case 3:
                found = o->GetComponent<BenchBody>();
                break;
            default:
                found = o->GetComponent<BenchAbsent>();
                break;
        }
        benchmark::DoNotOptimize(found);
    }
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_GetComponent)->ArgName("first_last_iface_base_miss")->DenseRange(0, 4);

// A controller of one looping 4-frame clip over sprites made in code (no files).
std::shared_ptr<engine::AnimatorController> BenchController() {
    auto c = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip clip;
    clip.name = "Walk";
    clip.frameRate = 8;
    for (int i = 0; i < 4; ++i) {
        clip.frames.push_back("f" + std::to_string(i));
        clip.sprites.push_back(std::make_shared<engine::Sprite>());
    }
    c->animationClips.push_back(clip);
    c->parameters.push_back({"Horizontal"});
    c->parameters.push_back({"Vertical"});
    c->defaultState = "Walk";
    return c;
}

// An enemy-like tree: a root with a sprite, an animator and two plain components, and three
// children with a sprite and a plain component each (without the sprites when not `drawn`).
engine::SceneObject* MakeBenchTree(engine::Scene& scene,
                                   const std::shared_ptr<engine::AnimatorController>& controller,
                                   bool drawn = true) {
    engine::SceneObject* root = scene.CreateObject("enemy");
    if (drawn) root->AddComponent<engine::SpriteRenderer>();
    root->AddComponent<engine::Animator>()->SetController(controller);
    root->AddComponent<BenchTicker>();
    root->AddComponent<BenchIdle>();
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject* child = scene.CreateObject("part", &root->transform());
        if (drawn) child->AddComponent<engine::SpriteRenderer>();
        child->AddComponent<BenchIdle>();
    }
    return root;
}

// Switching a pooled tree off and on among `range(0)` live trees (the enable and disable
// hooks reach the scene's lists and systems, whose size should not matter); range(1) = 0
// leaves the sprites out, to show the core and the animators alone.
void BM_ReactivatePooledTree(benchmark::State& state) {
    BenchState saved({}, engine::LogLevel::Error);
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto controller = BenchController();
    std::vector<engine::SceneObject*> trees;
    for (int i = 0; i < state.range(0); ++i)
        trees.push_back(MakeBenchTree(scene, controller, state.range(1) != 0));
    size_t next = 0;
    for (auto _ : state) {
        // Pooled objects come back in any order, not only the newest.
        engine::SceneObject* t = trees[next];
        next = (next + 7919) % trees.size();
        t->SetActive(false);
        t->SetActive(true);
    }
    state.SetItemsProcessed(state.iterations());
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_ReactivatePooledTree)
    ->ArgNames({"trees", "drawn"})
    ->ArgsProduct({{100, 5000}, {0, 1}});

// The animate stage with `range(0)` animators walking, after a few pooled ones came back.
void BM_AnimatorTick(benchmark::State& state) {
    BenchState saved({}, engine::LogLevel::Error);
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto controller = BenchController();
    std::vector<engine::SceneObject*> trees;
    for (int i = 0; i < state.range(0); ++i) trees.push_back(MakeBenchTree(scene, controller));
    auto& system = scene.GetSystem<engine::AnimatorSystem>();
    engine::Time::BeginFrame(1.0f / 120);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 6; ++k) {
            trees[next]->SetActive(false);
            trees[next]->SetActive(true);
            next = (next + 7919) % trees.size();
        }
        state.ResumeTiming();
        system.OnAnimate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_AnimatorTick)->Arg(5000);

// The tweens stage with `range(0)` running tweens: half move a root, half fade a sprite.
void BM_TweenTick(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    auto& tweens = scene.GetSystem<engine::TweenSystem>();
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject* o = scene.CreateObject("popup");
        if (i % 2)
            tweens.MoveY(o->transform(), 1e9f, 1e9f);
        else
            tweens.Color(*o->AddComponent<engine::SpriteRenderer>(), engine::Color::Clear(), 1e9f);
    }
    engine::Time::BeginFrame(1.0f / 120);
    for (auto _ : state) tweens.OnTweens();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_TweenTick)->Arg(2000);

// World positions of moved objects: `range(0)` roots each with two children, all moved and
// read back every iteration, as a crowd's sprites are.
void BM_WorldPositions(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    std::vector<engine::SceneObject*> roots, children;
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject* r = scene.CreateObject("r");
        roots.push_back(r);
        for (int k = 0; k < 2; ++k) {
            engine::SceneObject* c = scene.CreateObject("c", &r->transform());
            c->transform().SetLocalPosition({0.1f * static_cast<float>(k), 0.3f, 0});
            children.push_back(c);
        }
    }
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        for (engine::SceneObject* r : roots) r->transform().SetLocalPosition({x, 1, 0});
        Vec3Sum sum;
        for (engine::SceneObject* c : children) sum.Add(c->transform().position());
        for (engine::SceneObject* r : roots) sum.Add(r->transform().position());
        benchmark::DoNotOptimize(sum.v);
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<int64_t>(roots.size() + children.size()));
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_WorldPositions)->Arg(5000);

// A popup-like pooled tree: a root with a per-frame step, a late step and two plain parts, and
// two children with two plain parts each (3 objects, 8 components).
class BenchLateTicker : public engine::Component {
public:
    float acc = 0;
    void OnLateUpdate() override { acc += 1; }
};

engine::SceneObject* MakePooledTree(engine::Scene& scene, engine::Transform* parent) {
    engine::SceneObject* root = scene.CreateObject("popup", parent);
    root->AddComponent<BenchTicker>();
    root->AddComponent<BenchLateTicker>();
    root->AddComponent<BenchIdle>();
    root->AddComponent<BenchIdle>();
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject* child = scene.CreateObject("part", &root->transform());
        child->AddComponent<BenchIdle>();
        child->AddComponent<BenchIdle>();
    }
    return root;
}

// A hit frame's churn: `range(0)` pooled trees go out and as many others come back (in the
// pool's order, oldest free first, which is not the order they left in), among 5,000 live
// ones, then one update and one late-update walk run.
void BM_PooledTreeChurn(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    const size_t n = static_cast<size_t>(state.range(0));
    engine::SceneObject* node = scene.CreateObject("node");
    std::vector<engine::SceneObject*> trees;
    for (size_t i = 0; i < 5000 + n; ++i)
        trees.push_back(MakePooledTree(scene, &node->transform()));
    // The first n start switched off; the rest is live in a shuffled order.
    for (size_t i = 0; i < n; ++i) trees[i]->SetActive(false);
    std::vector<size_t> live(trees.size() - n);
    for (size_t i = 0; i < live.size(); ++i) live[i] = n + (i * 7919) % live.size();
    std::vector<size_t> off(n);
    for (size_t i = 0; i < n; ++i) off[i] = i;
    size_t cursor = 0;
    for (auto _ : state) {
        const size_t start = cursor;
        for (size_t k = 0; k < n; ++k) {
            std::swap(live[cursor], off[k]);
            trees[off[k]]->SetActive(false);
            cursor = (cursor + 1) % live.size();
        }
        // The ones that were off come back oldest first, as a pool hands them out.
        for (size_t k = 0; k < n; ++k) trees[live[(start + k) % live.size()]]->SetActive(true);
        std::sort(off.begin(), off.end());
        scene.RunUpdate();
        scene.RunLateUpdate();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_PooledTreeChurn)->Arg(200)->Arg(2000);

// A pooled tree whose root part keeps a routine waiting, as an animation controller's delay does:
// switching it off stops the routine among thousands of others.
class BenchWaiter : public engine::Component {
public:
    void OnEnable() override { StartRoutine(Wait()); }

private:
    static engine::Routine Wait() { co_await engine::WaitForSeconds{1e9f}; }
};

// `range(0)` pooled 3-object trees with a waiting routine each, among 5,000 live ones, switched
// off and on again in the order they were made (a lantern hit's kills and respawns).
void BM_PooledTreesWithRoutines(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    engine::Time::BeginFrame(1.0f / 120);
    engine::SceneObject* node = scene.CreateObject("node");
    std::vector<engine::SceneObject*> trees;
    for (size_t i = 0; i < 5000; ++i) {
        engine::SceneObject* t = MakePooledTree(scene, &node->transform());
        t->AddComponent<BenchWaiter>();
        trees.push_back(t);
    }
    const size_t n = static_cast<size_t>(state.range(0));
    size_t next = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < n; ++k) trees[(next + k * 7) % trees.size()]->SetActive(false);
        for (size_t k = 0; k < n; ++k) trees[(next + k * 7) % trees.size()]->SetActive(true);
        next = (next + 1) % trees.size();
        // The stopped routines leave the scheduler's list, as at the end of a frame.
        scene.RunRoutines();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_PooledTreesWithRoutines)->Arg(500);

// A crowd under one node, each member with two drawn children read back every frame and
// `range(1)` switched-off pooled 3-object trees parked under it, all members moving every
// frame: the cost of a move should not follow the parked children.
void BM_CrowdMovesWithParkedChildren(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    engine::SceneObject* battle = scene.CreateObject("battle");
    std::vector<engine::Transform*> movers, drawn;
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject* m = scene.CreateObject("enemy", &battle->transform());
        m->transform().SetLocalPosition({0.01f * static_cast<float>(i), 0, 0});
        movers.push_back(&m->transform());
        for (int k = 0; k < 2; ++k) {
            engine::SceneObject* c = scene.CreateObject("sprite", &m->transform());
            c->transform().SetLocalPosition({0, 0.2f * static_cast<float>(k), 0});
            drawn.push_back(&c->transform());
        }
        // Aim points that nothing reads while the member only walks.
        for (int k = 0; k < 3; ++k) scene.CreateObject("aim", &m->transform());
        for (int k = 0; k < state.range(1); ++k)
            MakePooledTree(scene, &m->transform())->SetActive(false);
    }
    const engine::Vec3 step{0.001f, 0.0005f, 0};
    for (auto _ : state) {
        for (engine::Transform* m : movers) m->Translate(step);
        Vec3Sum sum;
        for (engine::Transform* d : drawn) sum.Add(d->position());
        benchmark::DoNotOptimize(sum.v);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_CrowdMovesWithParkedChildren)
    ->ArgNames({"movers", "parked"})
    ->ArgsProduct({{5000}, {0, 2, 8}});

// Pooled objects taken from a parent of `range(0)` children (the oldest first, at the front)
// through another parent and back to the end, as coins and popups pass through their crowded
// parents.
void BM_ReparentOutOfCrowdedParent(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    engine::SceneObject* crowd = scene.CreateObject("coins");
    engine::SceneObject* battle = scene.CreateObject("battle");
    std::deque<engine::Transform*> oldestFirst;
    for (int i = 0; i < state.range(0); ++i)
        oldestFirst.push_back(&scene.CreateObject("coin", &crowd->transform())->transform());
    for (auto _ : state) {
        engine::Transform* t = oldestFirst.front();
        oldestFirst.pop_front();
        t->SetParent(&battle->transform(), false);
        t->SetParent(&crowd->transform(), false);
        oldestFirst.push_back(t);
    }
    benchmark::DoNotOptimize(crowd->transform().GetChild(0));
    state.SetItemsProcessed(state.iterations());
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_ReparentOutOfCrowdedParent)->Arg(2000)->Arg(8000);

// A child anywhere in a crowded parent made its last sibling, as a pooled coin taken again under
// its own node is; the parent's list starts exactly full, the case where closing its gaps at
// every few arrivals would cost a pass over all its children each time.
void BM_LastSiblingInCrowdedParent(benchmark::State& state) {
    engine::Scene scene;
    engine::Scene::SetCurrent(&scene);
    engine::SceneObject* crowd = scene.CreateObject("coins");
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<engine::Transform*> coins;
    for (size_t i = 0; i < n; ++i)
        coins.push_back(&scene.CreateObject("coin", &crowd->transform())->transform());
    size_t k = 0;
    for (auto _ : state) {
        coins[(k * 7919) % n]->SetAsLastSibling();
        ++k;
    }
    benchmark::DoNotOptimize(crowd->transform().GetChild(0));
    state.SetItemsProcessed(state.iterations());
    engine::Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_LastSiblingInCrowdedParent)->Arg(2048)->Arg(8192);

}  // namespace
