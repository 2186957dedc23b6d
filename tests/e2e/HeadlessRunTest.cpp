// Whole runs of the shipped scene without a window.
#include <string>

#include "engine/core/SceneFile.h"
#include "support/SceneTest.h"

namespace {

using HeadlessRunTest = SceneTest;

// The shipped scene loads and runs ten seconds of frames without one error.
TEST_F(HeadlessRunTest, ShippedSceneRunsCleanly) {
    ASSERT_TRUE(engine::LoadSceneFile(*scene, "scenes/Main")) << [&] {
        std::string all;
        for (const auto& e : log->entries) all += e.text + "\n";
        return all;
    }();
    Frames(600);
    for (const auto& e : log->entries) EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
    EXPECT_EQ(engine::Time::frameCount(), 600);
}

}  // namespace
