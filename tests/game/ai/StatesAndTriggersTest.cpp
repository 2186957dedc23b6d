/*
 * Drives enemies through their state machine on a small test floor and checks the state, heading
 * and cooldown that come out. Some tests call a single trigger with an enemy's machine, while the
 * others place the player and call Logicupdate, where one call is one logic tick. State objects
 * are shared between machines, so what belongs to one enemy is read from the enemy itself: finsh,
 * finshcount, ShootAttackLeftCD and moveDirection. Tests set finsh by hand to stand in for the end
 * of an attack.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "ai/FSMState.h"
#include "ai/StateFactory.h"
#include "ai/States.h"
#include "ai/Triggers.h"
#include "characters/Joystick.h"
#include "engine/core/Time.h"
#include "game/ai/AIWorld.h"
#include "map/NodeBase.h"

namespace {

using namespace AI::SFM;
using engine::Vec2;

class StatesAndTriggersTest : public AIWorld {
protected:
    static FSMTrigger& Trigger(const char* name) { return *StateFactory::CreateFSMTrigger(name); }
    static Vec2 Direction(TestEnemy* e) { return e->controller->moveDirection; }
    static Vec2 At(TestEnemy* e) { return Vec2(e->transform().position()); }
};

// Distance 1.5 with attackDistance 1.5 still counts as in reach, and 1.5001 is already out, so the
// two triggers cannot both fire at the edge. With finsh false neither fires, because a running
// attack must end before the distance matters.
TEST_F(StatesAndTriggersTest, TheReachBoundaryBelongsToTheAttack) {
    struct Case {
        float distance;
        bool finsh;
        bool inReach, outOfReach;
    };
    const Case cases[] = {
        {1.5f, true, true, false},
        {1.5001f, true, false, true},
        {0.5f, true, true, false},
        {1.5f, false, false, false},
    };
    TestEnemy* e = Enemy({0, 0});
    e->characterAttributes->attackDistance = 1.5f;
    for (const Case& c : cases) {
        PlacePlayer({c.distance, 0});
        e->finsh = c.finsh;
        // The out-of-reach trigger counts its waiting calls in finshcount, so each case starts
        // from zero.
        e->finshcount = 0;
        EXPECT_EQ(Trigger("InAttackDistance").HandleTrigger(Machine(e)), c.inReach)
            << c.distance << " " << c.finsh;
        EXPECT_EQ(Trigger("WithOutAttackDistance").HandleTrigger(Machine(e)), c.outOfReach)
            << c.distance << " " << c.finsh;
    }
}

// Waiting calls add up over separate attacks: 20 in the first and 9 in the second make 29 without
// firing, and the next one fires. Firing sets finsh and clears the count, which frees the enemy to
// attack again.
TEST_F(StatesAndTriggersTest, TheWatchdogFiresOnThe30thWaitingTickCountedOverAttacks) {
    TestEnemy* e = Enemy({0, 0});
    PlacePlayer({0.1f, 0});
    FSMTrigger& watchdog = Trigger("WithOutAttackDistance");
    e->finsh = false;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(watchdog.HandleTrigger(Machine(e)));
    // That attack finished normally with the player still in reach; the count is kept.
    e->finsh = true;
    EXPECT_FALSE(watchdog.HandleTrigger(Machine(e)));
    EXPECT_EQ(e->finshcount, 20);
    e->finsh = false;
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(watchdog.HandleTrigger(Machine(e)));
    EXPECT_TRUE(watchdog.HandleTrigger(Machine(e))) << "the 30th waiting tick";
    EXPECT_TRUE(e->finsh);
    EXPECT_EQ(e->finshcount, 0);
}

// The tick that enters the attack is not counted as waiting. Ticks 1 to 29 of the loop stay in the
// attack, and the 30th, after the loop, goes back to the chase.
TEST_F(StatesAndTriggersTest, AnAttackThatNeverFinishesReturnsToTheChaseAfter30Ticks) {
    TestEnemy* e = Enemy({0, 0});
    PlacePlayer({0.1f, 0});
    Sync();
    Machine(e).Logicupdate();
    ASSERT_EQ(Current(e), FSMStateID::TestAttackPlayer)
        << "in reach: melee (no skill system, so it never finishes)";
    EXPECT_FALSE(e->finsh);
    EXPECT_EQ(e->characterAttributes->CharacterStatus, CharacterStatus::None);
    for (int tick = 1; tick < 30; ++tick) {
        Machine(e).Logicupdate();
        ASSERT_EQ(Current(e), FSMStateID::TestAttackPlayer) << tick;
    }
    Machine(e).Logicupdate();
    EXPECT_EQ(Current(e), FSMStateID::TestFindPlayer);
    EXPECT_EQ(e->characterAttributes->CharacterStatus, CharacterStatus::Walk);
}

TEST_F(StatesAndTriggersTest, TheShootingCooldownRunsDownByFrameTimeNotByTicks) {
    TestEnemy* e = Enemy({0, 0});
    PlacePlayer({2, 0});
    CharacterAttributes& a = *e->characterAttributes;
    a.ShootAttackLeftCD = 1;
    // Sets the frame time that the trigger subtracts on each call; no frame is run between the
    // calls, so ten calls take 10/60 s off the cooldown.
    engine::Time::BeginFrame(1.0f / 60);
    FSMTrigger& shoot = Trigger("CanShootBollet");
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_FALSE(shoot.HandleTrigger(Machine(e))) << "beyond maxAttackDistance";
    EXPECT_NEAR(a.ShootAttackLeftCD, 1 - 10.0f / 60, 1e-4f) << "about 0.167 s, not 0.66 s";

    PlacePlayer({1.2f, 0});
    // One call takes about 0.0167 off 0.01 and leaves the cooldown below zero, although finsh
    // still holds the shot back.
    a.ShootAttackLeftCD = 0.01f;
    e->finsh = false;
    EXPECT_FALSE(shoot.HandleTrigger(Machine(e))) << "an attack is still running";
    EXPECT_LT(a.ShootAttackLeftCD, 0) << "the cooldown ran down anyway";
    e->finsh = true;
    // Firing refills the cooldown to 2.5 after the subtraction, so the next call finds about 2.48
    // left and refuses.
    EXPECT_TRUE(shoot.HandleTrigger(Machine(e)));
    EXPECT_FLOAT_EQ(a.ShootAttackLeftCD, 2.5f);
    EXPECT_FALSE(shoot.HandleTrigger(Machine(e)));
}

TEST_F(StatesAndTriggersTest, AClearLineChasesStraightAndAWallSwitchesToTheFlowField) {
    TestEnemy* e = Enemy({0, 0});
    // Within shooting range: keep the cooldown running so that the chase acts.
    e->characterAttributes->ShootAttackLeftCD = 100;
    PlacePlayer({0.9f, 0.35f});
    // A box on a layer the enemy's ray ignores does not block the view.
    Box({0.45f, 0.17f}, {0.05f, 1}, "Coin");
    Sync();
    Machine(e).Logicupdate();
    EXPECT_FALSE(e->needsPathfinding);
    // The straight chase stores the plain difference between player and enemy, not a unit vector;
    // only FaceTo is reduced to one of eight directions.
    EXPECT_EQ(Direction(e), Vec2(0.9f, 0.35f));
    EXPECT_EQ(e->characterAttributes->FaceTo, Joystick::Get8Direction({0.9f, 0.35f}));

    // Same place and size as the box before, but without the ignored layer, so the layer alone
    // makes the difference between the two ticks.
    Box({0.45f, 0.17f}, {0.05f, 1});
    Sync();
    Machine(e).Logicupdate();
    EXPECT_TRUE(e->needsPathfinding);
    engine::Vec3i next;
    ASSERT_TRUE(map->GetPathfinding(map->grid->WorldToCell({0, 0, 0}), next));
    EXPECT_EQ(Direction(e), Vec2(map->grid->CellToWorld(next)) - At(e))
        << "towards the next cell's corner";
}

// Sets up one area at {1, 0} with a single spawn point, and an enemy the flow field cannot lead.
// The player's nodePos must match the key in MapDemo::nodes, since the spawn point is looked up
// through the player's area.
class RelocationTest : public StatesAndTriggersTest {
protected:
    RelocationTest() {
        engine::SceneObject* area = scene->CreateObject("Area");
        node = area->AddComponent<NodeBase>();
        node->Init({1, 0});
        MapDemo::nodes[{1, 0}] = engine::Weak<NodeBase>(node);
        engine::SceneObject* point = scene->CreateObject("MonsterNode", &area->transform());
        point->AddComponent<CreateMonsterNode>();
        point->transform().SetPosition({1.44f, 0.32f, 0});
        node->AddCreateMonsterNode(point);
        engine::SceneObject* cam = scene->CreateObject("Camera");
        registry->MainCamera = cam->AddComponent<engine::Camera>();
        // Keeps the view small enough that the spawn point at x 1.44 is off screen, which
        // relocation requires.
        registry->MainCamera->orthographicSize = 0.5f;
        player->nodePos = {1, 0};
        PlacePlayer({0, 0});
        // The enemy stands inside the wall beyond the floor, out of the flow field's reach.
        Box({-5, 0}, {1, 1});
        enemy = Enemy({-5, 0});
        // Differs from the player's area on purpose, so that a relocation shows as a change to {1,
        // 0}.
        enemy->pathFinder->Pos = {4, 4};
        Sync();
    }
    NodeBase* node = nullptr;
    TestEnemy* enemy = nullptr;
};

// One tick does it all: the enemy is moved, its pathFinder takes over the player's area, and the
// heading is worked out from the new position rather than the old one.
TEST_F(RelocationTest, AnEnemyOutsideTheFlowFieldMovesToASpawnPointNearThePlayer) {
    Machine(enemy).Logicupdate();
    EXPECT_EQ(At(enemy), Vec2(1.44f, 0.32f));
    EXPECT_EQ(enemy->pathFinder->Pos, engine::Vec2i(1, 0));
    engine::Vec3i next;
    ASSERT_TRUE(map->GetPathfinding(map->grid->WorldToCell({1.44f, 0.32f, 0}), next));
    EXPECT_EQ(Direction(enemy), Vec2(map->grid->CellToWorld(next)) - At(enemy));
}

// Each case removes one condition for relocating. The first keeps a usable spawn point but puts
// the player in an area without a node; the second keeps the area but moves the spawn point into
// view.
TEST_F(RelocationTest, WithoutASpawnPointTheEnemyWaitsWhereItIs) {
    struct Case {
        const char* what;
        engine::Vec2i playerArea;
        Vec2 spawn;
    };
    const Case cases[] = {
        {"the player's area is not on the floor", {7, 7}, {1.44f, 0.32f}},
        {"the only spawn point is on screen", {1, 0}, {0.1f, 0.1f}},
    };
    for (const Case& c : cases) {
        player->nodePos = c.playerArea;
        node->monsters.front()->transform().SetPosition({c.spawn.x, c.spawn.y, 0});
        // Starts from a heading other than zero, so the zero expected below shows that the tick
        // really stopped the enemy.
        enemy->controller->moveDirection = {1, 1};
        Machine(enemy).Logicupdate();
        EXPECT_EQ(At(enemy), Vec2(-5, 0)) << c.what;
        EXPECT_EQ(Direction(enemy), Vec2(0, 0)) << c.what;
        EXPECT_EQ(enemy->pathFinder->Pos, engine::Vec2i(4, 4)) << c.what;
    }
}

// Relocation does not check whether the field covers the spawn point. When the lookup fails after
// the move, the heading must be zero, as an unfilled cell would otherwise read as a real target.
TEST_F(RelocationTest, ASpawnPointBeyondTheFieldLeavesTheEnemyStandingThere) {
    // A spawn point on a wall cell: the field has no entry there either.
    node->monsters.front()->transform().SetPosition({4, 0, 0});
    Machine(enemy).Logicupdate();
    EXPECT_EQ(At(enemy), Vec2(4, 0));
    EXPECT_EQ(Direction(enemy), Vec2(0, 0)) << "not towards the floor's corner cell (0, 0)";
}

TEST_F(StatesAndTriggersTest, TheShippedRowRunsChaseMeleeShotAndBack) {
    TestEnemy* e = Enemy({0, 0});
    TestEnemy* other = Enemy({1, 1});
    // Because both machines hold the same state objects, anything stored in a state for one enemy
    // would show up in the other.
    EXPECT_EQ(Machine(e).states, Machine(other).states) << "one shared object per state class";
    ASSERT_EQ(Current(e), FSMStateID::TestFindPlayer);
    EXPECT_TRUE(e->finsh);

    PlacePlayer({0.2f, 0});
    Sync();
    Machine(e).Logicupdate();
    ASSERT_EQ(Current(e), FSMStateID::TestAttackPlayer);
    // Entering the melee attack clears the heading, so the enemy stands still while it strikes.
    EXPECT_EQ(Direction(e), Vec2(0, 0));
    // The attack's finish effect sets the flag; the player has stepped out of reach.
    e->finsh = true;
    PlacePlayer({1, 0});
    Machine(e).Logicupdate();
    ASSERT_EQ(Current(e), FSMStateID::TestFindPlayer);
    EXPECT_EQ(Direction(e), Vec2(1, 0)) << "the chase acted in the tick that entered it";

    // Out of melee reach, within shooting range, cooldown spent: one shot along the aim.
    e->characterAttributes->ShootAttackLeftCD = 0;
    Machine(e).Logicupdate();
    ASSERT_EQ(Current(e), FSMStateID::TestAttackPlayerBollet);
    EXPECT_EQ(e->aroundPoint->lastForword, Vec2(1, 0));
    EXPECT_FALSE(e->finsh);
    // The shot state also waits for finsh; once it is set, the next tick returns to the chase.
    e->finsh = true;
    Machine(e).Logicupdate();
    EXPECT_EQ(Current(e), FSMStateID::TestFindPlayer);
}

TEST_F(StatesAndTriggersTest, AMeleeRowNeverShootsThoughItSharesTheChaseState) {
    // Builds a machine that can shoot first, so the shared chase state has already served one
    // before the melee row uses it.
    Enemy({0, 0}, "1");
    TestEnemy* melee = Enemy({0, 0}, "2");
    EXPECT_EQ(Machine(melee).states.size(), 2u);
    PlacePlayer({1, 0});
    engine::Time::BeginFrame(1.0f / 60);
    melee->characterAttributes->ShootAttackLeftCD = 0;
    for (int tick = 0; tick < 5; ++tick) {
        Machine(melee).Logicupdate();
        EXPECT_EQ(Current(melee), FSMStateID::TestFindPlayer);
    }
    // An exact zero shows the trigger was not even asked: a call would have taken 1/60 off or
    // refilled the cooldown to 2.5.
    EXPECT_EQ(melee->characterAttributes->ShootAttackLeftCD, 0)
        << "the shooting trigger is not this machine's";
}

}  // namespace
