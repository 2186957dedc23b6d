// Rules of the characters' parts on small hand-made objects.
#include <string>
#include <vector>

#include "characters/AnimationEventsHandler.h"
#include "characters/CameraManager.h"
#include "characters/CharacterAttributes.h"
#include "characters/Coin.h"
#include "characters/DamagePopup.h"
#include "characters/IStateMachine.h"
#include "characters/Joystick.h"
#include "characters/MiniCameraControl.h"
#include "characters/MoveAroundPoint.h"
#include "characters/MovementController.h"
#include "characters/Player.h"
#include "characters/TestEnemy.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/IFormService.h"
#include "core/event_manager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "support/SceneTest.h"

namespace {

using engine::Vec2;

// Components come out as -1, 0 or 1, so a diagonal is {1, 1} and not a unit vector. The nearest of
// eight directions wins: {0.3, -0.9} lies about 72 degrees below the x axis, closer to straight
// down than to the diagonal at 45. Zero input stays zero.
TEST(JoystickRulesTest, EightWayFacing) {
    const std::vector<std::pair<Vec2, Vec2>> cases = {
        {{1, 0.0001f}, {1, 0}}, {{1, 0}, {1, 0}},        {{0, 0}, {0, 0}},
        {{0.5f, 0.5f}, {1, 1}}, {{-1, -0.1f}, {-1, 0}},  {{0.3f, -0.9f}, {0, -1}},
        {{0, 1}, {0, 1}},       {{-1, 1}, {-1, 1}},      {{-1, -1}, {-1, -1}},
        {{1, -1}, {1, -1}},     {{1, -0.0001f}, {1, 0}}, {{-1, 0}, {-1, 0}}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Joystick::Get8Direction(in), out) << in.x << "," << in.y;
}

// {3, 4} has length 5 and gives {0.6, 0.8}. Zero and near-zero input such as 1e-6 give zero, which
// avoids dividing by a vanishing length.
TEST(JoystickRulesTest, UnitDirection) {
    EXPECT_EQ(Joystick::GetDirection({3, 4}), Vec2(0.6f, 0.8f));
    EXPECT_EQ(Joystick::GetDirection({0, 0}), Vec2(0, 0));
    EXPECT_EQ(Joystick::GetDirection({1e-6f, 0}), Vec2(0, 0));
}

TEST(CharacterAttributesRulesTest, CurveDrawAndCopies) {
    // The samples up to level 51 fit 40 + 10 * level, for example 40 + 510 = 550. From 52 on, the
    // samples stay at 99999.
    const std::vector<std::pair<int, int>> curve = {
        {0, 40}, {1, 50}, {51, 550}, {52, 99999}, {100, 99999}};
    for (const auto& [level, need] : curve)
        EXPECT_EQ(CharacterAttributes::GetLevelExp(level), need);
    // The draw is random, so the loop can only show that no value falls outside 3 to 14, not that
    // both ends are reached.
    for (int i = 0; i < 50; ++i) {
        const int v = static_cast<int>(CharacterAttributes::RandomPlayer());
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 14);
    }
    CharacterAttributes asset;
    EXPECT_EQ(asset.CharacterStatus, CharacterStatus::Idle);
    // Writing to the copy must leave the asset alone, or one character's damage would change the
    // values others are copied from.
    auto copy = asset.DeepCopy();
    copy->Health = 7;
    EXPECT_EQ(asset.Health, 0);
    EXPECT_NE(asset.Problem(), "") << "no health or speed";
    // With health given, the speed is the only thing left to complain about, so the text has to
    // name MoveSpeed.
    asset.MaxHealth = 10;
    asset.MoveSpeed = -1;
    EXPECT_NE(asset.Problem().find("MoveSpeed"), std::string::npos);
    asset.MoveSpeed = 0.3f;
    EXPECT_EQ(asset.Problem(), "");
}

class CharacterPartsTest : public SceneTest {
protected:
    engine::SceneObject* Make(const std::string& name) { return scene->CreateObject(name); }
};

TEST_F(CharacterPartsTest, JoystickDragKnobAndKeys) {
    auto* base = Make("base");
    auto* stick = Make("knob");
    stick->transform().SetParent(&base->transform(), false);
    Joystick* j = base->AddComponent<Joystick>();
    j->stick = &stick->transform();
    j->DragLocal({40, 0});
    EXPECT_EQ(stick->transform().localPosition(), engine::Vec3(40, 0, 0));
    EXPECT_EQ(j->touch_dir, Vec2(1, 0));
    // The knob stops 80 units from the centre, so a drag of 160 shows as 80, while the direction
    // has length 1 however far the drag goes.
    j->DragLocal({0, 160});
    EXPECT_EQ(stick->transform().localPosition(), engine::Vec3(0, 80, 0));
    EXPECT_EQ(j->touch_dir, Vec2(0, 1));
    // A drag back to the centre clears the direction but does not move the knob; only the end of
    // the drag puts it back.
    j->DragLocal({0, 0});
    EXPECT_EQ(j->touch_dir, Vec2(0, 0));
    EXPECT_EQ(stick->transform().localPosition(), engine::Vec3(0, 80, 0)) << "the knob stays";
    j->on_stick_end_drag();
    EXPECT_EQ(stick->transform().localPosition(), engine::Vec3(0, 0, 0));

    // Injected input reaches the joystick when a frame runs, so each change is followed by
    // Frames(1) before it is read.
    auto& input = scene->GetSystem<engine::Input>();
    input.InjectKey(engine::Key::D, true);
    Frames(1);
    EXPECT_EQ(j->direction(), Vec2(1, 0));
    EXPECT_EQ(j->eight_direction(), Vec2(1, 0)) << "walking right faces right";
    // The key is let go first, so that the pad alone decides the direction. A push of 0.9 still
    // gives a full unit direction.
    input.InjectKey(engine::Key::D, false);
    input.InjectPadStick({0, -0.9f});
    Frames(1);
    EXPECT_EQ(j->direction(), Vec2(0, -1));
    input.InjectPadStick({0.1f, 0});
    Frames(1);
    EXPECT_EQ(j->direction(), Vec2(0, 0)) << "inside the dead zone the stick is released";
}

TEST_F(CharacterPartsTest, MovementByTranslationAndVelocity) {
    auto* o = Make("mover");
    auto* body = o->AddComponent<engine::Rigidbody2D>();
    MovementController* m = o->AddComponent<MovementController>();
    m->Init();
    m->moveSpeed = 2;
    Frames(1, 0.1f);
    // The frame time is read back from the engine instead of assumed. If it is 0.1, the step is
    // 0.2, and the direction {3, 4} moves the object by 0.12 and 0.16.
    const float step = 2 * engine::Time::deltaTime();
    m->CharacterMoveOntransform({3, 4});
    EXPECT_NEAR(o->transform().position().x, 0.6f * step, 1e-5);
    EXPECT_NEAR(o->transform().position().y, 0.8f * step, 1e-5);
    // Input this small counts as no direction, so the position stays where the first move left it.
    m->CharacterMoveOntransform({0.000001f, 0});
    EXPECT_EQ(m->moveDirection, Vec2(0, 0));
    EXPECT_NEAR(o->transform().position().x, 0.6f * step, 1e-5);

    m->CharacterMoveOnRigidbody({1, 0});
    EXPECT_EQ(body->linearVelocity(), Vec2(2, 0));
    // Collisions may change the velocity; the same direction does not rewrite it.
    body->SetLinearVelocity({0.5f, 0});
    m->CharacterMoveOnRigidbody({1, 0});
    EXPECT_EQ(body->linearVelocity(), Vec2(0.5f, 0));
    // A new speed is not applied while the direction stays the same; it takes effect with the next
    // change of direction, here as {0, 5}.
    m->moveSpeed = 5;
    m->CharacterMoveOnRigidbody({1, 0});
    EXPECT_EQ(body->linearVelocity(), Vec2(0.5f, 0));
    m->CharacterMoveOnRigidbody({0, 1});
    EXPECT_EQ(body->linearVelocity(), Vec2(0, 5));
    m->CharacterMoveOnRigidbody({0, 0});
    EXPECT_EQ(body->linearVelocity(), Vec2(0, 0));
    // Stands for a push from outside after the stop. Repeating the zero direction is no change, so
    // the push is kept.
    body->SetLinearVelocity({1, 1});
    m->CharacterMoveOnRigidbody({0, 0});
    EXPECT_EQ(body->linearVelocity(), Vec2(1, 1)) << "a released stick stops the body once";
}

// Hit and Shoot share the attack handler, and Finsh, in exactly this spelling, goes to the finish
// handler. Finish, hit and the empty name call neither, so a renamed event would lose its handler.
TEST_F(CharacterPartsTest, AnimationEventsRouteByExactName) {
    AnimationEventsHandler* h = Make("sprite")->AddComponent<AnimationEventsHandler>();
    int attacks = 0, finishes = 0;
    h->attackHandler = [&] { return ++attacks; };
    h->finshHandler = [&] { return ++finishes; };
    for (const char* e : {"Hit", "Shoot", "Finsh", "Finish", "hit", ""})
        h->AnimationEventHandler(e);
    EXPECT_EQ(attacks, 2);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(log->Contains("Event triggered: Finish"));
    EXPECT_FALSE(h->OnAnimationEvent("Other", "Hit"));
}

// Init needs the fire point below the gun, which itself hangs below the pivot, so the whole chain
// is built before it is called.
TEST_F(CharacterPartsTest, AimPivotAngles) {
    auto* body = Make("body");
    auto* pivot = Make("pivot");
    pivot->transform().SetParent(&body->transform(), false);
    auto* gun = Make("gun");
    gun->transform().SetParent(&pivot->transform(), false);
    Make("firePos")->transform().SetParent(&gun->transform(), false);
    MoveAroundPoint* p = pivot->AddComponent<MoveAroundPoint>();
    p->radius = 0.1f;
    ASSERT_TRUE(p->Init());
    EXPECT_EQ(p->lastAngle, -90);
    EXPECT_EQ(p->GetAngle({1, 1}), 45);
    EXPECT_EQ(p->GetAngle({-1, 0}), 180);
    // A zero aim has no angle of its own. The result is 180, the same as the call just before, and
    // not the 0 that a plain atan2 would give.
    EXPECT_EQ(p->GetAngle({0, 0}), 180);
    // The pivot sits on a circle of the given radius around its parent, so aiming up puts it at a
    // local y of 0.1.
    p->UpdatePointPos({0, 1});
    EXPECT_NEAR(pivot->transform().localPosition().y, 0.1f, 1e-5);
    MoveAroundPoint* bare = Make("bare")->AddComponent<MoveAroundPoint>();
    EXPECT_FALSE(bare->Init()) << "no fire point: an error, not a crash";
}

TEST_F(CharacterPartsTest, CameraSmoothingAndMiniCameraRule) {
    auto* target = Make("target");
    auto* camObject = Make("camera");
    camObject->transform().SetPosition({0, 0, -10});
    camObject->AddComponent<engine::Camera>();
    CameraManager* c = camObject->AddComponent<CameraManager>();
    c->smoothing = 5;
    c->Init(&target->transform(), true);
    // The camera covers smoothing * frame time of the gap: 5 / 60 is 1/12, and 1/12 of 12 is 1.
    // Its own z of -10 is kept, although the target is at 0.
    target->transform().SetPosition({12, 0, 0});
    Frames(1, 1.0f / 60);
    EXPECT_NEAR(camObject->transform().position().x, 1.0f, 1e-4) << "1/12 of the gap";
    EXPECT_EQ(camObject->transform().position().z, -10);
    // 100 / 60 is more than the whole gap, so the share is capped at 1 and the camera lands on the
    // target instead of shooting past it to about 19.
    c->smoothing = 100;
    Frames(1, 1.0f / 60);
    EXPECT_NEAR(camObject->transform().position().x, 12.0f, 1e-4);

    // Positions are fractions of the screen, and the edge itself still counts as visible: 1.0 is
    // on screen, 1.01 and -0.01 are off.
    EXPECT_FALSE(MiniCameraControl::IsOffScreen({0.5f, 1.0f, 0}));
    EXPECT_TRUE(MiniCameraControl::IsOffScreen({0.5f, 1.01f, 0}));
    EXPECT_TRUE(MiniCameraControl::IsOffScreen({-0.01f, 0.5f, 0}));
}

}  // namespace
