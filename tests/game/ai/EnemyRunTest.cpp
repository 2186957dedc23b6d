// Enemies of the shipped templates, table and skills against a player that stands still.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <iostream>
#include <map>
#include <set>
#include <string>

#include "ai/EnemyKinds.h"
#include "ai/FSMBase.h"
#include "ai/FSMState.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/ResourceManager.h"
#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "core/event_manager.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "support/SceneTest.h"

namespace {

using AI::SFM::FSMBase;
using AI::SFM::FSMStateID;

class EnemyRunTest : public SceneTest {
protected:
    EnemyRunTest() { ResourceManager::Reset(); }
    ~EnemyRunTest() override { ResourceManager::Reset(); }
};

// Attribute assets 4 to 9 must give templates on row "2", with two states, and 10 to 15 templates
// on row "1", with three. The template name is derived from the attributes, so this covers the
// whole chain from asset to configured machine.
TEST_F(EnemyRunTest, HalberdsAndMacesMeleeTheOthersAlsoShoot) {
    for (int asset = 4; asset <= 15; ++asset) {
        auto attributes = ResourceManager::Load<CharacterAttributes>("CharacterAttributes_" +
                                                                     std::to_string(asset));
        ASSERT_TRUE(attributes);
        const std::string name = AI::SFM::EnemyTemplateFor(*attributes);
        engine::SceneObject* o =
            Common::ObjectPool::Instance()->CreateObject(name, {0, 0, 0}, {0, 0, 0}, nullptr);
        ASSERT_TRUE(o) << name;
        auto* fsm = o->GetComponent<FSMBase>();
        ASSERT_TRUE(fsm) << name;
        EXPECT_EQ(fsm->fileID, asset <= 9 ? "2" : "1") << asset;
        // Configures straight from the template's fileID without waiting for a frame, so the state
        // count can be checked at once.
        fsm->ConfigFSM();
        EXPECT_EQ(fsm->states.size(), asset <= 9 ? 2u : 3u) << asset;
        Common::ObjectPool::Instance()->CollectObject(o);
    }
}

// Plays the real main scene frame by frame and notes what enemies were seen doing. The flags and
// sets only ever gain entries, so a behaviour needs to show up in a single frame to count. The
// checks come after the loop, when the player has died or the time is up.
TEST_F(EnemyRunTest, WavesFindTheStillPlayerStrikeAndShootUntilItDies) {
    shenchadata consent;
    consent.tongyi = true;
    consent.SaveData();
    // One floor and one run; a pinned clock draws every wave from the same attribute asset.
    engine::Clock::Pin(20240601);
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
    Frames(2);
    GameManager::Instance()->StartGame();
    GlobalSetting* registry = GlobalSetting::Instance();
    Player* player = registry->PlayerInstance.get();
    ASSERT_TRUE(player);
    // Read before the first wave frame, as the baseline that the lowest health is compared with.
    const float fullHealth = player->Health();

    std::set<std::string> rows;
    // Pointers serve as identities only and are not dereferenced later, so an enemy that has gone
    // since does no harm here.
    std::set<const TestEnemy*> followedTheField, reachedAfterFollowing;
    bool struck = false, shot = false, bulletsFlew = false;
    float lowest = fullHealth;
    int frames = 0;
    // At most four minutes of play.
    for (; frames < 240 * 60 && player->Health() > 0; ++frames) {
        Frames(1);
        // Level-ups pause the game for a choice nobody makes here; play on.
        if (GameManager::Instance()->stop) event_manager::Instance()->dispatch_event("Stop", false);
        // Keeps the minimum rather than the last value, so healing between hits cannot hide that
        // damage was done.
        lowest = std::min(lowest, player->Health());
        const glm::vec2 pp(player->transform().position());
        for (const auto& [id, ref] : registry->EnemyList) {
            ICharacter* c = ref.get();
            // An entry can outlive its enemy, leaving an empty reference that has to be skipped.
            if (!c) continue;
            auto* enemy = c->GetSceneObject().GetComponent<TestEnemy>();
            auto* fsm = c->GetSceneObject().GetComponent<FSMBase>();
            ASSERT_TRUE(enemy && fsm && fsm->currentState) << "every spawned enemy thinks";
            rows.insert(fsm->fileID);
            if (enemy->needsPathfinding) followedTheField.insert(enemy);
            const float d = glm::length(glm::vec2(enemy->transform().position()) - pp);
            // Counts only enemies that needed pathfinding in this or an earlier frame; one that
            // walked straight up to the player proves nothing about the flow field.
            if (followedTheField.count(enemy) && d <= enemy->characterAttributes->attackDistance)
                reachedAfterFollowing.insert(enemy);
            const FSMStateID s = fsm->currentState->StateID();
            struck = struck || s == FSMStateID::TestAttackPlayer;
            shot = shot || s == FSMStateID::TestAttackPlayerBollet;
        }
        // Requires a shooting state to have been seen as well, so children already under the node
        // before the first shot do not count as bullets.
        bulletsFlew = bulletsFlew ||
                      (registry->BulletNode && !registry->BulletNode->children().empty() && shot);
    }
    EXPECT_EQ(rows, std::set<std::string>{"1"}) << "swordsmen melee and shoot";
    EXPECT_FALSE(reachedAfterFollowing.empty())
        << "an enemy out of sight found the player along the flow field";
    EXPECT_TRUE(struck) << "a melee attack at reach";
    EXPECT_TRUE(shot) << "a shot within shooting range";
    EXPECT_TRUE(bulletsFlew);
    EXPECT_LT(lowest, fullHealth) << "the attacks hurt the player";
    EXPECT_LE(player->Health(), 0) << "the player died";
    std::cout << "the player died after " << frames / 60.0 << " s of play\n";
    // One error logged anywhere in the run fails the test, even if the fight itself went as
    // expected.
    for (const auto& e : log->entries) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
}

}  // namespace
