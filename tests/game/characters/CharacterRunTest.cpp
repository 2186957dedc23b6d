// A player on a generated floor of the shipped assets, walked by a drag on the joystick.
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "characters/DamagePopup.h"
#include "characters/IStateMachine.h"
#include "characters/Joystick.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/ResourceManager.h"
#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/IFormService.h"
#include "core/ObjectPool.h"
#include "core/event_manager.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "support/SceneTest.h"

namespace {

using engine::Vec2;

class RecordingFormService : public IFormService {
public:
    void ShowForm(const std::string& name) override { shown.push_back(name); }
    void CloseForm(const std::string& name) override { closed.push_back(name); }
    std::vector<std::string> shown, closed;
};

class CharacterRunTest : public SceneTest {
protected:
    std::string Errors() const {
        std::string all;
        for (const auto& e : log->entries)
            if (e.level != engine::LogLevel::Info) all += e.text + "\n";
        return all;
    }
};

// A run started on the shipped scene, with the forms recorded instead of shown.
class ShippedRunTest : public CharacterRunTest {
protected:
    void SetUp() override {
        // One floor every time, so the walk meets the same walls.
        engine::Clock::FollowGameTime(engine::Clock::SeededStart(2));
        shenchadata consent;
        consent.tongyi = true;
        consent.SaveData();
        ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main")) << Errors();
        Frames(2);
        GameManager::Instance()->StartGame();
        previous = Forms::Installed();
        Forms::Install(&forms);
        player = GlobalSetting::Instance()->PlayerInstance.get();
        ASSERT_TRUE(player) << Errors();
        joystickObject = scene->CreateObject("stick");
        player->joystick = joystickObject->AddComponent<Joystick>();
    }
    void TearDown() override { Forms::Install(previous); }

    int Count(const std::string& form) const {
        return static_cast<int>(std::count(forms.shown.begin(), forms.shown.end(), form));
    }

    RecordingFormService forms;
    IFormService* previous = nullptr;
    Player* player = nullptr;
    engine::SceneObject* joystickObject = nullptr;
};

TEST_F(ShippedRunTest, ExperienceLevelsAndPendingLevelUps) {
    struct Case {
        float gain;
        int level;
        float exp;
        int pending;
    };
    const std::vector<Case> cases = {
        {49.9f, 1, 49.9f, 0}, {50, 2, 0, 1}, {55, 2, 0, 1}, {130, 3, 0, 2}, {300, 5, 0, 4}};
    for (const Case& c : cases) {
        player->characterAttributes->Level = 1;
        player->characterAttributes->Exp = 0;
        player->levelUpcount = 0;
        player->SetExp(c.gain);
        EXPECT_EQ(player->characterAttributes->Level, c.level) << c.gain;
        EXPECT_FLOAT_EQ(player->Exp(), c.exp) << c.gain;
        EXPECT_EQ(player->levelUpcount, c.pending) << c.gain;
    }
    player->characterAttributes->Level = 52;
    std::vector<Bar> bars;
    event_manager::Instance()->add_event_listener(
        "Exp", on_event_handler(joystickObject, [&](const std::string&, const std::any& d) {
            bars.push_back(std::any_cast<Bar>(d));
        }));
    player->SetExp(99998);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].max, 99999);
    EXPECT_EQ(player->characterAttributes->Level, 52);

    // Pending level-ups are offered one a frame, each healing a fifth.
    player->levelUpcount = 2;
    player->SetHealth(10);
    Frames(1);
    EXPECT_EQ(Count("LeveLUPNode"), 1);
    EXPECT_NEAR(player->Health(), 10 + player->characterAttributes->MaxHealth / 5, 1e-3);
    Frames(1);
    EXPECT_EQ(Count("LeveLUPNode"), 2);
    EXPECT_EQ(player->levelUpcount, 0);
}

TEST_F(ShippedRunTest, HealthClampsRaisesAndDies) {
    std::vector<Bar> hp;
    event_manager::Instance()->add_event_listener(
        "HP", on_event_handler(joystickObject, [&](const std::string&, const std::any& d) {
            hp.push_back(std::any_cast<Bar>(d));
        }));
    const float max = player->characterAttributes->MaxHealth;
    EXPECT_EQ(player->characterAttributes->Level, 1);
    EXPECT_EQ(player->Health(), max);
    player->SetHealth(max + 50);
    EXPECT_EQ(player->Health(), max);
    EXPECT_EQ(Count("Over"), 0);
    player->SetHealth(-5);
    EXPECT_EQ(player->Health(), 0);
    EXPECT_EQ(Count("Over"), 1);
    ASSERT_EQ(hp.size(), 2u);
    EXPECT_EQ(hp.back().now, 0);
    EXPECT_EQ(hp.back().max, max);
}

TEST_F(ShippedRunTest, AJoystickDragWalksThePlayerIntoAWallAcrossTiles) {
    const engine::Vec3 start = player->transform().position();
    int tiles = 0;
    engine::Vec3i last = player->LastCell;
    float lastX = start.x;
    int stuck = 0;
    // Right until a wall stops the body.
    for (int i = 0; i < 60 * 20 && stuck < 30; ++i) {
        player->joystick->DragLocal({60, 0});
        Frames(1);
        if (player->LastCell != last) {
            ++tiles;
            last = player->LastCell;
        }
        const float x = player->transform().position().x;
        stuck = x - lastX < 1e-4f ? stuck + 1 : 0;
        lastX = x;
    }
    EXPECT_GE(stuck, 30) << "a wall stops the player";
    EXPECT_GT(tiles, 3);
    EXPECT_EQ(player->characterAttributes->FaceTo, Vec2(1, 0));
    EXPECT_EQ(player->characterAttributes->CharacterStatus, CharacterStatus::Walk);
    EXPECT_NEAR(player->transform().position().y, start.y, 0.02f);
    player->joystick->on_stick_end_drag();
    Frames(1);
    EXPECT_EQ(player->characterAttributes->CharacterStatus, CharacterStatus::Idle);
    EXPECT_EQ(player->GetComponent<engine::Rigidbody2D>()->linearVelocity(), Vec2(0, 0));
}

}  // namespace

namespace {

// Counts the logic ticks an enemy asks of its machine.
class CountingMachine : public IStateMachine {
public:
    bool IsInitComplete() const override { return true; }
    void InitMachine() override {}
    void Logicupdate() override { ++ticks; }
    int ticks = 0;
};

// An enemy (far from the lantern) thinks on its first frame, then whenever 0.066 s of frame time
// have gone by since its last tick, whatever the frames' lengths.
TEST_F(ShippedRunTest, EnemiesThinkEvery66MillisecondsAcrossUnevenFrames) {
    engine::SceneObject* o = Common::ObjectPool::Instance()->CreateObject(
        "TestEnemyTemplate", {40, 40, 0}, {0, 0, 0}, nullptr);
    ASSERT_TRUE(o);
    auto* enemy = o->GetComponent<TestEnemy>();
    ASSERT_TRUE(enemy);
    auto asset = ResourceManager::Load<CharacterAttributes>("CharacterAttributes_5");
    ASSERT_TRUE(asset);
    enemy->SetCharacterAttributes(asset->DeepCopy());
    ASSERT_TRUE(enemy->Init()) << Errors();
    CountingMachine counter;
    enemy->machine = &counter;
    enemy->logicupdate_lefttime = 0;

    const std::vector<float> pattern = {0.010f, 0.030f, 0.050f, 0.004f, 0.070f, 0.016f};
    float left = 0;
    int expected = 0;
    for (int frame = 0; frame < 240; ++frame) {
        const float dt = pattern[static_cast<size_t>(frame) % pattern.size()];
        if (left <= 0) {
            ++expected;
            left = 0.066f;
        }
        left -= dt;
        Frames(1, dt);
    }
    EXPECT_EQ(counter.ticks, expected);
    EXPECT_GT(expected, 60) << "about one tick per 0.066 s over 7.2 s of frames";
    EXPECT_LT(expected, 140);
    enemy->machine = nullptr;
}

// A popup over an enemy that dies goes back to the pool with it while its rise is under way;
// its next use, over another enemy, lasts its whole time and is moved only by its own tweens.
TEST_F(ShippedRunTest, APopupTakenBackWithItsDeadEnemyServesItsNextUseInFull) {
    auto* pool = Common::ObjectPool::Instance();
    engine::SceneObject* dying = scene->CreateObject("dying");
    engine::SceneObject* living = scene->CreateObject("living");
    dying->transform().SetPosition({3, 3, 0});
    living->transform().SetPosition({8, 5, 0});
    auto show = [&](engine::SceneObject* over) {
        engine::SceneObject* go = pool->CreateObject("Damage", over->transform().position(),
                                                     {0, 0, 0}, &over->transform());
        auto* popup = go ? go->GetComponent<DamagePopup>() : nullptr;
        if (popup) popup->ShowDamage(7);
        return popup;
    };
    DamagePopup* first = show(dying);
    ASSERT_TRUE(first) << Errors();
    const float duration = first->duration;
    Frames(12, 1.0f / 60);  // 0.2 s into the first use
    pool->CollectObject(dying);
    ASSERT_FALSE(first->sceneObject().activeInHierarchy());
    Frames(6, 1.0f / 60);
    DamagePopup* second = show(living);
    ASSERT_EQ(second, first) << "the free popup is taken again";
    const float startY = second->transform().position().y;
    // Past the end of the first use, short of the end of the second.
    Frames(static_cast<int>(duration * 60) - 6, 1.0f / 60);
    EXPECT_TRUE(second->sceneObject().activeInHierarchy());
    EXPECT_GT(second->transform().position().y, startY);
    EXPECT_LT(second->transform().position().y, startY + second->moveYDistance);
    Frames(12, 1.0f / 60);
    EXPECT_FALSE(second->sceneObject().activeInHierarchy()) << "the second use ends on its own";
    EXPECT_NEAR(second->transform().position().y, startY + second->moveYDistance, 1e-4f);
}

// The player's popups also rise a second time and fade their group, which sends them back to
// the pool; a popup taken again ends those tweens of its earlier use too, so neither moves it
// nor ends its new use early.
TEST_F(ShippedRunTest, APopupShownAgainEndsTheTweensOthersStartedOnIt) {
    auto* pool = Common::ObjectPool::Instance();
    engine::SceneObject* over = scene->CreateObject("over");
    over->transform().SetPosition({2, 4, 0});
    engine::SceneObject* go =
        pool->CreateObject("Damage", over->transform().position(), {0, 0, 0}, &over->transform());
    auto* popup = go ? go->GetComponent<DamagePopup>() : nullptr;
    ASSERT_TRUE(popup) << Errors();
    auto* group = go->GetComponentInChildren<engine::ui::CanvasGroup>(true);
    ASSERT_TRUE(group);
    popup->ShowDamage(5);
    engine::Tweens::MoveY(go->transform(), go->transform().position().y + 1, 0.3f);
    engine::Tweens::Float(*group, group->alpha, 0, 0.3f).OnComplete([go, pool] {
        pool->CollectObject(go);
    });
    Frames(6, 1.0f / 60);
    group->alpha = 1;
    popup->ShowDamage(9);
    const float startY = go->transform().position().y;
    Frames(static_cast<int>(popup->duration * 60) - 6, 1.0f / 60);
    EXPECT_TRUE(go->activeInHierarchy()) << "the group's fade of the first use was ended";
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_LT(go->transform().position().y, startY + popup->moveYDistance);
    Frames(12, 1.0f / 60);
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_NEAR(go->transform().position().y, startY + popup->moveYDistance, 1e-4f);
}

}  // namespace
