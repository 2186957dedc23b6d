/*
 * Holds what the enemy does in its states: one seeks the player, two attack. The seeking state
 * looks along a ray each tick and walks straight at a visible player, or else follows the map's
 * path cell by cell. The attack states share StartAttack on entry and RepeatAttack on each step,
 * and differ in the skill and in whether they aim. The state objects are shared between machines,
 * so progress is kept in the host, with finsh marking that the next attack may start.
 */
#include "ai/States.h"

#include <glm/geometric.hpp>

#include "ai/FSMBase.h"
#include "ai/PlayerOffset.h"
#include "characters/Joystick.h"
#include "characters/MoveAroundPoint.h"
#include "characters/MovementController.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "core/GlobalSetting.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "map/CreateMonsterNode.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "map/PathFinder.h"
#include "skills/SkillSystem.h"

namespace AI::SFM {

namespace {

constexpr int kMeleeSkill = 1;
constexpr int kBulletSkill = 2;

engine::Vec2 PositionOf(const engine::Component& c) {
    return engine::Vec2(c.transform().position());
}

void UseSkill(TestEnemy& enemy, int id) {
    if (!enemy.skillSystem) return;
    if (SkillSystem* skills = enemy.skillSystem->AsSkillSystem()) skills->AttackUseSkill(id);
}

// Stops, clears the finish flag, optionally aims at the player, and starts the skill with the
// attack animation left alone.
void StartAttack(TestEnemy& enemy, int skill, bool aimAtPlayer) {
    enemy.StopMove();
    enemy.finsh = false;
    engine::Vec2 aim;
    // OffsetToPlayer leaves aim unset when there is no player, so lastForword is written only
    // after it has returned true.
    if (aimAtPlayer && enemy.aroundPoint && OffsetToPlayer(enemy, aim))
        enemy.aroundPoint->lastForword = aim;
    UseSkill(enemy, skill);
    enemy.UpdateCharacterStatus(CharacterStatus::None);
}

// The next attack once the last one finished.
void RepeatAttack(FSMBase& fsm, int skill) {
    TestEnemy* enemy = fsm.host;
    // Nothing starts until finsh is true again, so one finished attack leads to one repeat.
    if (enemy && enemy->finsh) {
        UseSkill(*enemy, skill);
        enemy->finsh = false;
    }
    ++fsm.Times;
}

}  // namespace

Player* LivePlayer() {
    GlobalSetting* registry = GlobalSetting::Instance();
    return registry ? registry->PlayerInstance.get() : nullptr;
}

bool OffsetToPlayer(const TestEnemy& enemy, engine::Vec2& offset) {
    const Player* player = LivePlayer();
    if (!player) return false;
    // Points from the enemy to the player: a player at (5, 2) and an enemy at (1, 4) give (4, -2).
    offset = PositionOf(*player) - PositionOf(enemy);
    return true;
}

void TestFindPlayerState::EnterState(FSMBase& fsm) {
    if (!fsm.host) return;
    // StartAttack clears this flag, so an attack broken off by the change to this state does not
    // leave it false.
    fsm.host->finsh = true;
    fsm.host->UpdateCharacterStatus(CharacterStatus::Walk);
}

void TestFindPlayerState::ActionState(FSMBase& fsm) {
    ++fsm.Times;
    TestEnemy* enemy = fsm.host;
    if (!enemy) return;
    Player* player = LivePlayer();
    if (!player) {
        enemy->StopMove();
        return;
    }
    const engine::Vec2 pp = PositionOf(*player);
    const engine::Vec2 toPlayer = pp - PositionOf(*enemy);
    const float distance = glm::length(toPlayer);
    // Standing on the player needs no ray: the enemy sees it.
    bool sees = distance <= 0;
    if (!sees) {
        // The ray is as long as the gap, so nothing behind the player counts. An obstacle in
        // sightMask that is hit first fails the tag test, and the enemy takes the path instead.
        const engine::RaycastHit2D hit =
            engine::Physics2D::Raycast(PositionOf(*enemy), toPlayer, distance, fsm.sightMask);
        sees = hit && hit.collider->sceneObject().CompareTag("Player");
    }
    if (sees) {
        MoveStraightTowardsPlayer(*enemy, pp);
        enemy->needsPathfinding = false;
    } else {
        enemy->needsPathfinding = true;
        StartPathfinding(*enemy, *player);
    }
}

void TestFindPlayerState::MoveStraightTowardsPlayer(TestEnemy& enemy, engine::Vec2 position) {
    const engine::Vec2 v = position - PositionOf(enemy);
    // The whole offset is passed on, not a unit vector: from (1, 1) to (4, 5) the direction is (3,
    // 4).
    if (enemy.controller) enemy.controller->moveDirection = v;
    if (enemy.characterAttributes) enemy.characterAttributes->FaceTo = Joystick::Get8Direction(v);
}

void TestFindPlayerState::StartPathfinding(TestEnemy& enemy, ICharacter& player) {
    // ActionState gets here only with a live player, which LivePlayer finds through the same
    // GlobalSetting instance, so the instance exists.
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    if (!map || !map->grid) {
        enemy.StopMove();
        return;
    }
    engine::Vec3i next{0, 0, 0};
    // When no next cell is found from where the enemy stands, it is moved to a monster spawn point
    // chosen for the player, and the search is made once more from there.
    if (!map->GetPathfinding(map->grid->WorldToCell(enemy.transform().position()), next)) {
        CreateMonsterNode* point = CreateMonsterNode::GetCanCreateMonsterNode(player);
        // With nowhere to go the enemy waits where it is for this tick.
        if (!point) {
            enemy.StopMove();
            return;
        }
        const engine::Vec3 spawn = point->transform().position();
        // Only x and y come from the spawn point; the enemy keeps its own z. The move must come
        // before the second search, which starts from the enemy's position.
        enemy.transform().SetPosition({spawn.x, spawn.y, enemy.transform().position().z});
        if (enemy.pathFinder && point->Parent) enemy.pathFinder->Pos = point->Parent->pos;
        // A spawn point beyond the field's reach gives no cell; walking to cell (0, 0) would
        // send the enemy to the floor's corner, so it waits for the next tick instead.
        if (!map->GetPathfinding(map->grid->WorldToCell(enemy.transform().position()), next)) {
            enemy.StopMove();
            return;
        }
    }
    const engine::Vec3 w = map->grid->CellToWorld(next);
    engine::Log::Info("cell:({}, {}, {})worldPos:({}, {}, {})", next.x, next.y, next.z, w.x, w.y,
                      w.z);
    // The target here is the next cell, not the player, so the enemy also faces the way it walks.
    MoveStraightTowardsPlayer(enemy, engine::Vec2(w));
}

void TestAttackPlayerState::EnterState(FSMBase& fsm) {
    // Melee passes false and leaves lastForword as it was.
    if (fsm.host) StartAttack(*fsm.host, kMeleeSkill, false);
}

void TestAttackPlayerState::ActionState(FSMBase& fsm) {
    RepeatAttack(fsm, kMeleeSkill);
}

void TestAttackPlayerBolletState::EnterState(FSMBase& fsm) {
    if (fsm.host) StartAttack(*fsm.host, kBulletSkill, true);
}

void TestAttackPlayerBolletState::ActionState(FSMBase& fsm) {
    // Repeats only start the skill again; this state sets the aim on entry and does not renew it
    // here.
    RepeatAttack(fsm, kBulletSkill);
}

}  // namespace AI::SFM
