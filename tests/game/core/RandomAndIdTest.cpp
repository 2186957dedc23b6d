/*
 * Checks the random generators and the unique ids of the game core. XorShiftRandom is tested as a
 * plain value whose next draw follows from its state, while MyRandom and IDHolder are scene
 * components reached through static calls. The clock, game time, id counter and holder list are
 * shared between tests, so the tests that depend on them reset or pin them first, and those that
 * pin the clock release it at their end.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "core/MyRandom.h"
#include "core/XorShiftRandom.h"
#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "support/SceneTest.h"

TEST(XorShiftRandomTest, SeedOneGivesTheKnownFirstStates) {
    XorShiftRandom r(1);
    EXPECT_EQ(r.state, 270369u);
    // NextInt scales the current state and then steps it: 270369 * 10 is far below 2^32, so the
    // shifted product is 0.
    EXPECT_EQ(r.NextInt(10), 0);
    EXPECT_EQ(r.state, XorShiftRandom::Step(270369u));
    const uint32_t before = r.state;
    EXPECT_EQ(r.NextInt(10), static_cast<int>((uint64_t{before} * 10) >> 32));
    // Zero is a fixed point of shifts and xors, so a generator seeded with 0 stays at 0.
    EXPECT_EQ(XorShiftRandom(0).NextState(), 0u);
}

TEST(XorShiftRandomTest, DrawsStayInTheirRanges) {
    XorShiftRandom r(0xDEADBEEF);
    for (int i = 0; i < 20000; ++i) {
        EXPECT_EQ(r.NextInt(1), 0);
        const int v = r.NextInt(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
        const float f = r.NextFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    EXPECT_EQ(r.NextInt(0), 0);
    EXPECT_EQ(r.NextInt(-5), 0);
}

TEST(XorShiftRandomTest, FloatOfAllOnesStateIsBelowOne) {
    XorShiftRandom r(1);
    // Converting 4294967295 to float rounds up to 2^32, so a plain division by 2^32 would give
    // exactly 1.0 and break the half-open range.
    r.state = 0xFFFFFFFFu;
    EXPECT_LT(r.NextFloat(), 1.0f);
    r.state = 0x80000000u;
    EXPECT_FLOAT_EQ(r.NextFloat(), 0.5f);
}

TEST(XorShiftRandomTest, ClockSeedUsesTheLowBitsOfTheTicks) {
    // The low 32 bits are 1 and the 7 lies above them, so the state matches that of a generator
    // seeded with 1.
    engine::Clock::Pin((int64_t{7} << 32) | 1);
    EXPECT_EQ(XorShiftRandom::FromClock().state, 270369u);
    engine::Clock::Unpin();
}

class MyRandomTest : public SceneTest {};

TEST_F(MyRandomTest, TheThirtyFifthDrawSaysBingoBeforeItsCountLine) {
    auto* r = MyGame::Core::MyRandom::Instance();
    EXPECT_EQ(r->sceneObject().name(), "Singleton of MyGame.Core.MyRandom");
    for (int i = 0; i < 33; ++i) r->GetRandom_Int(100);
    EXPECT_EQ(log->Count("bingo"), 0u);
    // The upper bound is exclusive, so 5 is the sole possible result and the log line of this draw
    // can be checked by value.
    r->Range(5, 6);  // 34th
    EXPECT_EQ(log->Count("bingo"), 0u);
    r->GetRandom_Float(2.0f);  // 35th
    ASSERT_EQ(log->Count("bingo"), 1u);
    r->GetRandom_Float(1.0f, 3.0f);  // 36th
    EXPECT_EQ(log->Count("bingo"), 1u);
    size_t bingo = 0;
    for (size_t i = 0; i < log->entries.size(); ++i)
        if (log->entries[i].text == "bingo") bingo = i;
    // A search that may start no later than position 0 makes rfind a prefix test; the drawn number
    // after the prefix is left open.
    EXPECT_EQ(log->entries[bingo + 1].text.rfind("count:35num:", 0), 0u);
    EXPECT_TRUE(log->Contains("count:34num:5", engine::LogLevel::Info));
}

TEST_F(MyRandomTest, InitReseedsTheEngineGeneratorSoDrawsRepeat) {
    auto* r = MyGame::Core::MyRandom::Instance();
    std::vector<int> first;
    for (int i = 0; i < 5; ++i) first.push_back(r->GetRandom_Int(1000));
    r->Init();
    EXPECT_EQ(r->count, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r->GetRandom_Int(1000), first[static_cast<size_t>(i)]);
    r->CountUp(7);
    // Five draws followed the reset, so this call is counted as the sixth.
    EXPECT_TRUE(log->Contains("count:6num:7"));
    r->CountUp(2.5f);
    EXPECT_TRUE(log->Contains("count:7num:2.5"));
}

class IdTest : public SceneTest {};

TEST_F(IdTest, IdentifiersCountUpAndHoldersAreFoundById) {
    IDFactory::ResetIDS();
    IDHolder::ClearIDHoldersList();
    auto* a = scene->CreateObject("a")->AddComponent<IDHolder>();
    auto* b = scene->CreateObject("b")->AddComponent<IDHolder>();
    EXPECT_EQ(a->UniqueID, -1);
    a->UniqueID = IDFactory::GetUniqueID();
    b->UniqueID = IDFactory::GetUniqueID();
    EXPECT_EQ(IDFactory::GetUniqueID(), 3);
    EXPECT_EQ(IDHolder::allIDHolders.size(), 2u);
    EXPECT_EQ(IDHolder::GetSceneObjectWithID(2), &b->sceneObject());
    EXPECT_EQ(IDHolder::GetSceneObjectWithID(9), nullptr);
    engine::SceneObject::Destroy(&b->sceneObject());
    // The frame lets the pending destruction take effect before the lookup.
    Frames(1);
    EXPECT_EQ(IDHolder::GetSceneObjectWithID(2), nullptr);
    IDHolder::ClearIDHoldersList();
    EXPECT_EQ(IDHolder::GetSceneObjectWithID(1), nullptr);
}

namespace {

// The first draw of each of ten waves two seconds apart, as a wave seeds its generator.
std::vector<int> WaveDraws() {
    std::vector<int> draws;
    for (int wave = 0; wave < 10; ++wave) {
        engine::Time::BeginFrame(2.0f);
        // With a bound of 2 the draw is simply the top bit of the state.
        draws.push_back(XorShiftRandom::FromClock().NextInt(2));
    }
    return draws;
}

// A seeded run's clock moves with game time: waves draw from different seeds, and a replay of
// the same seed draws the same. A pinned clock gives every wave the same seed (for seeds 1 to 5
// an empty wave every time), which is why seeded runs no longer pin it.
TEST(SeededWavesTest, WavesVaryAndReplayExactly) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        engine::Time::Reset();
        engine::Clock::Pin(engine::Clock::SeededStart(seed));
        EXPECT_EQ(WaveDraws(), std::vector<int>(10, 0)) << "pinned, seed " << seed;

        engine::Time::Reset();
        engine::Clock::FollowGameTime(engine::Clock::SeededStart(seed));
        const std::vector<int> first = WaveDraws();
        EXPECT_NE(std::count(first.begin(), first.end(), 1), 0) << "seed " << seed;
        // Game time returns to its start before the clock is tied to it again, so the replay sees
        // the same ten seeds.
        engine::Time::Reset();
        engine::Clock::FollowGameTime(engine::Clock::SeededStart(seed));
        EXPECT_EQ(WaveDraws(), first) << "replay of seed " << seed;
    }
    engine::Clock::Unpin();
    engine::Time::Reset();
}

}  // namespace
