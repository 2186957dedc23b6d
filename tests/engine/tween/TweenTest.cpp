/*
 * Starts tweens on scene objects, advances the scene with Frames and compares the values reached.
 * A tween reads its start value when it is created, first moves on the next step, and leaves the
 * system's list once it finishes or is killed, which activeCount shows. Later tests cover
 * callbacks that start or kill tweens during a step or a kill, and targets destroyed while their
 * tweens are still listed. Completion counts matter as much as values: a completion runs once at
 * most, and not after a plain kill or the loss of the target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "support/SceneTest.h"

using namespace engine;

namespace {

class TweenTest : public SceneTest {
protected:
    // Tweens started through the static calls land in this scene's system, so its count can be
    // checked.
    TweenSystem& tweens() { return scene->GetSystem<TweenSystem>(); }
};

TEST(Easing, ValuesAtChosenTimes) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // OutQuad is 1 - (1 - t)^2, so 0.25 gives 1 - 0.5625 = 0.4375. InExpo is 2^(10t - 10), so 0.5
    // gives 2^-5 = 0.03125 and 0.9 gives 2^-1. At 0 that formula alone would give about 0.001,
    // outside the tolerance, so the start needs its own case. A time of 2 is held at the end
    // value.
    const Case cases[] = {
        {Ease::Linear, 0, 0},       {Ease::Linear, 0.25f, 0.25f}, {Ease::Linear, 1, 1},
        {Ease::OutQuad, 0, 0},      {Ease::OutQuad, 0.5f, 0.75f}, {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::OutQuad, 1, 1},      {Ease::InExpo, 0, 0},         {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::InExpo, 0.9f, 0.5f}, {Ease::InExpo, 1, 1},         {Ease::Linear, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f)
            << static_cast<int>(c.ease) << " at " << c.t;
}

TEST_F(TweenTest, MoveYFollowsTheEaseOnScaledTimeAndCompletesOnce) {
    SceneObject* o = scene->CreateObject("Popup");
    o->transform().SetPosition({2, 1, 3});
    int completed = 0;
    TweenHandle h = Tweens::MoveY(o->transform(), 2, 1.0f).OnComplete([&] { ++completed; });
    Frames(30, 1.0f / 60);  // half way, quadratic ease-out by default
    EXPECT_NEAR(o->transform().position().y, 1.75f, 1e-4f);
    EXPECT_FLOAT_EQ(o->transform().position().x, 2);
    EXPECT_FLOAT_EQ(o->transform().position().z, 3);
    EXPECT_TRUE(h.IsActive());
    // Thirty frames at half scale add 0.25 s, which brings the tween to 0.75 of its second and y
    // to 1.9375.
    Time::SetTimeScale(0.5f);
    Frames(30, 1.0f / 60);  // a quarter more of scaled time
    Time::SetTimeScale(1);
    EXPECT_NEAR(o->transform().position().y, 1 + Evaluate(Ease::OutQuad, 0.75f), 1e-4f);
    EXPECT_EQ(completed, 0);
    // A third of a second overshoots the quarter that is left; y must still stop at 2.
    Frames(20, 1.0f / 60);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(o->transform().position().y, 2);
    EXPECT_FALSE(h.IsActive());
    Frames(10);
    EXPECT_EQ(completed, 1);
}

// The rise is in world space: under a parent that walks and turns mid-way, the world y stays
// on the eased curve while the world x goes with the parent.
TEST_F(TweenTest, MoveYKeepsItsWorldCurveUnderAParentThatMoves) {
    SceneObject* walker = scene->CreateObject("Walker");
    walker->transform().SetPosition({1, 1, 0});
    SceneObject* popup = scene->CreateObject("Popup", &walker->transform());
    popup->transform().SetLocalPosition({0.5f, 0, 0});
    Tweens::MoveY(popup->transform(), 3, 1.0f).SetEase(Ease::Linear);
    for (int frame = 1; frame <= 50; ++frame) {
        // The walker moves before the first step, so a curve starting at 1 holds only if the start
        // was read when the tween was created; read later it would be 0.95.
        walker->transform().SetPosition(walker->transform().position() + Vec3(0.1f, -0.05f, 0));
        if (frame == 25) walker->transform().SetLocalScale({2, 2, 1});
        if (frame == 35) walker->transform().SetLocalEulerAngles({0, 0, 90});
        Frames(1, 1.0f / 100);
        const Vec3 at = popup->transform().position();
        EXPECT_NEAR(at.y, 1 + 2 * frame / 100.0f, 1e-4f) << "frame " << frame;
        // From frame 25 the parent's scale stretches the 0.5 offset, so x is compared only before
        // that.
        if (frame < 25) {
            EXPECT_NEAR(at.x, walker->transform().position().x + 0.5f, 1e-4f) << frame;
        }
    }
}

// The tween's step places a transform as SetPosition does, to the bit (zero signs included),
// under parents that only move, move to zero or negative zero, or also turn or scale.
TEST_F(TweenTest, TheStepPlacesAsSetPositionDoesToTheBit) {
    struct Parent {
        const char* what;
        Vec3 position, scale, degrees;
    };
    const Parent parents[] = {
        {"moved", {3.25f, -1.5f, 0}, {1, 1, 1}, {0, 0, 0}},
        {"at the origin", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {"at negative zeros", {-0.0f, -0.0f, -0.0f}, {1, 1, 1}, {0, 0, 0}},
        {"far away", {1e6f, -3e5f, 7}, {1, 1, 1}, {0, 0, 0}},
        {"scaled", {2, 2, 0}, {2, 0.5f, 1}, {0, 0, 0}},
        {"flipped", {2, 2, 0}, {-1, 1, 1}, {0, 0, 0}},
        {"turned", {2, 2, 0}, {1, 1, 1}, {0, 0, 30}},
    };
    // 3.25 and -1.5 match the first parent's position, so differences cancel to exact zeros. Signs
    // matter at the origin parents: -0.0 minus 0.0 stays negative, while -0.0 minus -0.0 is
    // positive, so a shortcut that skips the subtraction for both would get a sign wrong.
    const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.25f, 1e-7f, -1.5f, 1e6f, 0.1f};
    for (const Parent& c : parents) {
        SceneObject* parent = scene->CreateObject(c.what);
        parent->transform().SetLocalPosition(c.position);
        parent->transform().SetLocalScale(c.scale);
        parent->transform().SetLocalEulerAngles(c.degrees);
        SceneObject* a = scene->CreateObject("a", &parent->transform());
        SceneObject* b = scene->CreateObject("b", &parent->transform());
        for (float x : values)
            for (float y : values)
                for (float z : {0.0f, -0.0f, 2.0f}) {
                    a->transform().SetPosition({x, y, z});
                    SetWorldPosition(b->transform(), {x, y, z});
                    const Vec3 want = a->transform().localPosition();
                    const Vec3 got = b->transform().localPosition();
                    // Equality treats 0.0 and -0.0 as the same, so the sign bits are compared
                    // separately.
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(std::signbit(got[i]), std::signbit(want[i]))
                            << c.what << " " << x << "," << y << "," << z << " axis " << i;
                    EXPECT_EQ(got, want) << c.what << " " << x << "," << y << "," << z;
                }
    }
}

// Finished tweens make room for new ones; a handle of a finished tween never reaches the tween
// that took its place.
TEST_F(TweenTest, AHandleOfAFinishedTweenLeavesItsSuccessorAlone) {
    SceneObject* o = scene->CreateObject("Popup");
    TweenHandle old = Tweens::MoveY(o->transform(), 5, 0.05f);
    Frames(5);
    EXPECT_FALSE(old.IsActive());
    EXPECT_EQ(tweens().activeCount(), 0u);
    int completed = 0;
    TweenHandle next = Tweens::MoveY(o->transform(), 9, 1.0f).OnComplete([&] { ++completed; });
    EXPECT_EQ(tweens().activeCount(), 1u);
    // If these calls reached the new tween, linear easing would put y at 7 halfway instead of 5 +
    // 4 * 0.75 = 8, the callback would add 10, and the kill would end it at once.
    old.SetEase(Ease::Linear).OnComplete([&] { completed += 10; });
    old.Kill(true);
    EXPECT_TRUE(next.IsActive());
    Frames(30);
    EXPECT_NEAR(o->transform().position().y, 5 + 4 * Evaluate(Ease::OutQuad, 0.5f), 1e-3f);
    Frames(40);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, ColourAndFloatTweensWithEachEase) {
    SceneObject* o = scene->CreateObject("Hero");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->color = Color::Black();
    Tweens::Color(*sprite, Color::Red(), 0.5f).SetEase(Ease::Linear);
    float alpha = 1;
    // The sprite is only the owner here; the value is a local reached through the getter and
    // setter. At half time InExpo has covered 0.03125 of the way from 1 to 0.
    Tweens::Float(
        *sprite, [&] { return alpha; }, [&](float a) { alpha = a; }, 0, 0.5f)
        .SetEase(Ease::InExpo);
    Frames(1, 0.25f);
    EXPECT_NEAR(sprite->color.r, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 1);
    EXPECT_NEAR(alpha, 1 - 0.03125f, 1e-5f);
    Frames(1, 0.25f);
    EXPECT_EQ(sprite->color, Color::Red());
    EXPECT_FLOAT_EQ(alpha, 0);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// A float inside its owner, written in place: it eases like the setter form, a kill of its
// owner reaches it, and once the owner is destroyed the step leaves its memory alone.
TEST_F(TweenTest, AFloatOfItsOwnerEasesStopsAndCompletesLikeAnyTween) {
    SceneObject* o = scene->CreateObject("Label");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    float viaSetter = 1;
    // The float is passed by reference and written in place, so it has to live inside the owner
    // whose lifetime guards it.
    Tweens::Float(*sprite, sprite->color.a, 0, 0.5f).SetEase(Ease::InExpo);
    Tweens::Float(
        *sprite, [&] { return viaSetter; }, [&](float a) { viaSetter = a; }, 0, 0.5f)
        .SetEase(Ease::InExpo);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(sprite->color.a, viaSetter);
    EXPECT_NEAR(sprite->color.a, 1 - 0.03125f, 1e-5f);
    // Both tweens count as the sprite's, even the one that writes to a local, and a plain kill
    // leaves the values where they are.
    EXPECT_EQ(Tweens::Kill(*sprite), 2);
    const float stopped = sprite->color.a;
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(sprite->color.a, stopped);

    int completed = 0;
    sprite->color.a = 0.5f;
    Tweens::Float(*sprite, sprite->color.a, 1, 1).OnComplete([&] { ++completed; });
    // With completion the value jumps from 0.5 to its end and the callback runs inside the kill,
    // before any further frame.
    EXPECT_EQ(Tweens::Kill(*sprite, true), 1);
    EXPECT_FLOAT_EQ(sprite->color.a, 1);
    EXPECT_EQ(completed, 1);

    Tweens::Float(*sprite, sprite->color.a, 0, 1).OnComplete([&] { ++completed; });
    Frames(1, 0.1f);
    SceneObject::Destroy(o);
    // Two seconds outlast the tween, so a count still at 1 means it was dropped rather than
    // completed.
    Frames(20, 0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// Setters and completions that start many tweens while a step runs: the list they land in
// grows under the step, the running tweens go on unharmed, and the new ones begin next frame.
TEST_F(TweenTest, CallbacksStartingManyTweensMidStepLeaveTheStepIntact) {
    constexpr int kStarted = 500;
    std::vector<SceneObject*> started;
    for (int i = 0; i < kStarted; ++i) started.push_back(scene->CreateObject("s"));
    SceneObject* o = scene->CreateObject("o");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    int calls = 0;
    auto startAll = [&] {
        for (SceneObject* s : started) Tweens::MoveY(s->transform(), 1, 1).SetEase(Ease::Linear);
    };
    float value = 0;
    Tweens::Float(
        *sprite, [&] { return value; },
        [&](float v) {
            value = v;
            // Only the first call starts tweens, or each step would add 500 more. Setting the
            // counter back to 0 later arms this again for the kill.
            if (calls++ == 0) startAll();
        },
        1, 1)
        .SetEase(Ease::Linear);
    sprite->color.a = 0;
    Tweens::Float(*sprite, sprite->color.a, 1, 1).SetEase(Ease::Linear);
    int completed = 0;
    // At 0.1 s this tween ends within the first 0.25 s frame, so its completion adds a second
    // batch during the same step in which the setter adds the first.
    Tweens::MoveY(o->transform(), 4, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        ++completed;
        startAll();
    });
    Frames(1, 0.25f);
    EXPECT_NEAR(value, 0.25f, 1e-5f);
    EXPECT_NEAR(sprite->color.a, 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(o->transform().position().y, 4);
    EXPECT_EQ(completed, 1);
    // The new tweens joined during the step but have not moved. The count is the value and alpha
    // tweens plus two batches of 500.
    EXPECT_FLOAT_EQ(started.back()->transform().position().y, 0);
    EXPECT_EQ(tweens().activeCount(), 2u + 2 * kStarted);
    Frames(1, 0.25f);
    // Of two tweens of one value the later wins; both moved a quarter.
    EXPECT_NEAR(started.front()->transform().position().y, 0.25f, 1e-5f);
    EXPECT_NEAR(sprite->color.a, 0.5f, 1e-5f);

    // A kill with completion whose setter starts tweens ends the killed tween at its end value.
    calls = 0;
    EXPECT_EQ(Tweens::Kill(*sprite, true), 2);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FLOAT_EQ(sprite->color.a, 1);
    // The sprite's two tweens are gone, but the batch started by the setter during the kill joins
    // the two earlier ones: 1500.
    EXPECT_EQ(tweens().activeCount(), 3u * kStarted);
    // The newest batch needs all four frames; the older ones, already a quarter along, end one
    // frame sooner.
    Frames(4, 0.25f);
    EXPECT_EQ(tweens().activeCount(), 0u);
    EXPECT_FLOAT_EQ(started.back()->transform().position().y, 1);
}

TEST_F(TweenTest, ChainedTweensAndTheLaterTweenOfAValueWins) {
    SceneObject* o = scene->CreateObject("Enemy");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->color = Color::Black();
    // The hit flash: to red, and on completion back to black.
    Tweens::Color(*sprite, Color::Red(), 0.1f).OnComplete([&] {
        Tweens::Color(*sprite, Color::Black(), 0.1f);
    });
    // The completion's tween starts from the red just reached and waits for the next frame, so
    // each frame of 0.1 s shows one full leg of the flash.
    Frames(1, 0.1f);
    EXPECT_EQ(sprite->color, Color::Red());
    Frames(1, 0.1f);
    EXPECT_EQ(sprite->color, Color::Black());

    o->transform().SetPosition({0, 0, 0});
    // Both start from 0. At half time the first writes 3.75 and the second then writes 0.5 over
    // it, so the order of steps decides the result.
    Tweens::MoveY(o->transform(), 5, 1);
    Tweens::MoveY(o->transform(), 1, 1).SetEase(Ease::Linear);
    Frames(2, 0.25f);
    EXPECT_NEAR(o->transform().position().y, 0.5f, 1e-5f);
    Frames(2, 0.25f);
    EXPECT_NEAR(o->transform().position().y, 1, 1e-5f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingUnlessAsked) {
    SceneObject* o = scene->CreateObject("Popup");
    int completed = 0;
    TweenHandle h = Tweens::MoveY(o->transform(), 10, 1).OnComplete([&] { ++completed; });
    Frames(2, 0.25f);
    const float y = o->transform().position().y;
    h.Kill();
    // This full second would have finished the tween had the kill not stopped it.
    Frames(2, 0.5f);
    EXPECT_FLOAT_EQ(o->transform().position().y, y);
    EXPECT_EQ(completed, 0);

    Tweens::MoveY(o->transform(), 10, 1).OnComplete([&] { ++completed; });
    Tweens::MoveY(o->transform(), 20, 1);
    // The tweens are ended in the order they were started, so 20 is written last. The single
    // completion belongs to the first tween, as the second has no callback.
    EXPECT_EQ(Tweens::Kill(o->transform(), true), 2);
    EXPECT_FLOAT_EQ(o->transform().position().y, 20);
    EXPECT_EQ(completed, 1);
    h.Kill();  // killing a finished tween does nothing
    // Kill of an object takes its transform's tweens too.
    Tweens::MoveY(o->transform(), 30, 1);
    EXPECT_EQ(Tweens::Kill(*o), 1);
}

TEST_F(TweenTest, DestroyedTargetStopsSilentlyAndFailingCallbacksAreContained) {
    SceneObject* o = scene->CreateObject("Coin");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    int completed = 0;
    Tweens::Color(*sprite, Color::Red(), 1).OnComplete([&] { ++completed; });
    Tweens::MoveY(o->transform(), 3, 1).OnComplete([&] { ++completed; });
    Frames(1, 0.1f);
    // Losing the target is an ordinary end: the tweens leave the list with no completion and no
    // log entry, though the frames that follow outlast them.
    SceneObject::Destroy(o);
    Frames(20, 0.1f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens().activeCount(), 0u);
    EXPECT_TRUE(log->entries.empty());

    SceneObject* p = scene->CreateObject("Other");
    // A tween of zero length must not finish inside MoveY, since its callback is attached only
    // after that call returns. The exception has to be caught and logged in the step, or the next
    // tween would not reach 2.
    Tweens::MoveY(p->transform(), 1, 0).OnComplete([] {
        throw std::runtime_error("bad callback");
    });
    Tweens::MoveY(p->transform(), 2, 0.1f);
    Frames(2, 0.1f);
    EXPECT_TRUE(log->Contains("bad callback", LogLevel::Error));
    EXPECT_FLOAT_EQ(p->transform().position().y, 2);
}

TEST_F(TweenTest, KillWithCompletionOfADestroyedTargetTouchesNothing) {
    SceneObject* o = scene->CreateObject("Popup");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    int completed = 0;
    TweenHandle rise = Tweens::MoveY(o->transform(), 3, 1).OnComplete([&] { ++completed; });
    Tweens::Color(*sprite, Color::Red(), 1).OnComplete([&] { ++completed; });
    // The address is taken while the sprite is alive; later it serves only as a key for matching
    // tweens and must not be dereferenced.
    const void* spriteTarget = sprite;
    Frames(1, 0.1f);
    SceneObject::Destroy(o);
    Frames(1, 0.1f);  // the object is gone at the end of this frame; its tweens are still listed
    rise.Kill(true);
    // The move tween was already removed through its handle, so the colour tween is the one left.
    // It counts as killed although its completion does not run.
    EXPECT_EQ(tweens().Kill(spriteTarget, true), 1);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, KillOfATargetReachesAllItsTweensWhenACallbackKillsAnother) {
    SceneObject* a = scene->CreateObject("A");
    SceneObject* b = scene->CreateObject("B");
    // Declared before the callback that refers to it, and assigned before the kill runs that
    // callback.
    TweenHandle other;
    int completed = 0;
    Tweens::MoveY(a->transform(), 1, 1).OnComplete([&] {
        ++completed;
        other.Kill();
        // A tween started by a completion callback is not part of the kill.
        Tweens::MoveY(a->transform(), 5, 1);
    });
    other = Tweens::MoveY(b->transform(), 2, 1);
    TweenHandle last = Tweens::MoveY(a->transform(), 3, 1).OnComplete([&] { ++completed; });
    // The list changes under this kill: the first completion removes B's tween and adds a new one
    // for A, yet A's last tween must still be reached. The new tween is the one left active, and y
    // is 3 because it has not stepped yet.
    EXPECT_EQ(Tweens::Kill(a->transform(), true), 2);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(last.IsActive());
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(tweens().activeCount(), 1u);
    EXPECT_FLOAT_EQ(a->transform().position().y, 3);
}

// Many targets with one to three tweens each, killed in a scattered order: each kill reaches
// exactly its target's tweens, and the others keep running to their ends.
TEST_F(TweenTest, KillsAmongManyTargetsReachOnlyTheirOwnTweens) {
    constexpr int kTargets = 300;
    std::vector<SceneObject*> objects;
    std::vector<int> completed(kTargets, 0);
    for (int i = 0; i < kTargets; ++i) {
        objects.push_back(scene->CreateObject("o"));
        // Target i gets i % 3 + 1 tweens, so target 5 gets three. The callback copies i because it
        // runs long after the loop has moved on.
        for (int k = 0; k <= i % 3; ++k)
            Tweens::MoveY(objects.back()->transform(), static_cast<float>(i), 1)
                .OnComplete([&completed, i] { ++completed[static_cast<size_t>(i)]; });
    }
    Frames(1, 0.1f);
    std::vector<bool> killed(kTargets, false);
    int stillRunning = 0;
    for (int step = 0; step < kTargets; ++step) {
        const int i = (step * 7) % kTargets;  // 7 and 300 share no factor: every target once
        if (i % 2) continue;
        killed[static_cast<size_t>(i)] = true;
        EXPECT_EQ(Tweens::Kill(objects[static_cast<size_t>(i)]->transform()), i % 3 + 1) << i;
        // A repeated kill must find nothing, even while other targets still have tweens listed.
        EXPECT_EQ(Tweens::Kill(objects[static_cast<size_t>(i)]->transform()), 0) << i;
    }
    // The 150 odd targets survive, 50 for each remainder of 3, so 50 * (1 + 2 + 3) = 300 of the
    // 600 tweens are left.
    for (int i = 0; i < kTargets; ++i)
        if (!killed[static_cast<size_t>(i)]) stillRunning += i % 3 + 1;
    EXPECT_EQ(tweens().activeCount(), static_cast<size_t>(stillRunning));
    // With the earlier frame this makes 1.1 s, a margin that keeps rounding in the sum of 0.1
    // steps from leaving a tween just short of its end.
    Frames(10, 0.1f);
    for (int i = 0; i < kTargets; ++i) {
        EXPECT_EQ(completed[static_cast<size_t>(i)], killed[static_cast<size_t>(i)] ? 0 : i % 3 + 1)
            << i;
        if (!killed[static_cast<size_t>(i)]) {
            EXPECT_FLOAT_EQ(objects[static_cast<size_t>(i)]->transform().position().y,
                            static_cast<float>(i));
        }
    }
    EXPECT_EQ(tweens().activeCount(), 0u);
}

}  // namespace
