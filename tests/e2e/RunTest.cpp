// A whole run on the shipped scene and assets: consent, start, waves, a door, game over, reset.
#include <string>

#include "config/shenchadata.h"
#include "core/GameManager.h"
#include "core/GlobalSetting.h"
#include "core/event_manager.h"
#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/SceneFile.h"
#include "map/MapDemo.h"
#include "support/SceneTest.h"

namespace {

class RunTest : public SceneTest {
protected:
    // Error lines, less the upgrade records, which ship with the level-up upgrades.
    std::string Errors() const {
        std::string all;
        for (const auto& e : log->entries) {
            if (e.level != engine::LogLevel::Error) continue;
            if (e.text.rfind("[ResourceManager] 未找到资源：Test", 0) == 0) continue;
            all += e.text + "\n";
        }
        return all;
    }
};

TEST_F(RunTest, StartWavesDoorAndReset) {
    // One floor and one set of waves every time (a wave may draw no enemy on a real clock).
    engine::Clock::FollowGameTime(engine::Clock::SeededStart(3));
    shenchadata consent;
    consent.tongyi = true;
    consent.SaveData();
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main")) << Errors();
    Frames(2);
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm);
    gm->StartGame();
    GlobalSetting* registry = GlobalSetting::Instance();
    ASSERT_TRUE(registry->PlayerInstance);
    ASSERT_TRUE(registry->mapDemo);

    // Half a minute of play: the first wave comes after 3 s, then every 2 s.
    size_t mostEnemies = 0;
    for (int i = 0; i < 30 * 60; ++i) {
        Frames(1);
        mostEnemies = std::max(mostEnemies, registry->EnemyList.size());
    }
    EXPECT_GT(mostEnemies, 0u) << "waves spawn enemies";
    EXPECT_NEAR(gm->gameDurationTime, 30.0f + 2.0f / 60, 0.05f);

    gm->ToNextDoor();
    EXPECT_EQ(gm->FloorNumber, 1);
    Frames(60);

    event_manager::Instance()->dispatch_event("Stop", true);
    const float frozen = gm->gameDurationTime;
    Frames(60);
    EXPECT_EQ(gm->gameDurationTime, frozen) << "the clock stops while paused";

    event_manager::Instance()->dispatch_event("Reset", {});
    EXPECT_EQ(registry->PlayerInstance, nullptr);
    EXPECT_EQ(gm->FloorNumber, 0);
    EXPECT_EQ(registry->EnemyList.size(), 0u);
    Frames(60);

    // A second run reuses the pooled objects.
    gm->StartGame();
    Frames(5 * 60);
    EXPECT_TRUE(registry->PlayerInstance);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
