// The stress run's crowd on the shipped scene, in this process: once its pools are filled, a
// frame of enemies thinking, walking, attacking and dying (respawned through the pool), bullets
// flying and recycled, coins dropped and given back and damage numbers shown allocates nothing.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/StressRun.h"
#include "config/GameConfigDataBase.h"
#include "core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/SceneFile.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "heap/AllocationCounter.h"
#include "support/SceneTest.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr uint32_t kSeed = 3;

class SteadyCrowdTest : public SceneTest {
protected:
    SteadyCrowdTest() : level_(engine::Log::Level()) {
        // Lines below a warning are formatted for the capture; the game's run keeps them off.
        engine::Log::SetLevel(engine::LogLevel::Warning);
    }
    ~SteadyCrowdTest() override {
        scene->GetSystem<engine::RenderSystem>().SetRenderer(nullptr);
        GameConfigDataBase::ClearAll();
        engine::Log::SetLevel(level_);
    }

    // The shipped scene with a crowd of 200 enemies, 200 bullets and 80 coins in the player's
    // room; nullptr (with a failure) when it does not start.
    StressDriver* StartCrowd() {
        engine::Clock::FollowGameTime(engine::Clock::SeededStart(kSeed));
        engine::Random::InitState(kSeed);
        if (!engine::LoadSceneFile(*scene, "scenes/Main")) {
            ADD_FAILURE() << "the scene does not load";
            return nullptr;
        }
        scene->GetSystem<engine::ui::EventSystem>();
        scene->GetSystem<engine::RenderSystem>().SetRenderer(&renderer_);
        StressDriver& driver = scene->GetSystem<StressDriver>();
        std::string error;
        if (!driver.Start({200, 200, 80}, false, kSeed, &error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return &driver;
    }

    engine::NullRenderer renderer_{1280, 720};

private:
    engine::LogLevel level_;
};

TEST_F(SteadyCrowdTest, AllocatesNothingPerObjectOnceThePoolsAreFilled) {
#if defined(__SANITIZE_ADDRESS__)
    // That build makes every routine's frame anew instead of reusing it (the engine's choice,
    // so the sanitizer sees each frame), and a crowd starts routines on every hit.
    GTEST_SKIP() << "routine frames are not reused in an address-sanitizer build";
#endif
    StressDriver* started = StartCrowd();
    ASSERT_NE(started, nullptr);
    StressDriver& driver = *started;
    StressWarmUp(*loop, driver, kFrame);
    // The crowd's mix settles (melee enemies die faster than shooters) and every scratch list
    // reaches its size.
    Frames(3000, kFrame);
    // The run log keeps a line for every skill deployed, the whole run long, so its list grows
    // by design; it is given its room here so that only the frame's own work is counted.
    Logger::Instance()->logMessages.reserve(Logger::Instance()->logMessages.size() + 10000);

    const int64_t respawnedBefore = driver.respawned();
    size_t total = 0;
    std::string frames;
    for (int i = 0; i < 300; ++i) {
        CountAllocations count;
        loop->Tick(kFrame);
        if (count.count() == 0) continue;
        total += count.count();
        frames += fmt::format(" frame {}: {};", i, count.count());
    }
    // Every respawn, shot, hit and coin comes from what the pools and scratch lists hold; the
    // one growth left is the engine's cache of routine frames, when more of the enemies' attack
    // routines run at once than ever before (rare this late, and never once per object).
    EXPECT_LE(total, 3u) << "allocations in the measured frames:" << frames;
    // The frames did the crowd's work: enemies died and came back, the crowd stayed whole.
    EXPECT_GT(driver.respawned(), respawnedBefore + 20);
    EXPECT_EQ(driver.liveEnemies(), 200);
    EXPECT_GE(driver.liveBullets(), 200);
    EXPECT_EQ(driver.liveCoins(), 80);
}

// The top-up counts its enemies from the pools instead of walking the enemy table: through
// deaths, dropped coins and respawns the two counts agree after every frame.
TEST_F(SteadyCrowdTest, ThePoolsCountTheLiveEnemiesAsTheEnemyTableDoes) {
    StressDriver* started = StartCrowd();
    ASSERT_NE(started, nullptr);
    StressDriver& driver = *started;
    EXPECT_EQ(driver.pooledEnemies(), driver.liveEnemies());
    StressWarmUp(*loop, driver, kFrame);
    int mismatches = 0;
    for (int i = 0; i < 600; ++i) {
        loop->Tick(kFrame);
        if (driver.pooledEnemies() != driver.liveEnemies() && ++mismatches <= 3)
            ADD_FAILURE() << "frame " << i << ": the pools count " << driver.pooledEnemies()
                          << " live enemies, the enemy table " << driver.liveEnemies();
    }
    EXPECT_GT(driver.respawned(), 20);
    EXPECT_EQ(driver.liveEnemies(), 200);
}

}  // namespace
