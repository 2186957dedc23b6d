// The whole flow on the shipped scene, driven only by taps on the real buttons: consent, start,
// the HUD, a level-up choice, a door, game over, back, and a second start. With LF_SHOTS set to
// a folder, every screen is also saved there as a PNG at the screen size of the run.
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
#include "map/Door.h"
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
    Tap("shencha", "Panel/Accept");
    EXPECT_TRUE(shenchadata::LoadData()->tongyi);
    ASSERT_TRUE(Visible("GameStart"));
    EXPECT_FALSE(Visible("shencha"));
    Shot("GameStart");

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

    player->SetHealth(0);
    Frames(3);
    ASSERT_TRUE(Visible("Over"));
    EXPECT_TRUE(gm->stop);
    Shot("Over");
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
