/*
 * Drives the input system with injected pointer, key and lifecycle events and checks what the
 * following frames report. A test injects events, runs a frame so that they are taken in, and
 * reads the result back from the same system, either as state or as the list of pointer events.
 * Flags such as pressedThisFrame, GetKeyDown and suspendedThisFrame hold for a single frame, so
 * the number of frames between an injection and a check is part of what is tested.
 */
#include "engine/input/Input.h"

#include "support/SceneTest.h"

namespace {

using engine::InputEvent;
using engine::Key;
using engine::kMousePointerId;
using engine::Vec2;

class InputTest : public SceneTest {
protected:
    // The reference is taken while the fixture is being built, right after its SceneTest base, so
    // scene has to exist by the end of that base's constructor. Creating it in SetUp() would be
    // too late.
    engine::Input& input = scene->GetSystem<engine::Input>();
};

TEST_F(InputTest, InjectedTouchesKeepTouchDownOrderAndTheFirstIsPrimary) {
    // Finger 1 lands before finger 0, so that touch-down order can be told from order by id.
    input.InjectPointerDown(1, {100, 50});
    Frames(1);
    input.InjectPointerDown(0, {300, 60});
    // The delta is (110, 55) - (100, 50) = (10, 5), while pressPosition stays where the finger
    // landed.
    input.InjectPointerMove(1, {110, 55});
    Frames(1);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).id, 1);
    EXPECT_EQ(input.GetTouch(0).delta, Vec2(10, 5));
    EXPECT_EQ(input.GetTouch(0).pressPosition, Vec2(100, 50));
    EXPECT_TRUE(input.GetTouch(1).pressedThisFrame);
    EXPECT_EQ(input.primaryPointer().id, 1);

    // The first finger lifts: the second becomes the primary one, the lifted one is seen
    // released for one frame and then is gone.
    input.InjectPointerUp(1, {120, 55});
    Frames(1);
    // The lifted touch still counts and keeps index 0 for this frame, so the primary pointer is
    // not simply the touch at index 0.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_TRUE(input.GetTouch(0).releasedThisFrame);
    EXPECT_EQ(input.primaryPointer().id, 0);
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).id, 0);
    EXPECT_FALSE(input.GetTouch(0).pressedThisFrame);
    EXPECT_EQ(input.FindPointer(1), nullptr);
}

TEST_F(InputTest, WithoutTouchesTheMouseIsThePrimaryPointer) {
    input.InjectPointerMove(kMousePointerId, {40, 30});
    input.InjectPointerDown(kMousePointerId, {40, 30});
    Frames(1);
    EXPECT_EQ(input.primaryPointer().id, kMousePointerId);
    EXPECT_TRUE(input.GetMouseButtonDown());
    EXPECT_TRUE(input.GetMouseButton());
    EXPECT_EQ(input.mousePosition(), Vec2(40, 30));
    Frames(1);
    EXPECT_FALSE(input.GetMouseButtonDown());
    EXPECT_TRUE(input.GetMouseButton());
}

TEST_F(InputTest, ATapWithinOneFrameKeepsBothEventsInOrder) {
    // Four injected events become three: the two moves are neighbours and merge, but nothing is
    // merged across the down or the up.
    input.InjectPointerDown(0, {10, 10});
    input.InjectPointerMove(0, {12, 10});
    input.InjectPointerMove(0, {15, 10});
    input.InjectPointerUp(0, {15, 10});
    Frames(1);
    const auto& events = input.pointerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::Type::PointerDown);
    EXPECT_EQ(events[1].type, InputEvent::Type::PointerMove);
    EXPECT_EQ(events[1].position, Vec2(15, 10));  // merged moves end at the last position
    EXPECT_EQ(events[2].type, InputEvent::Type::PointerUp);
    ASSERT_EQ(input.touchCount(), 1);
    // Both flags are set in the same frame, so code that only polls still sees a tap that began
    // and ended between two frames.
    EXPECT_TRUE(input.GetTouch(0).pressedThisFrame);
    EXPECT_TRUE(input.GetTouch(0).releasedThisFrame);
    Frames(1);
    EXPECT_TRUE(input.pointerEvents().empty());
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, MovesAndUpsOfUnknownFingersAreIgnored) {
    // Finger 4 never went down, so neither call may create a touch or leave an event behind.
    input.InjectPointerMove(4, {1, 1});
    input.InjectPointerUp(4, {1, 1});
    Frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.pointerEvents().empty());
}

TEST_F(InputTest, KeysReportDownHeldAndUp) {
    input.InjectKey(Key::Space, true);
    Frames(1);
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::Space));
    Frames(1);
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::Space));
    input.InjectKey(Key::Space, false);
    Frames(1);
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
}

TEST_F(InputTest, ArrowsAndWasdGiveAUnitDirection) {
    struct Case {
        std::vector<Key> keys;
        Vec2 expected;
    };
    // One over the square root of two: Up with D would be (1, 1), of length 1.414, and is brought
    // back to length 1.
    const float d = 0.70710678f;
    const std::vector<Case> cases = {
        {{}, {0, 0}},
        {{Key::Right}, {1, 0}},
        {{Key::A}, {-1, 0}},
        {{Key::W}, {0, 1}},
        {{Key::Down}, {0, -1}},
        {{Key::Up, Key::D}, {d, d}},
        {{Key::Left, Key::S}, {-d, -d}},
        {{Key::Left, Key::Right}, {0, 0}},
        {{Key::Right, Key::D}, {1, 0}},  // the same way twice is not faster
    };
    for (const Case& c : cases) {
        for (Key k : c.keys) input.InjectKey(k, true);
        Frames(1);
        const Vec2 got = input.direction();
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.keys.size();
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.keys.size();
        // The cases share one input system, so a key still held would bend the direction of the
        // next case.
        for (Key k : c.keys) input.InjectKey(k, false);
        Frames(1);
    }
}

TEST_F(InputTest, ReleaseAllLetsGoOfKeysAndPointers) {
    input.InjectKey(Key::W, true);
    input.InjectPointerDown(0, {5, 5});
    input.InjectPointerDown(kMousePointerId, {6, 6});
    Frames(1);
    input.Inject({InputEvent::Type::ReleaseAll});
    Frames(1);
    EXPECT_FALSE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_EQ(input.direction(), Vec2(0, 0));
    EXPECT_FALSE(input.GetMouseButton());
    // Two pointers were down, the finger and the mouse, and two events are expected; the released
    // key adds none to this list.
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_EQ(input.pointerEvents()[0].type, InputEvent::Type::PointerCancel);
    EXPECT_FALSE(input.GetTouch(0).pressed);
}

TEST_F(InputTest, SuspendLetsGoOfEverythingAndIsSeenForOneFrame) {
    input.InjectKey(Key::D, true);
    input.InjectKey(Key::PadStart, true);
    input.InjectPointerDown(0, {5, 5});
    Frames(1);
    EXPECT_TRUE(input.GetKeyDown(Key::PadStart));
    EXPECT_FALSE(input.suspendedThisFrame());
    // Suspend also lets go of pad buttons, and its flag falls again on the next frame without
    // another event.
    input.Inject({InputEvent::Type::Suspend});
    Frames(1);
    EXPECT_TRUE(input.suspendedThisFrame());
    EXPECT_FALSE(input.GetKey(Key::D));
    EXPECT_FALSE(input.GetKey(Key::PadStart));
    EXPECT_FALSE(input.GetTouch(0).pressed);
    Frames(1);
    EXPECT_FALSE(input.suspendedThisFrame());
}

TEST_F(InputTest, ASecondDownWithoutAnUpEndsTheFirstPress) {
    input.InjectPointerDown(0, {5, 5});
    Frames(1);
    // The missing up is filled in before the new down, so readers that pair the two stay balanced,
    // and the same id does not end up with two touches.
    input.InjectPointerDown(0, {50, 5});
    Frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).pressPosition, Vec2(50, 5));
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_EQ(input.pointerEvents()[0].type, InputEvent::Type::PointerUp);
    EXPECT_EQ(input.pointerEvents()[1].type, InputEvent::Type::PointerDown);
}

}  // namespace
