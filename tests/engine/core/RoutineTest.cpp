#include <vector>

#include "engine/core/SceneObject.h"
#include "support/SceneTest.h"

namespace {

class Runner : public engine::Component {
public:
    std::vector<double> marks;
    engine::Routine Seconds(float s) {
        marks.push_back(engine::Time::time());
        co_await engine::WaitForSeconds{s};
        marks.push_back(engine::Time::time());
    }
    engine::Routine EveryFrame() {
        for (;;) {
            marks.push_back(static_cast<double>(engine::Time::frameCount()));
            co_await engine::NextFrame{};
        }
    }
};

using RoutineTest = SceneTest;

TEST_F(RoutineTest, WaitsScaledSecondsAndRunsItsFirstStepAtOnce) {
    auto* r = scene->CreateObject("o")->AddComponent<Runner>();
    engine::Time::SetTimeScale(0.5f);
    r->StartRoutine(r->Seconds(1.0f));
    EXPECT_EQ(r->marks.size(), 1u) << "first step runs inside StartRoutine";
    Frames(119, 1.0f / 60);  // 0.99 s of scaled time
    EXPECT_EQ(r->marks.size(), 1u);
    Frames(2, 1.0f / 60);
    ASSERT_EQ(r->marks.size(), 2u);
    EXPECT_NEAR(r->marks[1], 1.0, 1.0 / 60);
    EXPECT_EQ(scene->routines().count(), 0u);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    auto* r = scene->CreateObject("o")->AddComponent<Runner>();
    r->StartRoutine(r->EveryFrame());
    Frames(3);
    EXPECT_EQ(r->marks, (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(RoutineTest, StopsOnDeactivationDestroyAndHandle) {
    auto* o = scene->CreateObject("o");
    auto* r = o->AddComponent<Runner>();
    r->StartRoutine(r->EveryFrame());
    Frames(1);
    o->SetActive(false);
    o->SetActive(true);
    Frames(2);
    EXPECT_EQ(r->marks.size(), 2u) << "deactivation ends the routine for good";

    auto handle = r->StartRoutine(r->EveryFrame());
    Frames(1);
    r->StopRoutine(handle);
    Frames(2);
    EXPECT_EQ(r->marks.size(), 4u);

    r->StartRoutine(r->EveryFrame());
    engine::SceneObject::Destroy(o);
    Frames(2);
    EXPECT_EQ(scene->routines().count(), 0u);
}

// Ended routines make room for new ones (their frames and places are reused): each new routine
// starts clean, keeps its own locals, and the handle of an ended one stops nothing.
TEST_F(RoutineTest, ReusedPlacesStartCleanAndOldHandlesStopNothing) {
    auto* r = scene->CreateObject("o")->AddComponent<Runner>();
    auto old = r->StartRoutine(r->Seconds(0.01f));
    Frames(3);
    ASSERT_EQ(r->marks.size(), 2u);
    for (int round = 0; round < 3; ++round) {
        r->marks.clear();
        auto a = r->StartRoutine(r->Seconds(0.5f));
        auto b = r->StartRoutine(r->EveryFrame());
        EXPECT_NE(a, old);
        r->StopRoutine(old);
        Frames(2);
        EXPECT_EQ(scene->routines().count(), 2u) << round;
        EXPECT_EQ(r->marks.size(), 4u) << round;  // a's start, b's three frames
        r->StopRoutine(b);
        Frames(31);
        EXPECT_EQ(r->marks.size(), 5u) << round;  // a finished after half a second
        EXPECT_EQ(scene->routines().count(), 0u) << round;
        old = a;
    }
}

TEST_F(RoutineTest, ManualSteppingReportsTheWaitAndTheError) {
    auto inner = []() -> engine::Routine {
        co_await engine::WaitForSeconds{2};
        throw std::runtime_error("inner failed");
    }();
    EXPECT_TRUE(inner.Resume());
    EXPECT_EQ(inner.PendingWait().kind, engine::Wait::Kind::Seconds);
    EXPECT_EQ(inner.PendingWait().seconds, 2);
    EXPECT_THROW(inner.Resume(), std::runtime_error);
    EXPECT_TRUE(inner.Done());
}

// Stopping many routines in a scattered order, from outside a step, leaves exactly the others
// running, every frame, in their start order.
TEST_F(RoutineTest, StopsAmongManyRoutinesReachOnlyTheirOwn) {
    constexpr int kRoutines = 200;
    std::vector<Runner*> runners;
    std::vector<engine::RoutineHandle> handles;
    for (int i = 0; i < kRoutines; ++i) {
        runners.push_back(scene->CreateObject("o")->AddComponent<Runner>());
        handles.push_back(runners.back()->StartRoutine(runners.back()->EveryFrame()));
    }
    Frames(1);
    int left = kRoutines;
    for (int step = 0; step < kRoutines; ++step) {
        const int i = (step * 7) % kRoutines;
        if (i % 3 == 0) continue;
        runners[static_cast<size_t>(i)]->StopRoutine(handles[static_cast<size_t>(i)]);
        runners[static_cast<size_t>(i)]->StopRoutine(
            handles[static_cast<size_t>(i)]);  // twice: nothing more
        --left;
    }
    EXPECT_EQ(scene->routines().count(), static_cast<size_t>(left));
    Frames(2);
    for (int i = 0; i < kRoutines; ++i)
        EXPECT_EQ(runners[static_cast<size_t>(i)]->marks.size(), i % 3 == 0 ? 4u : 2u) << i;
    EXPECT_EQ(scene->routines().count(), static_cast<size_t>(left));
}

// Stopping all of a component's routines reaches every live one however they interleave with
// other components' routines, including ones started after all of its earlier ones had ended.
TEST_F(RoutineTest, StopAllReachesEveryLiveRoutineOfItsOwnerOnly) {
    auto* a = scene->CreateObject("a")->AddComponent<Runner>();
    auto* b = scene->CreateObject("b")->AddComponent<Runner>();
    a->StartRoutine(a->Seconds(0.01f));  // ends first, leaving the later ones live
    b->StartRoutine(b->EveryFrame());
    a->StartRoutine(a->EveryFrame());
    b->StartRoutine(b->EveryFrame());
    Frames(2, 1.0f / 60);
    a->StopAllRoutines();
    EXPECT_EQ(scene->routines().count(), 2u) << "only b's two remain";

    // a has none live now; the next ones it starts come after b's.
    a->StartRoutine(a->EveryFrame());
    a->StartRoutine(a->EveryFrame());
    EXPECT_EQ(scene->routines().count(), 4u);
    a->StopAllRoutines();
    EXPECT_EQ(scene->routines().count(), 2u);
    const size_t marks = a->marks.size();
    Frames(2);
    EXPECT_EQ(a->marks.size(), marks) << "nothing of a runs after the stop";
    b->StopAllRoutines();
    EXPECT_EQ(scene->routines().count(), 0u);
}

// Logs its name when the routine frame holding it goes.
struct FrameGuard {
    std::vector<int>* log;
    int id;
    ~FrameGuard() { log->push_back(id); }
};

class Holder : public engine::Component {
public:
    std::vector<int> gone;
    engine::Routine Hold(int id, int frames) {
        FrameGuard guard{&gone, id};
        for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
    }
};

// Stopping all of an owner's routines ends them oldest first (what their frames hold goes in
// that order), also when some in the middle of its list ended on their own first, and routines
// started again after the stop run and stop as the first ones did.
TEST_F(RoutineTest, StopAllEndsTheLiveRoutinesOldestFirst) {
    auto* h = scene->CreateObject("h")->AddComponent<Holder>();
    auto* other = scene->CreateObject("o")->AddComponent<Holder>();
    for (int id = 1; id <= 5; ++id) {
        // The second and the fourth end after one frame; the others wait for ever.
        h->StartRoutine(h->Hold(id, id % 2 == 0 ? 1 : 1 << 30));
        other->StartRoutine(other->Hold(10 + id, 1 << 30));
    }
    Frames(2);
    EXPECT_EQ(h->gone, (std::vector<int>{2, 4}));
    h->StopAllRoutines();
    EXPECT_EQ(h->gone, (std::vector<int>{2, 4, 1, 3, 5}));
    EXPECT_EQ(scene->routines().count(), 5u) << "the other owner's routines stay";
    h->StartRoutine(h->Hold(6, 1 << 30));
    h->StartRoutine(h->Hold(7, 1 << 30));
    Frames(1);
    h->sceneObject().SetActive(false);
    EXPECT_EQ(h->gone, (std::vector<int>{2, 4, 1, 3, 5, 6, 7}));
    EXPECT_TRUE(other->gone.empty());
}

}  // namespace
