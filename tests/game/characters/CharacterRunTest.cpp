// A player on a generated floor of the shipped assets, walked by a drag on the joystick.
#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "characters/Joystick.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/IFormService.h"
#include "core/event_manager.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody2D.h"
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
