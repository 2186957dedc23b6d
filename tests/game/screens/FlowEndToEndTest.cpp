// The whole flow on the shipped scene, driven only by taps on the real buttons: consent, start,
// the HUD, a level-up choice, a door, the pause and settings forms, game over, back, and a second
// start. Every text of the forms fits its box. With LF_SHOTS set to a folder, every screen is
// also saved there as a PNG at the screen size of the run.
#include <cstdlib>
#include <string>

#include "ScreensFixture.h"
#include "characters/Player.h"
#include "config/shenchadata.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "map/Door.h"
#include "progression/EquipmentSystem.h"
#include "screens/InteractiveButton.h"
#include "screens/PlayerControlNode.h"
#include "ui/BaseUIForms.h"

namespace {

struct ScreenSize {
    int width, height;
};

class FlowEndToEndTest : public ScreensDataTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    FlowEndToEndTest() { engine::Screen::SetSize(GetParam().width, GetParam().height); }
    BaseUIForms* FormNamed(const std::string& name) {
        auto& all = Manager()._DicALLUIForms;
        return all.count(name) ? all[name].get() : nullptr;
    }
    bool Visible(const std::string& name) {
        BaseUIForms* f = FormNamed(name);
        return f && f->sceneObject().activeInHierarchy();
    }
    void Tap(const std::string& form, const std::string& path) {
        BaseUIForms* f = FormNamed(form);
        ASSERT_TRUE(f) << form;
        TapOn(f->sceneObject(), path);
        Frames(2);
    }
    // Every label of the form that shows text keeps it inside its rectangle, on as many lines
    // as the rectangle holds.
    void ExpectTextsFit(const std::string& name) {
        BaseUIForms* f = FormNamed(name);
        ASSERT_TRUE(f) << name;
        scene->GetSystem<engine::ui::UISystem>().Rebuild();
        std::vector<engine::Transform*> stack{&f->transform()};
        while (!stack.empty()) {
            engine::Transform* t = stack.back();
            stack.pop_back();
            if (!t->sceneObject().activeInHierarchy()) continue;
            stack.insert(stack.end(), t->children().begin(), t->children().end());
            auto* text = t->sceneObject().GetComponent<engine::ui::Text>();
            auto* rect = t->sceneObject().GetComponent<engine::ui::RectTransform>();
            if (!text || !rect || text->text.empty()) continue;
            text->Layout(rect->rect(), 1.0f);
            const engine::Vec2 used = text->preferredSize();
            EXPECT_LE(used.x, rect->rect().width + 0.5f)
                << name << "/" << t->sceneObject().name() << ": \"" << text->text << "\"";
            EXPECT_LE(used.y, rect->rect().height + 0.5f)
                << name << "/" << t->sceneObject().name() << ": \"" << text->text << "\"";
        }
    }
    // Renders the frame offscreen into LF_SHOTS/<name>_<w>x<h>.png when LF_SHOTS is set.
    void Shot(const std::string& name) {
        const char* dir = std::getenv("LF_SHOTS");
        if (!dir || !*dir) return;
        const int w = GetParam().width, h = GetParam().height;
        std::unique_ptr<engine::Renderer> renderer = engine::SdlRenderer::Offscreen(w, h);
        auto& system = scene->GetSystem<engine::RenderSystem>();
        system.SetRenderer(renderer.get());
        scene->RunRender();
        system.SetRenderer(nullptr);
        renderer->SetTarget(0);
        engine::Image image;
        std::string error;
        ASSERT_TRUE(renderer->ReadPixels(image));
        const std::string file = std::string(dir) + "/" + name + "_" + std::to_string(w) + "x" +
                                 std::to_string(h) + ".png";
        EXPECT_TRUE(engine::ImageFile::SavePng(file, image, &error)) << error;
    }
};

TEST_P(FlowEndToEndTest, ConsentStartLevelUpDoorGameOverBackAndStartAgain) {
    // One floor and one set of waves every time.
    engine::Clock::FollowGameTime(engine::Clock::SeededStart(3));
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main"));
    scene->GetSystem<engine::ui::EventSystem>();
    Frames(2);
    ASSERT_TRUE(Visible("shencha"));
    Shot("shencha");
    ExpectTextsFit("shencha");
    Tap("shencha", "Panel/Accept");
    EXPECT_TRUE(shenchadata::LoadData()->tongyi);
    ASSERT_TRUE(Visible("GameStart"));
    EXPECT_FALSE(Visible("shencha"));
    Shot("GameStart");
    ExpectTextsFit("GameStart");

    Tap("GameStart", "Start");
    EXPECT_FALSE(Visible("GameStart"));
    ASSERT_TRUE(Visible("PlayerControlNode"));
    GameManager* gm = GameManager::Instance();
    Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->joystick,
              static_cast<PlayerControlNode*>(FormNamed("PlayerControlNode"))->joystick);
    Frames(90);
    EXPECT_FALSE(gm->stop);
    Shot("PlayerControlNode");
    ExpectTextsFit("PlayerControlNode");

    // Enough experience for a level: the player opens the choice on its next frame.
    player->SetExp(player->Exp() +
                   CharacterAttributes::GetLevelExp(player->characterAttributes->Level));
    Frames(3);
    ASSERT_TRUE(Visible("LeveLUPNode"));
    EXPECT_TRUE(gm->stop);
    Shot("LeveLUPNode");
    Tap("LeveLUPNode", "Card1");
    EXPECT_FALSE(Visible("LeveLUPNode"));
    EXPECT_FALSE(gm->stop);

    // Standing at the door shows the interact button; its tap goes down a floor.
    Door* door = scene->FindObjectOfType<Door>();
    ASSERT_TRUE(door);
    door->enter = true;
    Dispatch(GameEvents::InteractiveButtonActive, static_cast<InteractiveBase*>(door));
    Frames(1);
    Shot("PlayerControlNode_door");
    Tap("PlayerControlNode", "Interact");
    EXPECT_EQ(gm->FloorNumber, 1);

    Tap("PlayerControlNode", "Pause");
    ASSERT_TRUE(Visible("Pause"));
    EXPECT_TRUE(gm->stop);
    Shot("Pause");
    ExpectTextsFit("Pause");
    Tap("Pause", "Panel/Settings");
    ASSERT_TRUE(Visible("Settings"));
    Shot("Settings");
    ExpectTextsFit("Settings");
    // The joystick on the right for a picture, then back on the left.
    Tap("Settings", "Panel/JoystickSide");
    Tap("Settings", "Panel/Back");
    Tap("Pause", "Panel/Resume");
    Shot("PlayerControlNode_right");
    ExpectTextsFit("PlayerControlNode");
    Tap("PlayerControlNode", "Pause");
    Tap("Pause", "Panel/Settings");
    Tap("Settings", "Panel/JoystickSide");
    Tap("Settings", "Panel/Back");
    Tap("Pause", "Panel/Resume");
    EXPECT_FALSE(Visible("Pause"));
    EXPECT_FALSE(gm->stop);

    // Every piece of equipment, so the summary's longest line is on the picture.
    if (auto* equipment = player->GetComponent<EquipmentSystem>())
        for (EquipMentName name :
             {EquipMentName::lantern, EquipMentName::firefly, EquipMentName::CampfireWeapon,
              EquipMentName::BolletFlyWeapon, EquipMentName::flashlight})
            equipment->AddEquip(*player, name);
    player->SetHealth(0);
    Frames(3);
    ASSERT_TRUE(Visible("Over"));
    EXPECT_TRUE(gm->stop);
    Shot("Over");
    ExpectTextsFit("Over");
    Tap("Over", "Panel/Back");
    EXPECT_FALSE(Visible("Over"));
    EXPECT_FALSE(Visible("PlayerControlNode"));
    ASSERT_TRUE(Visible("GameStart"));
    EXPECT_EQ(GlobalSetting::Instance()->PlayerInstance, nullptr);

    Tap("GameStart", "Start");
    EXPECT_TRUE(Visible("PlayerControlNode"));
    EXPECT_FALSE(Visible("GameStart"));
    EXPECT_FALSE(gm->stop);

    // The dialog nothing opens, for its picture.
    if (std::getenv("LF_SHOTS")) {
        Manager().ShowUIForms("ChoiceDialogUI", false, -1);
        Frames(1);
        Shot("ChoiceDialogUI");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FlowEndToEndTest,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{2400, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
