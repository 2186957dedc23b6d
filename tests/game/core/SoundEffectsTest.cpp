/*
 * Checks which sound effects can be played and how repeats are limited. Play reports whether an
 * effect started, and the limit runs on game time, so the tests reset the clock and move it with
 * BeginFrame.
 */
#include "core/SoundEffects.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/core/Time.h"

TEST(SoundEffects, EveryShippedEffectPlaysAndAnUnknownOneWarnsOnce) {
    engine::Time::Reset();
    engine::ScopedLogCapture log;
    for (const char* name : {"hit", "kill", "coin", "levelup", "door", "gameover"})
        EXPECT_TRUE(SoundEffects::Instance()->Play(name)) << name;
    EXPECT_FALSE(SoundEffects::Instance()->Play("explosion"));
    EXPECT_FALSE(SoundEffects::Instance()->Play("explosion"));
    EXPECT_EQ(log->Count("SoundEffects: no effect \"explosion\""), 1u);
}

TEST(SoundEffects, TheSameEffectTwiceInABurstPlaysOnce) {
    engine::Time::Reset();
    engine::Time::BeginFrame(1.0f);
    EXPECT_TRUE(SoundEffects::Instance()->Play("coin"));
    EXPECT_FALSE(SoundEffects::Instance()->Play("coin"));
    EXPECT_TRUE(SoundEffects::Instance()->Play("hit")) << "another effect is not held back";
    // The limit is kept per effect and has run out after 0.1 s of game time.
    engine::Time::BeginFrame(0.1f);
    EXPECT_TRUE(SoundEffects::Instance()->Play("coin"));
}
