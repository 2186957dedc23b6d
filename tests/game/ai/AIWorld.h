/*
 * Builds a small playable world for enemy AI tests: open floor, a registered player, and enemies
 * made on demand. The constructor fills the tilemap and publishes map and player through
 * GlobalSetting, which the tests reach as registry. Enemy then assembles one enemy and configures
 * its machine, PlacePlayer moves the target and refreshes pathfinding and physics, and Box adds
 * obstacles.
 */
#pragma once
#include <memory>

#include "ai/FSMBase.h"
#include "characters/CharacterAttributes.h"
#include "characters/MoveAroundPoint.h"
#include "characters/MovementController.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/GameConfigDataBase.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/map/MapFixture.h"
#include "map/CreateMonsterNode.h"
#include "map/PathFinder.h"

// A floor of open cells around the origin with a player, and bare enemies (no animation or
// skills) whose machines come from the shipped table.
class AIWorld : public MapFixture {
protected:
    // Config rows and MapDemo::nodes are static and outlive a test, so they are cleared here
    // before anything is built and again in the destructor.
    AIWorld() {
        GameConfigDataBase::ClearAll();
        MapDemo::nodes.clear();
        registry = GlobalSetting::Instance();
        registry->mapDemo = map;
        // Cells -20..20 on both axes: world -3.2 to 3.36.
        for (int x = -20; x <= 20; ++x)
            for (int y = -20; y <= 20; ++y) map->tilemap->SetTile({x, y, 0}, map->tileBase);
        engine::SceneObject* p = scene->CreateObject("Player");
        p->SetTag("Player");
        p->SetLayer(engine::Layers::NameToLayer("Player"));
        player = p->AddComponent<Player>();
        player->stop = true;
        player->characterAttributes = std::make_shared<CharacterAttributes>();
        p->AddComponent<engine::CircleCollider2D>();
        registry->SetPlayerInstance(player);
    }
    ~AIWorld() override {
        MapDemo::nodes.clear();
        GameConfigDataBase::ClearAll();
    }

    // An enemy whose machine is configured from the row but not yet ticked.
    TestEnemy* Enemy(engine::Vec2 at, const char* row = "1") {
        engine::SceneObject* o = scene->CreateObject("Enemy");
        o->SetTag("Enemy");
        o->SetLayer(engine::Layers::NameToLayer("Enemies"));
        o->transform().SetPosition({at.x, at.y, 0});
        TestEnemy* e = o->AddComponent<TestEnemy>();
        e->stop = true;
        e->controller = o->AddComponent<MovementController>();
        e->pathFinder = o->AddComponent<PathFinder>();
        e->characterAttributes = std::make_shared<CharacterAttributes>();
        // Distances are in world units, far smaller than the floor of about 6.5 units across, so a
        // test can place a player inside or outside both ranges.
        e->characterAttributes->attackDistance = 0.25f;
        e->characterAttributes->maxAttackDistance = 1.2f;
        e->characterAttributes->ShootAttackCD = 2.5f;
        engine::SceneObject* pivot = scene->CreateObject("aroundPoint", &o->transform());
        e->aroundPoint = pivot->AddComponent<MoveAroundPoint>();
        AI::SFM::FSMBase* fsm = o->AddComponent<AI::SFM::FSMBase>();
        // The row must be chosen before InitMachine, which reads fileID to look up its
        // configuration.
        fsm->fileID = row;
        fsm->InitMachine();
        e->machine = fsm;
        return e;
    }
    static AI::SFM::FSMBase& Machine(TestEnemy* e) { return *e->GetComponent<AI::SFM::FSMBase>(); }
    // Needs a machine that was configured successfully; after a failed row currentState is null.
    static AI::SFM::FSMStateID Current(TestEnemy* e) { return Machine(e).currentState->StateID(); }

    void PlacePlayer(engine::Vec2 at) {
        player->transform().SetPosition({at.x, at.y, 0});
        // The flow field is computed from the player's new cell, so the move has to come first.
        // Sync goes last to hand the new position to physics.
        map->UpdatePathfinding(map->grid->WorldToCell(player->transform().position()));
        Sync();
    }
    // A static box on a named layer.
    void Box(engine::Vec2 center, engine::Vec2 size, const char* layer = "Wall") {
        engine::SceneObject* o = scene->CreateObject("Box");
        o->SetLayer(engine::Layers::NameToLayer(layer));
        o->transform().SetPosition({center.x, center.y, 0});
        o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    }
    void Sync() { scene->GetSystem<engine::PhysicsWorld>().SyncTransforms(); }

    GlobalSetting* registry = nullptr;
    Player* player = nullptr;
};
