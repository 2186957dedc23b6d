#include "core/SoundEffects.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"

TEST(SoundEffects, EveryShippedEffectPlaysAndAnUnknownOneWarnsOnce) {
    engine::ScopedLogCapture log;
    for (const char* name : {"hit", "kill", "coin", "levelup", "door", "gameover"})
        EXPECT_TRUE(SoundEffects::Instance()->Play(name)) << name;
    EXPECT_FALSE(SoundEffects::Instance()->Play("explosion"));
    EXPECT_FALSE(SoundEffects::Instance()->Play("explosion"));
    EXPECT_EQ(log->Count("SoundEffects: no effect \"explosion\""), 1u);
}
