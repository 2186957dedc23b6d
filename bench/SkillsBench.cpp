// One frame of live flying bullets passing through a crowd of enemies, with the pool holding
// more (inactive) bullets than are live: the cost should follow the live count. One blow of the
// player's lantern on a crowd of real enemies inside its circle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "CrowdedGame.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "skills/Deployers.h"

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Files.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "map/IHealth.h"
#include "skills/Bollet.h"

namespace {

struct BulletAssets {
    BulletAssets() {
        previous = engine::Paths::Assets();
        root = (std::filesystem::temp_directory_path() / "lanternfall-skills-bench").string();
        std::filesystem::create_directories(root + "/resources/Skills");
        std::filesystem::create_directories(root + "/resources/settings");
        std::filesystem::create_directories(root + "/streaming");
        std::ofstream(root + "/resources/settings/Layers.json")
            << R"({"layers": {"Default": 0, "Enemies": 9, "Wall": 10, "PlayerBollet": 12},
                  "collisions": {"PlayerBollet": ["Enemies", "Wall"]}})";
        std::ofstream(root + "/resources/Skills/Bolt.object.json")
            << R"({"name": "Bolt", "layer": "PlayerBollet", "components": [{"type": "BolletFly"},
                  {"type": "CircleCollider2D", "isTrigger": true, "radius": 0.05},
                  {"type": "Rigidbody2D", "bodyType": "Kinematic"}]})";
        std::ofstream(root + "/streaming/ConfigMap.txt") << "Bolt = Skills/Bolt\n";
        std::ofstream(root + "/streaming/ConfigAssets.txt") << "x = y\n";
        std::ofstream(root + "/streaming/ConfigCsv.txt") << "x = y\n";
        engine::Paths::SetAssets(root);
        engine::Resources::ClearCache();
        ResourceManager::Reset();
        engine::Layers::Reload();
        engine::Physics2D::ReloadCollisionMatrix();
    }
    ~BulletAssets() {
        engine::Paths::SetAssets(previous);
        engine::Resources::ClearCache();
        ResourceManager::Reset();
        engine::Layers::Reload();
        engine::Physics2D::ReloadCollisionMatrix();
        std::filesystem::remove_all(root);
    }
    std::string root, previous;
};

// An enemy stand-in with unending health.
class Dummy : public engine::Component, public IHealth {
public:
    int ID() const override { return 0; }
    void SetID(int) override {}
    bool Died() const override { return false; }
    void SetDied(bool) override {}
    float Health() const override { return health; }
    void SetHealth(float v) override { health = v; }
    engine::Transform* DamagePos() const override { return nullptr; }
    void SetDamagePos(engine::Transform*) override {}
    float health = 1e9f;
};

// range(0): live bullets; range(1): bullets in the pool in all (the rest inactive).
void BM_BulletFrame(benchmark::State& state) {
    engine::Log::SetLevel(engine::LogLevel::Warning);
    BulletAssets assets;
    {
        engine::Scene scene;
        engine::Scene::SetCurrent(&scene);
        engine::FrameLoop loop(scene);
        auto* registry = scene.CreateObject("GlobalSetting")->AddComponent<GlobalSetting>();
        registry->BattleSence = &scene.CreateObject("BattleSence")->transform();
        registry->BulletNode = &scene.CreateObject("BulletNode")->transform();
        Common::ObjectPool* pool = Common::ObjectPool::Instance();

        // 400 enemies on a 20 x 20 grid of 0.32-unit spacing; bullets fly up through them.
        const int enemiesLayer = engine::Layers::NameToLayer("Enemies");
        for (int i = 0; i < 400; ++i) {
            engine::SceneObject* e = scene.CreateObject("Enemy");
            e->SetLayer(enemiesLayer);
            e->transform().SetPosition({(i % 20) * 0.32f, (i / 20) * 0.32f, 0});
            e->AddComponent<engine::CircleCollider2D>()->radius = 0.08f;
            e->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
            e->AddComponent<Dummy>();
        }
        auto record = std::make_shared<SkillData>();
        record->durationTime = 1e9f;
        record->damage = 1;
        record->bollet.name = "Bolt";
        record->bollet.speed = 2.4f;
        record->bollet.shootAngle = {0, 1};
        const auto live = static_cast<int>(state.range(0));
        const auto total = static_cast<int>(state.range(1));
        std::vector<BolletFly*> bullets;
        for (int i = 0; i < total; ++i) {
            engine::SceneObject* o =
                pool->CreateObject("Bolt", {0, 0, 0}, {0, 0, 0}, registry->BulletNode);
            auto* b = o->GetComponent<BolletFly>();
            b->Init(record);
            bullets.push_back(b);
        }
        for (int i = live; i < total; ++i)
            pool->CollectObject(&bullets[static_cast<size_t>(i)]->sceneObject());
        auto lineUp = [&] {
            for (int i = 0; i < live; ++i)
                bullets[static_cast<size_t>(i)]->transform().SetPosition(
                    {(i % 200) * 0.032f, -0.2f - (i / 200) * 0.05f, 0});
        };
        lineUp();
        int frames = 0;
        for (auto _ : state) {
            loop.Tick(1.0f / 60);
            // Every 2 s of flight the bullets start below the crowd again.
            if (++frames % 120 == 0) {
                state.PauseTiming();
                lineUp();
                state.ResumeTiming();
            }
        }
        state.SetItemsProcessed(state.iterations() * live);
        state.counters["time_per_live_bullet"] = benchmark::Counter(
            static_cast<double>(live),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        engine::Scene::SetCurrent(nullptr);
    }
    engine::Log::SetLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_BulletFrame)
    ->Args({5000, 5000})
    ->Args({5000, 20000})
    ->Args({1000, 20000})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond);

// range(0) enemies gathered inside the lantern's circle round the player take one blow: each
// one's health, flash and damage number; with range(1) = 1 every blow kills (the coin, the
// enemy table). Untimed between blows: the lantern's interval of frames, so the last blow's
// flashes and numbers end as in play and the dead are replaced, then the crowd gathered again.
void BM_LanternHit(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    const bool kills = state.range(1) != 0;
    CrowdedGame game({enemies, 0, 0});
    if (!game.ready()) {
        state.SkipWithError(game.error().c_str());
        return;
    }
    GlobalSetting* g = GlobalSetting::Instance();
    Player* player = g->PlayerInstance.get();
    TestSkillDeployer* lantern = nullptr;
    for (engine::SceneObject* o : Common::ObjectPool::Instance()->ObjectsOf("lantern"))
        if (o->activeInHierarchy() && !lantern) lantern = o->GetComponent<TestSkillDeployer>();
    if (!player || !lantern || !lantern->skillData) {
        state.SkipWithError("the player has no lantern");
        return;
    }
    const float reach = lantern->skillData->fanRadius * 0.8f;
    auto gather = [&] {
        const engine::Vec3 at = player->transform().position();
        int i = 0;
        for (auto& [id, ref] : g->EnemyList) {
            auto* enemy = dynamic_cast<TestEnemy*>(ref.get());
            if (!enemy || !enemy->characterAttributes) continue;
            // A sunflower spiral fills the disc evenly.
            const float r = reach * std::sqrt((i + 0.5f) / static_cast<float>(enemies));
            const float a = static_cast<float>(i) * 2.39996f;
            enemy->transform().SetPosition({at.x + r * std::cos(a), at.y + r * std::sin(a), 0});
            CharacterAttributes& c = *enemy->characterAttributes;
            c.Health = kills ? 1 : c.MaxHealth;
            ++i;
        }
    };
    int64_t targets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int f = 0; f < 18; ++f) game.loop().Tick(kCrowdFrame);
        gather();
        // The blow's circle query is the selector's; the blow itself is what is measured.
        lantern->CalculateTargets();
        targets += static_cast<int64_t>(lantern->skillData->attackTargets.size());
        state.ResumeTiming();
        lantern->ImapactTargets();
    }
    state.counters["targets"] = static_cast<double>(targets) /
                                static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["time_per_target"] = benchmark::Counter(
        static_cast<double>(targets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LanternHit)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({4000, 0})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

}  // namespace
