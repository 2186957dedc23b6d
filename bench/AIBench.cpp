// Cost per frame of a crowd of enemies: each ticks its state machine every 0.066 s (a quarter
// of them per 60 Hz frame) and walks every frame, chasing a player behind a wall through the
// flow field or in the open straight at it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "ai/FSMBase.h"
#include "characters/CharacterAttributes.h"
#include "characters/MoveAroundPoint.h"
#include "characters/MovementController.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/GameConfigDataBase.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "map/MapDemo.h"
#include "map/PathFinder.h"

namespace {

struct Crowd {
    explicit Crowd(int count) {
        engine::Scene::SetCurrent(&scene);
        GlobalSetting* g = GlobalSetting::Instance();
        g->BattleSence = &scene.CreateObject("BattleSence")->transform();
        map = Common::ObjectPool::Instance()
                  ->CreateObject("Map", {0, 0, 0}, {0, 0, 0}, nullptr)
                  ->GetComponent<MapDemo>();
        g->mapDemo = map;
        // An open 41 x 41 floor; half the crowd stands behind a wall.
        for (int x = -20; x <= 20; ++x)
            for (int y = -20; y <= 20; ++y) map->tilemap->SetTile({x, y, 0}, map->tileBase);
        engine::SceneObject* p = scene.CreateObject("Player");
        p->SetTag("Player");
        p->SetLayer(engine::Layers::NameToLayer("Player"));
        Player* player = p->AddComponent<Player>();
        player->stop = true;
        player->characterAttributes = std::make_shared<CharacterAttributes>();
        p->AddComponent<engine::CircleCollider2D>();
        g->SetPlayerInstance(player);
        map->UpdatePathfinding({0, 0, 0});
        engine::SceneObject* wall = scene.CreateObject("Wall");
        wall->SetLayer(engine::Layers::NameToLayer("Wall"));
        wall->transform().SetPosition({-1, 0, 0});
        wall->AddComponent<engine::BoxCollider2D>()->SetSize({0.16f, 6});

        engine::Random::InitState(1);
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = scene.CreateObject("Enemy");
            o->SetTag("Enemy");
            o->SetLayer(engine::Layers::NameToLayer("Enemies"));
            const float x = engine::Random::Range(-3.0f, 3.0f),
                        y = engine::Random::Range(-3.0f, 3.0f);
            o->transform().SetPosition({x, y, 0});
            TestEnemy* e = o->AddComponent<TestEnemy>();
            e->controller = o->AddComponent<MovementController>();
            e->controller->moveSpeed = 0.3f;
            e->pathFinder = o->AddComponent<PathFinder>();
            e->characterAttributes = std::make_shared<CharacterAttributes>();
            e->characterAttributes->attackDistance = 0.3f;
            e->characterAttributes->maxAttackDistance = 1.5f;
            e->characterAttributes->ShootAttackCD = 2.5f;
            e->aroundPoint =
                scene.CreateObject("aroundPoint", &o->transform())->AddComponent<MoveAroundPoint>();
            auto* fsm = o->AddComponent<AI::SFM::FSMBase>();
            fsm->fileID = "1";
            fsm->InitMachine();
            e->machine = fsm;
            // Spread the ticks over the period, as spawns in different frames do.
            e->logicupdate_lefttime = engine::Random::Range(0.0f, 0.066f);
        }
        scene.GetSystem<engine::PhysicsWorld>();
        scene.RunFixedStep(1.0f / 60);
    }
    ~Crowd() {
        GameConfigDataBase::ClearAll();
        engine::Scene::SetCurrent(nullptr);
    }
    BenchState saved{{}, engine::LogLevel::Error};
    engine::Scene scene;
    MapDemo* map = nullptr;
};

// One 60 Hz frame of the enemies' own work: their update step (ticks when due, the walk).
void BM_EnemyCrowdFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::Time::BeginFrame(1.0f / 60);
        crowd.scene.RunUpdate();
    }
    state.counters["enemies"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EnemyCrowdFrame)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
