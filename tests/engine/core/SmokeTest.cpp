/*
 * Checks that a scene with one object runs three frames and counts them.
 */
#include "support/SceneTest.h"

using SmokeTest = SceneTest;

TEST_F(SmokeTest, SceneRunsFrames) {
    scene->CreateObject("a");
    Frames(3);
    EXPECT_EQ(engine::Time::frameCount(), 3);
}
