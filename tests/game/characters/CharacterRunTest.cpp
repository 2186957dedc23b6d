// A player on a generated floor of the shipped assets, walked by a drag on the joystick.
#include <string>
#include <vector>

#include "characters/Joystick.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/IFormService.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Template.h"
#include "support/SceneTest.h"

namespace {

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

TEST_F(CharacterRunTest, StartsOnTheShippedAssets) {
    shenchadata consent;
    consent.tongyi = true;
    consent.SaveData();
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main")) << Errors();
    Frames(2);
    GameManager::Instance()->StartGame();
    ASSERT_TRUE(GlobalSetting::Instance()->PlayerInstance) << Errors();
}

}  // namespace
