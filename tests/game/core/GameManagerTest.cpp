/*
 * Pins the rules of a run: clock text, wave size, enemy scaling, floors, reset and the filing of
 * animator controllers. The first tests call static functions directly. The others build a scene
 * in which spawns and form calls are recorded in lists instead of carried out. The fixture fills
 * the registry and sets the static UI instance before a manager is made, then clears the static
 * state afterwards. Tests drive the manager through its public timers, frames of fixed length and
 * events, and read the outcome from the manager, the registry and the recorders.
 */
#include <any>
#include <string>
#include <vector>

#include "characters/CharacterAttributes.h"
#include "characters/Player.h"
#include "config/ResourceManager.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "core/XorShiftRandom.h"
#include "core/event_manager.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Clock.h"
#include "engine/core/Resources.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "support/SceneTest.h"
#include "ui/BaseUIForms.h"
#include "ui/UIManager.h"

namespace {

TEST(GameManagerRulesTest, ClockText) {
    // Fractions are dropped, not rounded, so 59.99 still reads 59 seconds. 3725.4 splits into 1
    // hour, 2 minutes and 5 seconds, and hours grow past two digits instead of wrapping: 360000 /
    // 3600 = 100.
    const std::vector<std::pair<float, std::string>> cases = {
        {0, "00:00:00"}, {59.99f, "00:00:59"}, {3725.4f, "01:02:05"}, {360000, "100:00:00"}, {61, "00:01:01"}};
    for (const auto& [t, text] : cases) EXPECT_EQ(GameManager::GetTime(t), text) << t;
}

TEST(GameManagerRulesTest, WaveBoundByRunTime) {
    // Both edges of the window are covered: 60 and 70 give 2, while 61 and 69.9 give 10. At 120
    // the bound is already 10, so the first minute mark behaves differently from the second.
    const std::vector<std::pair<float, int>> cases = {{0, 2}, {59, 2}, {60, 2}, {61, 10}, {69.9f, 10}, {70, 2}, {75, 2}, {120, 10}};
    for (const auto& [t, bound] : cases) EXPECT_EQ(GameManager::WaveBound(t), bound) << t;
}

TEST(GameManagerRulesTest, EnemiesGrowTougherWithRunTimeAndWalkAtAFixedSpeed) {
    CharacterAttributes asset;
    asset.Health = 30;
    asset.MaxHealth = 40;
    asset.MoveSpeed = 2;
    // At 500 both health values double, 30 to 60 and 40 to 80, while the speed of 2 is replaced by
    // 0.3 instead of being scaled. Writing into the asset itself would make each later call start
    // from already raised values.
    auto copy = GameManager::ScaledEnemyAttributes(asset, 500);
    EXPECT_FLOAT_EQ(copy->Health, 60);
    EXPECT_FLOAT_EQ(copy->MaxHealth, 80);
    EXPECT_FLOAT_EQ(copy->MoveSpeed, 0.3f);
    EXPECT_FLOAT_EQ(asset.Health, 30);
}

// Records the spawns instead of placing enemies.
class RecordingGameManager : public GameManager {
public:
    std::vector<std::shared_ptr<CharacterAttributes>> spawned;

protected:
    // One call is one enemy, so the length of the list is the size of the wave.
    void SpawnEnemy(NodeBase&, std::shared_ptr<CharacterAttributes> a) override { spawned.push_back(std::move(a)); }
};

// Shows nothing; records what was opened and closed.
class RecordingForms : public UIManager {
public:
    std::vector<std::string> shown, closed;
    BaseUIForms* ShowUIForms(const std::string& name, bool, int) override {
        // The manager gets no form back, so it has to work from the name alone.
        shown.push_back(name);
        return nullptr;
    }
    void CloseOrReturnUIForms(const std::string& name) override { closed.push_back(name); }
};

class GameManagerTest : public SceneTest {
protected:
    GameManagerTest() {
        ResourceManager::Reset();
        battle = &scene->CreateObject("BattleSence")->transform();
        bullets = &scene->CreateObject("BulletNode")->transform();
        registry = scene->CreateObject("GlobalSetting")->AddComponent<GlobalSetting>();
        registry->BattleSence = battle;
        registry->BulletNode = bullets;
        forms = scene->CreateObject("forms")->AddComponent<RecordingForms>();
        UIManager::SetInstance(forms);
    }
    ~GameManagerTest() override {
        // This body runs before the base destructor, so the static instance is cleared while the
        // scene that holds the recorder still exists. The map nodes are static too and would
        // otherwise carry pointers to this scene's nodes into the next test.
        UIManager::SetInstance(nullptr);
        ResourceManager::Reset();
        MapDemo::nodes.clear();
    }
    RecordingGameManager* MakeManager() {
        auto* o = scene->CreateObject("GameManager");
        // The component is attached while the object is off, and switching the object on starts
        // it. No frame is needed: the consent test finds the first form already recorded when this
        // returns.
        o->SetActive(false);
        auto* gm = o->AddComponent<RecordingGameManager>();
        o->SetActive(true);
        return gm;
    }
    engine::Transform* battle = nullptr;
    engine::Transform* bullets = nullptr;
    GlobalSetting* registry = nullptr;
    RecordingForms* forms = nullptr;
};

TEST_F(GameManagerTest, WithoutConsentTheConsentFormOpens) {
    auto* gm = MakeManager();
    EXPECT_EQ(forms->shown, std::vector<std::string>{"shencha"});
    gm->FirstStartGame();
    gm->FirstStartGame();
    EXPECT_EQ(forms->shown.back(), "GameStart");
    EXPECT_EQ(event_manager::Instance()->event_listeners["Stop"].size() >= 1, true);
    // Dispatch calls its listeners at once, so the flag can be read on the next line without
    // running a frame.
    event_manager::Instance()->dispatch_event("Stop", true);
    EXPECT_TRUE(gm->stop);
    event_manager::Instance()->dispatch_event("Stop", false);
    EXPECT_FALSE(gm->stop);
}

TEST_F(GameManagerTest, WaveTimerRunsOnlyWhileNotPaused) {
    // A clock whose low 32 bits are 0 seeds a generator that never draws a spawn.
    engine::Clock::Pin(int64_t{7} << 32);
    auto* gm = MakeManager();
    gm->OnCreateMonster = true;
    gm->CreateEnemyLeftTime = 3;
    // Ten frames of 0.1 s take the countdown from 3 to 2 and the run time from 0 to 1. The 5 s of
    // paused frames below must move neither.
    Frames(10, 0.1f);
    EXPECT_NEAR(gm->CreateEnemyLeftTime, 2.0f, 1e-4);
    EXPECT_NEAR(gm->gameDurationTime, 1.0f, 1e-4);
    gm->stop = true;
    Frames(50, 0.1f);
    EXPECT_NEAR(gm->CreateEnemyLeftTime, 2.0f, 1e-4);
    EXPECT_NEAR(gm->gameDurationTime, 1.0f, 1e-4);
    gm->stop = false;
    // 2 s down to 0 (float steps may need one frame more), then the wave frame resets it.
    Frames(22, 0.1f);
    EXPECT_GT(gm->CreateEnemyLeftTime, 1.65f);
    EXPECT_LE(gm->CreateEnemyLeftTime, 1.9f + 1e-4f);
    // The timer reset shows that a wave did come due, so the empty list means a wave of size zero,
    // not a wave that never ran.
    EXPECT_TRUE(gm->spawned.empty());
}

TEST_F(GameManagerTest, AWaveDrawsItsSizeFromAClockSeededGenerator) {
    auto* playerObject = scene->CreateObject("player");
    Player* player = playerObject->AddComponent<Player>();
    player->nodePos = {3, 3};
    registry->SetPlayerInstance(player);
    NodeBase* area = scene->CreateObject("area")->AddComponent<NodeBase>();
    // The player's grid position is the key into this map, so the node has to be filed under the
    // same {3, 3}.
    MapDemo::nodes[{3, 3}] = area;
    auto* gm = MakeManager();
    for (uint32_t seed : {1u, 5u, 77u, 123456u, 987654321u}) {
        // Only the low 32 bits reach the generator; the 9 in the high half must not change the
        // result.
        engine::Clock::Pin((int64_t{9} << 32) | seed);
        XorShiftRandom expected(seed);
        // The limit is drawn anew before every step, so the size is not a single draw. With draws
        // of 4, 2 and 1, n goes 0, 1, 2 and stops at 2. The test has to repeat the same sequence
        // of calls to match.
        int n = 0;
        while (n < expected.NextInt(10)) ++n;
        gm->spawned.clear();
        // A run time of 61 selects the bound of 10 used in the expected draws. The flag and the
        // zero timer make the wave due on this very call, and both are set again for each seed
        // because the last wave restarted the timer.
        gm->gameDurationTime = 61;
        gm->OnCreateMonster = true;
        gm->CreateEnemyLeftTime = 0;
        gm->CreateMosterOnPlayerNode();
        EXPECT_EQ(static_cast<int>(gm->spawned.size()), n) << seed;
        for (auto& a : gm->spawned) EXPECT_FLOAT_EQ(a->MoveSpeed, 0.3f);
        EXPECT_NEAR(gm->CreateEnemyLeftTime, gm->CreatEnemyTime, 0.1f);
    }
}

TEST_F(GameManagerTest, NextFloorHealsThreeTenthsAndResetReturnsThePlayer) {
    auto* gm = MakeManager();
    gm->FirstStartGame();
    gm->StartGame();
    Player* player = registry->PlayerInstance.get();
    ASSERT_TRUE(player);
    ASSERT_TRUE(registry->mapDemo);
    EXPECT_EQ(forms->shown.back(), "PlayerControlNode");
    EXPECT_FLOAT_EQ(gm->CreateEnemyLeftTime, 3);
    EXPECT_TRUE(gm->initcompelte);
    // The listeners are added after StartGame, so the lists hold only what the floor changes and
    // the reset announce.
    std::vector<float> hp;
    std::vector<std::string> floors;
    auto* ev = event_manager::Instance();
    ev->add_event_listener("HP", on_event_handler([&](const std::string&, const std::any& d) {
                               hp.push_back(std::any_cast<Bar>(d).now);
                           }));
    ev->add_event_listener("Floor", on_event_handler([&](const std::string&, const std::any& d) {
                               floors.push_back(std::any_cast<std::string>(d));
                           }));
    auto& a = *player->characterAttributes;
    a.MaxHealth = 100;
    a.Health = 10;
    auto* bullet = scene->CreateObject("bullet", bullets);
    player->transform().SetPosition({1, 2, 0});
    gm->ToNextDoor();
    // The heal is three tenths of MaxHealth: 10 + 30 = 40. From 95 it would reach 125 and is
    // capped at 100. The HP event is sent even when health is already full, which is why 100
    // appears twice in the list.
    EXPECT_FLOAT_EQ(a.Health, 40);
    EXPECT_FALSE(bullet->activeInHierarchy());
    EXPECT_EQ(player->transform().position(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(gm->FloorNumber, 1);
    EXPECT_EQ(floors, std::vector<std::string>{"当前层数:1"});
    a.Health = 95;
    gm->ToNextDoor();
    EXPECT_FLOAT_EQ(a.Health, 100);
    gm->ToNextDoor();
    EXPECT_FLOAT_EQ(a.Health, 100);
    EXPECT_EQ(hp, (std::vector<float>{40, 100, 100}));
    EXPECT_EQ(floors.back(), "当前层数:3");

    // A run time other than zero makes the reset visible.
    gm->gameDurationTime = 50;
    ev->dispatch_event("Reset");
    EXPECT_EQ(registry->PlayerInstance, nullptr);
    EXPECT_FALSE(player->sceneObject().activeInHierarchy());
    EXPECT_EQ(gm->FloorNumber, 0);
    EXPECT_EQ(gm->gameDurationTime, 0);
    EXPECT_EQ(forms->shown.back(), "GameStart");
    // The list has grown since the fixture was built, so these three are the only forms closed so
    // far, in this order.
    EXPECT_EQ(forms->closed, (std::vector<std::string>{"PlayerControlNode", "Over", "LeveLUPNode"}));
    // The next run reuses the pooled player with its record.
    gm->StartGame();
    EXPECT_EQ(registry->PlayerInstance, player);
    // A player gone back to the pool is never handed out, even before the registry is told.
    Common::ObjectPool::Instance()->CollectObject(&player->sceneObject(), 0);
    EXPECT_EQ(registry->PlayerInstance, nullptr);
    EXPECT_EQ(registry->PlayerCharacter(), nullptr);
}

TEST_F(GameManagerTest, TheTimeTextIsAlwaysTheClockOfThatFrame) {
    auto* gm = MakeManager();
    std::vector<std::pair<std::string, std::string>> seen;
    event_manager::Instance()->add_event_listener(
        "Time", on_event_handler([&](const std::string&, const std::any& d) {
            // The clock is computed inside the listener, from the run time at the moment of
            // sending, so a text left over from an earlier second would show up as a mismatch.
            seen.emplace_back(std::any_cast<std::string>(d), GameManager::GetTime(gm->gameDurationTime));
        }));
    // Across whole seconds, hours, a reset back into the same second and a jump.
    for (float start : {0.0f, 58.7f, 3599.6f, 0.2f, 0.0f, 86399.9f}) {
        gm->gameDurationTime = start;
        Frames(9, 0.07f);
    }
    // Six starts of nine frames give 54 events: one is sent per frame, even when the shown second
    // has not changed.
    ASSERT_EQ(seen.size(), 54u);
    for (const auto& [sent, clock] : seen) EXPECT_EQ(sent, clock);
    EXPECT_EQ(seen.back().first, "24:00:00");
}

// A registry made from a template, as the scene makes it, with its controllers by path.
class AnimatorTableTest : public GameManagerTest {
protected:
    GlobalSetting* Registry(const std::string& controllers) {
        for (const char* path : {"anim/HumanBow2", "anim/HumanSwordsman3", "anim/Wolf", "other/HumanBow2",
                                 "anim/HumanHalberd1"})
            assets.Write(std::string(path) + ".controller.json", R"({"parameters": [], "clips": []})");
        // The argument is pasted in as it is, so it must be a JSON array of controller paths.
        assets.Write("Reg.object.json", R"({"name": "Reg", "components": [{"type": "GlobalSetting",
                                            "animatorControllers": )" + controllers + "}]}");
        auto prefab = engine::Resources::LoadTemplate("Reg");
        EXPECT_TRUE(prefab);
        auto* made = prefab->Instantiate()->GetComponent<GlobalSetting>();
        // The scene's registry is the registered one; this one builds its table as Init does.
        made->Init();
        return made;
    }
    // The cache outlives the test, so it is emptied here, before the temporary assets go;
    // otherwise the next test could be given controllers read from these files.
    ~AnimatorTableTest() override { engine::AnimatorController::ClearCache(); }
    TempAssets assets;
};

TEST_F(AnimatorTableTest, ControllersAreFiledUnderTheModelTheyAreNamedAfter) {
    GlobalSetting* g = Registry(R"(["anim/HumanBow2", "anim/HumanSwordsman3", "anim/Wolf"])");
    ASSERT_EQ(g->animatorControllers.size(), 3u);
    ASSERT_EQ(g->animatorControllers_dic.size(), 3u);
    EXPECT_EQ(g->animatorControllers_dic.at(HeroModel::HumanBow2), g->animatorControllers[0]);
    EXPECT_EQ(g->animatorControllers_dic.at(HeroModel::HumanSwordsman3), g->animatorControllers[1]);
    // A name that is no model serves the first one.
    EXPECT_EQ(g->animatorControllers_dic.at(HeroModel::HumanBow1), g->animatorControllers[2]);
    EXPECT_TRUE(log->Contains("Wolf", engine::LogLevel::Warning));
    EXPECT_EQ(g->GlobalLayer.at("Enemy"), (std::vector<std::string>{"Player", "Wall"}));
}

TEST_F(AnimatorTableTest, ASecondControllerForOneModelStopsTheTable) {
    GlobalSetting* g = Registry(R"(["anim/HumanBow2", "other/HumanBow2", "anim/HumanHalberd1"])");
    // The duplicate ends the filing instead of being skipped: the first controller keeps its
    // place, and HumanHalberd1, listed after the duplicate, is never filed. The layer table still
    // gets its four entries.
    ASSERT_EQ(g->animatorControllers_dic.size(), 1u);
    EXPECT_EQ(g->animatorControllers_dic.at(HeroModel::HumanBow2), g->animatorControllers[0]);
    EXPECT_EQ(g->animatorControllers_dic.count(HeroModel::HumanHalberd1), 0u);
    EXPECT_TRUE(log->Contains("HumanBow2", engine::LogLevel::Error));
    EXPECT_EQ(g->GlobalLayer.size(), 4u);
}

}  // namespace
