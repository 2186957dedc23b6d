/*
 * Checks that hooks which change the scene while it is being updated, switched off or destroyed
 * leave no stray updates, routines or objects behind. The tests give a Hooker a lambda for one of
 * its hooks, run frames so that it fires, then compare counts kept by the components and by the
 * scene with what should still be alive. Destruction is deferred, so a test has to run a frame or
 * call FlushDestroys before it looks at the result. A separate test at the end takes Euler angles
 * through a quaternion and back where pitch points straight up or down.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "support/SceneTest.h"

namespace {

// Shared by the whole process, so SetUp zeroes it before each fixture test. It still counts after
// the component that raised it has been freed, when that component's own count can no longer be
// read.
int updates = 0;

// Counts its per-frame steps.
class Ticker : public engine::Component {
public:
    int count = 0;
    void OnUpdate() override {
        ++count;
        ++updates;
    }
};

// Runs a caller-supplied action from the hook named by `when`.
class Hooker : public engine::Component {
public:
    // An empty function means the hook does nothing, so a test sets only the one it needs. The
    // action receives the component itself and therefore needs no captured pointer to it.
    std::function<void(Hooker&)> onDestroy, onUpdate, onDisable;
    void OnUpdate() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    // Never finishes by itself, so a routine count of zero later can only mean that the scene
    // dropped it together with its owner.
    engine::Routine Forever() {
        for (;;) co_await engine::NextFrame{};
    }
};

class HookSafetyTest : public SceneTest {
protected:
    void SetUp() override { updates = 0; }
};

// Work a destroy hook leaves on its dying object must not outlive it: later frames would
// reach freed components.
TEST_F(HookSafetyTest, WorkLeftOnADyingObjectByItsHooksDiesWithIt) {
    struct Case {
        const char* name;
        std::function<void(Hooker&)> action;
    };
    const std::vector<Case> cases = {
        {"adds an updating component", [](Hooker& h) { h.sceneObject().AddComponent<Ticker>(); }},
        {"creates an updating child",
         [](Hooker& h) {
             // The new child hangs under an object that is already being destroyed, so it has to
             // be freed with that parent although it did not exist when Destroy was called.
             h.sceneObject().scene().CreateObject("late", &h.transform())->AddComponent<Ticker>();
         }},
        {"starts a routine", [](Hooker& h) { h.StartRoutine(h.Forever()); }},
        {"re-enables a sibling",
         [](Hooker& h) {
             // Finds the Ticker that the loop below adds ahead of the Hooker. Switching it off and
             // on tries to put it back on the update list during the destruction.
             auto* t = h.GetComponent<Ticker>();
             t->SetEnabled(false);
             t->SetEnabled(true);
         }},
    };
    // The cases run one after another in the same scene, so a leftover from one would also spoil
    // the zero counts of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* o = scene->CreateObject("dying");
        o->AddComponent<Ticker>();
        o->AddComponent<Hooker>()->onDestroy = c.action;
        Frames(1);
        engine::SceneObject::Destroy(o);
        Frames(1);
        // Drops the steps counted while the object was still alive. Whatever the next two frames
        // add must come from something that outlived it.
        updates = 0;
        Frames(2);
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(scene->updateCount(), 0u);
        EXPECT_EQ(scene->routines().count(), 0u);
    }
}

TEST_F(HookSafetyTest, ADestroyedComponentLeavesNothingBehind) {
    auto* o = scene->CreateObject("o");
    auto* h = o->AddComponent<Hooker>();
    // Here the object stays alive and just the component goes, so its routine and its place in the
    // update list cannot be cleared away by the object's own destruction.
    h->onDestroy = [](Hooker& self) {
        self.StartRoutine(self.Forever());
        self.SetEnabled(false);
        self.SetEnabled(true);
    };
    h->onUpdate = [](Hooker&) { ++updates; };
    Frames(1);
    engine::Component::Destroy(h);
    Frames(1);
    updates = 0;
    Frames(2);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(scene->updateCount(), 0u);
    EXPECT_EQ(scene->routines().count(), 0u);
}

// A component disabled and enabled again by an earlier one in the same frame keeps its turn.
TEST_F(HookSafetyTest, ReEnabledBeforeItsTurnStillUpdatesThatFrame) {
    auto* o = scene->CreateObject("o");
    auto* toggler = o->AddComponent<Hooker>();
    auto* late = o->AddComponent<Ticker>();
    // The toggler was added first and so updates first; late is off and on again before the walk
    // reaches it. A count of 3 after 3 frames means that no turn was lost.
    toggler->onUpdate = [late](Hooker&) {
        late->SetEnabled(false);
        late->SetEnabled(true);
    };
    Frames(3);
    EXPECT_EQ(late->count, 3);
    EXPECT_EQ(scene->updateCount(), 2u);
}

// Re-enabled after its turn: not called twice in the frame.
TEST_F(HookSafetyTest, ReEnabledAfterItsTurnIsNotCalledTwice) {
    auto* o = scene->CreateObject("o");
    auto* early = o->AddComponent<Ticker>();
    auto* toggler = o->AddComponent<Hooker>();
    toggler->onUpdate = [early](Hooker&) {
        early->SetEnabled(false);
        early->SetEnabled(true);
    };
    Frames(3);
    // Each frame early has its turn and is then switched off and on. Queued again as a newcomer it
    // would reach 6 after 3 frames instead of 3.
    EXPECT_EQ(early->count, 3);
}

TEST_F(HookSafetyTest, ParentAndChildDestroyedInOneFrameInEitherOrder) {
    // With the parent first, the second Destroy is given a child whose parent is already waiting
    // to be destroyed. The pointer is still valid because nothing is freed before the frame ends,
    // and the child must not be freed twice.
    for (bool childFirst : {true, false}) {
        auto* parent = scene->CreateObject("p");
        auto* child = scene->CreateObject("c", &parent->transform());
        child->AddComponent<Ticker>();
        Frames(1);
        if (childFirst) engine::SceneObject::Destroy(child);
        engine::SceneObject::Destroy(parent);
        if (!childFirst) engine::SceneObject::Destroy(child);
        Frames(1);
        EXPECT_EQ(scene->objectCount(), 0u);
        EXPECT_EQ(scene->updateCount(), 0u);
    }
}

// A hook of a subtree being switched off that frees a later object of the same subtree: the
// walk skips the freed one instead of running hooks on freed memory, and goes on to the rest.
TEST_F(HookSafetyTest, AnObjectFreedByAnEarlierHookOfTheSameWalkIsSkipped) {
    auto* parent = scene->CreateObject("p");
    auto* first = scene->CreateObject("first", &parent->transform());
    auto* doomed = scene->CreateObject("doomed", &parent->transform());
    auto* last = scene->CreateObject("last", &parent->transform());
    int lastDisabled = 0;
    first->AddComponent<Hooker>()->onDisable = [doomed](Hooker& self) {
        engine::SceneObject::Destroy(doomed);
        // Destroy alone would leave doomed in place until the end of the frame. The flush frees it
        // right here, while the walk started by parent->SetActive(false) still has it ahead.
        self.sceneObject().scene().FlushDestroys();
    };
    last->AddComponent<Hooker>()->onDisable = [&](Hooker&) { ++lastDisabled; };
    doomed->AddComponent<Ticker>();
    Frames(1);
    parent->SetActive(false);
    EXPECT_EQ(lastDisabled, 1);
    // Parent, first and last remain. The update count below is zero because doomed took its Ticker
    // along and the two Hookers, which also override OnUpdate, are switched off.
    EXPECT_EQ(scene->objectCount(), 3u);
    EXPECT_EQ(parent->transform().childCount(), 2u);
    EXPECT_EQ(scene->updateCount(), 0u);
}

// The same when the freeing hook runs in a walk nested in the first one (a hook switching
// another object off): the outer walk must still skip the freed object, and the nested walk
// must run its own hooks in full.
TEST_F(HookSafetyTest, AnObjectFreedFromANestedWalkIsSkippedByTheOuterOne) {
    auto* parent = scene->CreateObject("p");
    auto* first = scene->CreateObject("first", &parent->transform());
    auto* doomed = scene->CreateObject("doomed", &parent->transform());
    auto* last = scene->CreateObject("last", &parent->transform());
    auto* other = scene->CreateObject("other");
    auto* otherChild = scene->CreateObject("otherChild", &other->transform());
    std::vector<std::string> order;
    // Gives an object a hook that records its name, for the objects that only need to show that
    // the walk reached them.
    auto note = [&](engine::SceneObject* o) {
        o->AddComponent<Hooker>()->onDisable = [&order](Hooker& self) {
            order.push_back(self.sceneObject().name());
        };
    };
    first->AddComponent<Hooker>()->onDisable = [&order, other](Hooker&) {
        order.push_back("first");
        other->SetActive(false);
    };
    other->AddComponent<Hooker>()->onDisable = [&order, doomed](Hooker& self) {
        order.push_back("other");
        engine::SceneObject::Destroy(doomed);
        self.sceneObject().scene().FlushDestroys();
    };
    note(otherChild);
    note(last);
    doomed->AddComponent<Ticker>();
    Frames(1);
    parent->SetActive(false);
    // The outer walk enters first, whose hook starts the nested walk over other and otherChild.
    // The hook of other frees doomed, yet otherChild still follows, and the outer walk then
    // resumes at last.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "other", "otherChild", "last"}));
    EXPECT_FALSE(otherChild->activeInHierarchy());
    EXPECT_EQ(parent->transform().childCount(), 2u);
    EXPECT_EQ(scene->updateCount(), 0u);
}

// Nothing can be queried once the scene is gone, so the test passes by getting through reset()
// alive. The hooks start a routine, add a component to the dying object and create a new root
// object while the scene is being torn down.
TEST_F(HookSafetyTest, HooksDuringTeardownLeaveNothingDangling) {
    auto* o = scene->CreateObject("o");
    o->AddComponent<Ticker>();
    auto* h = o->AddComponent<Hooker>();
    h->onDisable = [](Hooker& self) { self.StartRoutine(self.Forever()); };
    h->onDestroy = [](Hooker& self) {
        self.sceneObject().AddComponent<Ticker>();
        self.sceneObject().scene().CreateObject("late")->AddComponent<Ticker>();
    };
    Frames(1);
    scene.reset();
    SUCCEED();
}

// With x at 90 or 270 the y and z turns share one axis, so just their combination can be
// recovered. The conversion back puts it all in z and leaves y at exactly 0: (270, 45, 0) returns
// with x near 270 and the 45 degree turn carried by z.
TEST(EulerTest, GimbalAnglesReadBackAsGiven) {
    for (const engine::Vec3 e : {engine::Vec3(90, 0, 0), engine::Vec3(270, 0, 0),
                                 engine::Vec3(90, 0, 30), engine::Vec3(270, 45, 0)}) {
        const engine::Quat q = engine::QuatFromEuler(e);
        const engine::Vec3 back = engine::EulerFromQuat(q);
        const engine::Quat again = engine::QuatFromEuler(back);
        // A quaternion and its negative are the same rotation, hence the absolute value: a dot
        // product of 1 or -1 both mean equal.
        EXPECT_NEAR(std::abs(glm::dot(q, again)), 1.0f, 1e-5f)
            << back.x << " " << back.y << " " << back.z;
        EXPECT_NEAR(back.x, e.x, 1e-3f);
        EXPECT_EQ(back.y, 0.0f);
    }
}

}  // namespace
