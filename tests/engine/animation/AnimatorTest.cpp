/*
 * Checks how an animator turns clip time and parameters into sprites and events. The fixture
 * writes a small sprite sheet and a controller's JSON into a temporary folder, loads the
 * controller and puts it on an object with a renderer and a recorder of events. Tests then start a
 * state with Play, move time on with Advance or the frame loop, and compare the renderer's sprite
 * path and the recorded event texts. Sprites and controllers are cached across tests by path, so
 * the fixture clears both caches around each test. One test works on a bare clip instead and
 * compares its quick choice of a directional frame set with the full one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/core/Time.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteRenderer.h"
#include "support/SceneTest.h"

using namespace engine;

namespace {

// Counts the events it takes, by handler and text.
class Recorder : public Component, public AnimationEventReceiver {
public:
    bool OnAnimationEvent(const std::string& handler, const std::string& text) override {
        // Refusing other handler names leaves their events untaken, which the test of unhandled
        // events relies on for its warning.
        if (handler != "AnimationEventHandler") return false;
        calls.push_back(text);
        // Changes the state from inside the animator's own advance, so the rest of that step must
        // not go on with the old clip.
        if (text == "Switch" && animator) animator->Play("Idle");
        return true;
    }
    std::vector<std::string> calls;
    // Set by Make. While it is null, "Switch" is only recorded and the playing clip runs on.
    Animator* animator = nullptr;
    size_t Count(const std::string& text) const {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), text));
    }
};

// Four frames of sprites made in a temporary resources folder, a controller over them.
class AnimatorTest : public SceneTest {
protected:
    // The 64 by 16 sheet cut into 16 by 16 cells gives the four sprites Hero#0 to Hero#3. The
    // caches are cleared after the files are written, because each test uses the same paths in a
    // folder of its own.
    AnimatorTest() {
        Image sheet;
        sheet.width = 64;
        sheet.height = 16;
        sheet.rgba.assign(64 * 16 * 4, 255);
        std::filesystem::create_directories(assets.root() + "/resources/sprites");
        EXPECT_TRUE(ImageFile::SavePng(assets.root() + "/resources/sprites/Hero.png", sheet));
        assets.Write("sprites/Hero.sprite.json", R"({"cell": [16, 16]})");
        Sprite::ClearCache();
        AnimatorController::ClearCache();
    }
    ~AnimatorTest() override {
        Sprite::ClearCache();
        AnimatorController::ClearCache();
    }

    // Each call rewrites the same file, so the cache has to be emptied before Load or an earlier
    // controller could come back. A failed load is reported with the reader's errors and returns
    // null.
    std::shared_ptr<AnimatorController> Controller(const std::string& json) {
        assets.Write("anim/Test.controller.json", json);
        AnimatorController::ClearCache();
        ReadContext ctx;
        auto c = AnimatorController::Load("anim/Test", ctx);
        EXPECT_TRUE(c) << ctx.ErrorText();
        return c;
    }

    // The default state plays without a call to Play. It is Idle here, which has no events, so the
    // recorder can be given its animator after the controller is set.
    Animator* Make(const std::shared_ptr<AnimatorController>& c) {
        SceneObject* o = scene->CreateObject("Hero");
        sprite = o->AddComponent<SpriteRenderer>();
        recorder = o->AddComponent<Recorder>();
        Animator* a = o->AddComponent<Animator>();
        a->SetController(c);
        recorder->animator = a;
        return a;
    }

    // Clip "Attack": 4 frames at 10 per second (0.4 s), looping, events at 0, 0.15 and 0.4.
    static constexpr const char* kClips = R"({
        "parameters": [{"name": "Horizontal"}, {"name": "Vertical"},
                       {"name": "Walk", "type": "Bool", "defaultBool": true}, {"name": "Speed", "defaultFloat": 2}],
        "clips": [
          {"name": "Idle", "frameRate": 10, "frames": ["sprites/Hero#0"]},
          {"name": "Attack", "frameRate": 10, "loop": true,
           "frames": ["sprites/Hero#0", "sprites/Hero#1", "sprites/Hero#2", "sprites/Hero#3"],
           "events": [{"time": 0, "handler": "AnimationEventHandler", "text": "Start"},
                      {"time": 0.15, "handler": "AnimationEventHandler", "text": "Shoot"},
                      {"time": 0.4, "handler": "AnimationEventHandler", "text": "End"}]},
          {"name": "Die", "frameRate": 10, "loop": false, "frames": ["sprites/Hero#2", "sprites/Hero#3"],
           "events": [{"time": 0.2, "handler": "AnimationEventHandler", "text": "Dead"},
                      {"time": 0.05, "handler": "AnimationEventHandler", "text": "Switch"}]},
          {"name": "Walk", "frameRate": 10,
           "directions": [{"direction": [0, -1], "frames": ["sprites/Hero#0"]},
                          {"direction": [1, 0], "frames": ["sprites/Hero#1"]},
                          {"direction": [0, 1], "frames": ["sprites/Hero#2"]}]}
        ]})";

    TempAssets assets;
    // The scene's object owns both components, so these pointers hold only while it keeps them. A
    // test that replaces the renderer has to set `sprite` again.
    SpriteRenderer* sprite = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(AnimatorTest, ControllerListsParametersAndClipsAndPlaysTheDefaultState) {
    Animator* a = Make(Controller(kClips));
    ASSERT_EQ(a->parameterCount(), 4);
    EXPECT_EQ(a->parameters()[2].name, "Walk");
    EXPECT_EQ(a->parameters()[2].type, AnimatorControllerParameterType::Bool);
    EXPECT_EQ(a->parameters()[2].nameHash, Animator::StringToHash("Walk"));
    ASSERT_EQ(a->runtimeAnimatorController()->animationClips.size(), 4u);
    EXPECT_EQ(a->runtimeAnimatorController()->animationClips[1].name, "Attack");
    // Four frames at 10 per second last 0.4 s.
    EXPECT_FLOAT_EQ(a->runtimeAnimatorController()->animationClips[1].length(), 0.4f);
    ASSERT_TRUE(a->currentClip());
    // The JSON names no defaultState, and Idle is its first clip.
    EXPECT_EQ(a->currentClip()->name, "Idle");
    EXPECT_EQ(sprite->sprite->path, "sprites/Hero#0");
}

TEST_F(AnimatorTest, BoolAndFloatParametersByNameAndId) {
    Animator* a = Make(Controller(kClips));
    EXPECT_TRUE(a->GetBool("Walk"));  // defaults
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.0f);
    a->SetBool("Walk", false);
    EXPECT_FALSE(a->GetBool(Animator::StringToHash("Walk")));
    const int horizontal = Animator::StringToHash("Horizontal");
    a->SetFloat(horizontal, -0.5f);
    EXPECT_FLOAT_EQ(a->GetFloat("Horizontal"), -0.5f);
    EXPECT_NE(Animator::StringToHash("Horizontal"), Animator::StringToHash("Vertical"));

    // Wrong names and wrong types change nothing and warn once per id.
    a->SetFloat("Walk", 3);
    // Speed is a float, so this must leave its value of 2 alone, just as the line above must leave
    // the bool Walk false.
    a->SetBool("Speed", true);
    a->SetFloat("Nope", 1);
    a->SetFloat("Nope", 1);
    EXPECT_FALSE(a->GetBool("Walk"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.0f);
    EXPECT_FLOAT_EQ(a->GetFloat("Nope"), 0.0f);
    // One line is for Walk, a bool set as a float, and one for Nope. Setting Nope a second time
    // and reading it add no further line.
    EXPECT_EQ(log->Count("no float parameter"), 2u);
}

TEST_F(AnimatorTest, FramesFollowClipTimeAndLoop) {
    Animator* a = Make(Controller(kClips));
    a->Play("Attack");
    const char* expected[] = {"sprites/Hero#0", "sprites/Hero#1", "sprites/Hero#2",
                              "sprites/Hero#3", "sprites/Hero#0"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The sprite is checked before each advance, so the first pass sees the frame that Play
        // itself put on. The fifth check, at 0.4 s, is back on the first frame.
        EXPECT_EQ(sprite->sprite->path, expected[i]);
        a->Advance(0.1f);
    }
    // Play of the state already playing goes on; a normalized time restarts it.
    a->Play("Attack");
    // Five advances of 0.1 s make 0.5 s, which is 0.1 s into the second loop of 0.4 s. A restart
    // would give 0.
    EXPECT_NEAR(a->clipTime(), 0.1f, 1e-5f);
    a->Play("Attack", 0.5f);
    // Half of the 0.4 s clip is 0.2 s.
    EXPECT_NEAR(a->clipTime(), 0.2f, 1e-5f);
    // A clip that does not loop holds its last frame.
    a->Play("Die");
    // The step is far longer than the clip, but "Switch" at 0.05 s changes to Idle on the way, so
    // Die never shows its last frame here.
    a->Advance(5);
    EXPECT_EQ(sprite->sprite->path, "sprites/Hero#0");  // "Switch" played Idle
    // Without an animator the recorder no longer answers "Switch" with Idle, so Die can run to its
    // end.
    recorder->animator = nullptr;
    a->Play("Die");
    a->Advance(5);
    EXPECT_EQ(sprite->sprite->path, "sprites/Hero#3");
    // Die lasts 0.2 s. After 5 s the normalized time stays at 1 instead of growing to 25.
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
    // Unknown states warn and change nothing.
    a->Play("Fly");
    EXPECT_EQ(a->currentClip()->name, "Die");
    EXPECT_TRUE(log->Contains("no state \"Fly\""));
}

// Plays the looping clip from its start for each list of steps and counts the events. One step of
// 1.0 s passes "Start" at 0, 0.4 and 0.8, "Shoot" at 0.15, 0.55 and 0.95, and "End" at 0.4 and
// 0.8, giving 3, 3 and 2. However the time is cut into steps, no event may be lost or repeated.
TEST_F(AnimatorTest, EventsFireOncePerPassOfTheirTime) {
    struct Case {
        const char* name;
        std::vector<float> steps;
        size_t start, shoot, end;
    };
    // The clip is 0.4 s long; events at 0, 0.15, 0.4 (the end of a loop, which is also the
    // start of the next: "Start" fires again there).
    const Case cases[] = {
        {"small steps within one loop", {0.05f, 0.05f, 0.05f, 0.05f}, 1, 1, 0},
        {"a step lands exactly on an event", {0.15f, 0.1f}, 1, 1, 0},
        {"across one loop", std::vector<float>(12, 0.05f), 2, 2, 1},
        {"one long frame over several loops", {1.0f}, 3, 3, 2},
        {"frames longer than the clip", {0.5f, 0.5f}, 3, 3, 2},
        {"no time passes", {0, 0}, 1, 0, 0},
    };
    Animator* a = Make(Controller(kClips));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Play on a state already playing does not restart it, so Idle comes in between to start
        // Attack at 0 for each case.
        a->Play("Idle");
        a->Play("Attack");
        // Clearing after Play shows that the event at time 0 fires in the first advance and not in
        // Play. That holds even for an advance of 0 s, as the last case expects.
        recorder->calls.clear();
        for (float s : c.steps) a->Advance(s);
        EXPECT_EQ(recorder->Count("Start"), c.start);
        EXPECT_EQ(recorder->Count("Shoot"), c.shoot);
        EXPECT_EQ(recorder->Count("End"), c.end);
    }
}

TEST_F(AnimatorTest, EventsInTheFrameLoopOnScaledTime) {
    Animator* a = Make(Controller(kClips));
    a->Play("Attack");
    Frames(60);  // one second: loops at 0.4 and 0.8
    // "Shoot" is passed at 0.15, 0.55 and 0.95 s.
    EXPECT_EQ(recorder->Count("Shoot"), 3u);
    EXPECT_EQ(recorder->Count("End"), 2u);
    Time::SetTimeScale(0);
    Frames(60);
    // The time scale is shared by everything that reads Time. Left at 0, it would also make the
    // check of the disabled animator below pass for the wrong reason.
    Time::SetTimeScale(1);
    EXPECT_EQ(recorder->Count("Shoot"), 3u);
    // A disabled animator stands still.
    a->SetEnabled(false);
    Frames(60);
    EXPECT_EQ(recorder->Count("Shoot"), 3u);
}

// An event nobody takes is warned about once, however often it comes round, and an exception from
// a handler ends up as an error line without leaving Advance.
TEST_F(AnimatorTest, UnhandledEventsWarnOnceAndThrowingHandlersAreContained) {
    class Thrower : public Component, public AnimationEventReceiver {
    public:
        bool OnAnimationEvent(const std::string&, const std::string&) override {
            throw std::runtime_error("boom");
        }
    };
    auto c = Controller(R"({"clips": [{"name": "A", "frameRate": 10, "frames": ["sprites/Hero#0"],
        "events": [{"time": 0.05, "handler": "Nobody", "text": ""}]}]})");
    Animator* a = Make(c);
    // The single frame at 10 per second lasts 0.1 s, so each advance is one whole loop and passes
    // the event at 0.05 s once. Two passes still give one warning.
    a->Advance(0.1f);
    a->Advance(0.1f);
    EXPECT_EQ(log->Count("no component takes the animation event \"Nobody\""), 1u);
    // The receiver joins after the animator has already looked for one in vain, and the next pass
    // must still reach it.
    a->sceneObject().AddComponent<Thrower>();
    a->Advance(0.1f);
    EXPECT_TRUE(log->Contains("boom", LogLevel::Error));
}

TEST_F(AnimatorTest, DirectionalFramesFollowHorizontalAndVertical) {
    Animator* a = Make(Controller(kClips));
    a->Play("Walk");
    struct Case {
        float h, v;
        const char* frame;
    };
    // The order matters: the zero facing expects the up set because the case before it chose that
    // one. No set points left, so (-0.2, -0.9) goes to the closest one, down.
    const Case cases[] =
        {
            {0, -1, "sprites/Hero#0"},        {1, 0, "sprites/Hero#1"},
            {0.9f, 0.2f, "sprites/Hero#1"},   {0, 1, "sprites/Hero#2"},
            {0, 0, "sprites/Hero#2"},  // no direction keeps the last set
            {-0.2f, -0.9f, "sprites/Hero#0"},
        };
    for (const Case& c : cases) {
        a->SetFloat("Horizontal", c.h);
        a->SetFloat("Vertical", c.v);
        a->Advance(0.01f);
        EXPECT_EQ(sprite->sprite->path, c.frame) << c.h << ", " << c.v;
    }
}

// The frame set picked for a facing is kept between advances; whatever the pick depends on
// changes it again.
TEST_F(AnimatorTest, TheFrameSetFollowsEverythingItIsPickedFrom) {
    auto controller = Controller(kClips);
    Animator* a = Make(controller);
    a->Play("Walk");
    a->SetFloat("Horizontal", 1);
    a->SetFloat("Vertical", 0.3f);
    a->Advance(0.01f);
    ASSERT_EQ(sprite->sprite->path, "sprites/Hero#1");

    // This refers to the clip inside the controller the animator shares, so the changes below
    // reach the playing animator directly.
    auto& walk = controller->animationClips[3];
    const auto& attack = controller->animationClips[1].sprites;
    // Another controller whose walk shows the first frame when facing up.
    auto other = std::make_shared<AnimatorController>(*controller);
    // The copy is made before the cases run, so its sets keep their own directions whatever is
    // done to `walk`. Only its up set differs, showing Hero#0 instead of Hero#2.
    other->animationClips[3].directions[2].sprites = {attack[0]};
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* frame;
    };
    // The cases build on each other, each starting from the state the last one left. The facing
    // stays at (1, 0.3) until it is turned up.
    const Case cases[] = {
        {"a set turned toward the facing",
         [&] {
             // The facing (1, 0.3) lies about 17 degrees above right and this set about 22, so it
             // is closer than the right set at 0 degrees.
             walk.directions[2].direction = {1, 0.4f};
         },
         "sprites/Hero#2"},
        {"the set turned back",
         [&] {
             walk.directions[2].direction = {0, 1};
         },
         "sprites/Hero#1"},
        {"a closer set added",
         [&] {
             // This set has exactly the facing's direction, so it beats the right set.
             DirectionalFrames closer;
             closer.direction = {1, 0.3f};
             closer.frames = {"sprites/Hero#3"};
             closer.sprites = {attack[3]};
             walk.directions.push_back(closer);
         },
         "sprites/Hero#3"},
        {"the set removed", [&] { walk.directions.pop_back(); }, "sprites/Hero#1"},
        {"a sprite put on by hand", [&] { sprite->sprite = attack[0]; }, "sprites/Hero#1"},
        {"the facing turned up",
         [&] {
             a->SetFloat("Horizontal", 0);
             a->SetFloat("Vertical", 1);
         },
         "sprites/Hero#2"},
        {"another controller",
         [&] {
             a->SetController(other);
             a->Play("Walk");
             a->SetFloat("Vertical", 1);
         },
         "sprites/Hero#0"},
        {"a new renderer",
         [&] {
             // The old renderer has to be gone before its replacement is added, and the new one
             // starts without the animator's sprite. The facing has not changed, so the sprite
             // must be put on for the new renderer's sake alone.
             Component::Destroy(sprite);
             scene->FlushDestroys();
             sprite = a->sceneObject().AddComponent<SpriteRenderer>();
         },
         "sprites/Hero#0"},
        {"a facing set while switched off",
         [&] {
             // The facing changes while the object is inactive, and the first advance after it
             // returns has to use the new values. The second controller is still set, and its
             // right set also shows Hero#1.
             a->sceneObject().SetActive(false);
             a->SetFloat("Horizontal", 1);
             a->SetFloat("Vertical", 0.3f);
             a->sceneObject().SetActive(true);
         },
         "sprites/Hero#1"},
    };
    for (const Case& c : cases) {
        c.change();
        a->Advance(0.01f);
        ASSERT_TRUE(sprite->sprite) << c.what;
        EXPECT_EQ(sprite->sprite->path, c.frame) << c.what;
    }
}

// Each bad file must fail to load with an error that names the trouble, so the cases look for a
// telling word of the message and not the whole text.
TEST_F(AnimatorTest, BadControllersGiveClearErrors) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"clips": [{"name": "A", "frames": ["sprites/Nope"]}]})", "sprites/Nope"},
        {R"({"clips": [{"name": "A", "frameRate": 0}]})", "frameRate"},
        {R"({"clips": [{"name": "A", "events": [{"time": -1, "handler": "x"}]}]})", "time"},
        // Two frames at 4 per second end at 0.5 s.
        {R"({"clips": [{"name": "A", "frameRate": 4, "frames": ["sprites/Hero#0", "sprites/Hero#1"],
             "events": [{"time": 0.7, "handler": "x"}]}]})",
         "after the end"},
        {R"({"parameters": [{"name": "P"}, {"name": "P"}]})", "given twice"},
        {R"({"parameters": [{"name": "P", "type": "Int"}]})", "Int"},
        {R"({"clips": [{"name": "A"}], "defaultState": "B"})", "defaultState"},
        {R"({"clipz": []})", "clipz"},
        {R"([1, 2])", "JSON object"},
    };
    for (const Case& c : cases) {
        // The cases share one path, so the cache is cleared each time. A new ReadContext per case
        // keeps an earlier error from satisfying a later check.
        assets.Write("anim/Bad.controller.json", c.json);
        AnimatorController::ClearCache();
        ReadContext ctx;
        EXPECT_FALSE(AnimatorController::Load("anim/Bad", ctx)) << c.json;
        EXPECT_NE(ctx.ErrorText().find(c.error), std::string::npos) << ctx.ErrorText();
    }
    ReadContext ctx;
    EXPECT_FALSE(AnimatorController::Load("anim/Missing", ctx));
    // The caller gives the path without its ending, while the error has to name the file that was
    // looked for.
    EXPECT_NE(ctx.ErrorText().find("Missing.controller.json"), std::string::npos);
}

TEST_F(AnimatorTest, TemplatesNameTheControllerByPath) {
    // Called for the file it writes. The returned controller is dropped, and the template finds
    // its own by path.
    Controller(kClips);
    assets.Write("Things/Hero.object.json", R"({"name": "Hero", "components": [
        {"type": "SpriteRenderer"}, {"type": "Animator", "controller": "anim/Test"}]})");
    auto t = Resources::LoadTemplate("Things/Hero");
    ASSERT_TRUE(t);
    SceneObject* o = t->Instantiate();
    Animator* a = o->GetComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->GetBool("Walk"));
    EXPECT_EQ(a->currentClip()->name, "Idle");
    EXPECT_EQ(o->GetComponent<SpriteRenderer>()->sprite->path, "sprites/Hero#0");
}

}  // namespace

namespace {
// Writes its object's name each time its animator starts the clip, and starts it again, so
// every advance leaves one mark in the order the animators were stepped.
std::vector<std::string> stepOrder;
// Restarting the clip in the handler puts its time back to 0, so "Start" is due again in the next
// frame. Without that, frames of 1/60 s would bring "Start" only once per 0.4 s loop and most
// frames would leave no mark.
class StepMarker : public Component, public AnimationEventReceiver {
public:
    bool OnAnimationEvent(const std::string&, const std::string& text) override {
        // Other texts are still taken, so they raise no warning about an unhandled event.
        if (text != "Start") return true;
        stepOrder.push_back(sceneObject().name());
        if (onStep) onStep();
        // The explicit time 0 is what restarts the clip, as Play without it lets a playing state
        // go on.
        GetComponent<Animator>()->Play("Attack", 0);
        return true;
    }
    // Runs after the object's mark is written and before its clip restarts, so a test can switch
    // other animators in the middle of a walk.
    std::function<void()> onStep;
};
}  // namespace

// Follows the order in which animators are stepped, since handlers with effects on others depend
// on it. The order has to survive switching off and on, destruction, late creation and changes
// made by a handler during the walk.
TEST_F(AnimatorTest, AnimatorsStepInCreationOrderThroughPoolingAndHandlers) {
    auto controller = Controller(kClips);
    std::vector<Animator*> animators;
    for (const char* name : {"a", "b", "c", "d"}) {
        SceneObject* o = scene->CreateObject(name);
        o->AddComponent<StepMarker>();
        Animator* a = o->AddComponent<Animator>();
        a->SetController(controller);
        a->Play("Attack", 0);
        animators.push_back(a);
    }
    auto frame = [&] {
        stepOrder.clear();
        Frames(1);
        return stepOrder;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(frame(), (Names{"a", "b", "c", "d"}));

    // Switched off and on again, as pooled objects are: each keeps its turn.
    animators[0]->sceneObject().SetActive(false);
    // One animator goes out through its object and the other through its own switch, and both ways
    // must keep its place in the order.
    animators[2]->SetEnabled(false);
    EXPECT_EQ(frame(), (Names{"b", "d"}));
    animators[2]->SetEnabled(true);
    animators[0]->sceneObject().SetActive(true);
    EXPECT_EQ(frame(), (Names{"a", "b", "c", "d"}));

    // Destroyed ones leave; new ones come last.
    SceneObject::Destroy(&animators[1]->sceneObject());
    scene->FlushDestroys();
    SceneObject* e = scene->CreateObject("e");
    e->AddComponent<StepMarker>();
    Animator* ea = e->AddComponent<Animator>();
    ea->SetController(controller);
    ea->Play("Attack", 0);
    EXPECT_EQ(frame(), (Names{"a", "c", "d", "e"}));

    // A handler switching others: one switched off later in the walk is skipped, one switched
    // on waits for the next frame.
    animators[3]->SetEnabled(false);
    // The first object's handler runs before the turn of c and d. So c is dropped from the walk
    // under way, d is on too late to join it, and only e follows.
    animators[0]->sceneObject().GetComponent<StepMarker>()->onStep = [&] {
        animators[2]->SetEnabled(false);
        animators[3]->SetEnabled(true);
    };
    EXPECT_EQ(frame(), (Names{"a", "e"}));
    animators[0]->sceneObject().GetComponent<StepMarker>()->onStep = nullptr;
    animators[2]->SetEnabled(true);
    EXPECT_EQ(frame(), (Names{"a", "c", "d", "e"}));
}

// A crowd turning a little each frame keeps its frame set without comparing every set; the set
// it keeps must be the one a full comparison picks, at every step of a slow turn (across each
// boundary between two sets), after a jump, for zero and odd facings, for unevenly spread
// sets, and once the sets' facings change between two walks.
TEST(AnimationClipTest, AKeptFrameSetIsTheOneAFullPickMakes) {
    // Each set gets a sprite of its own, and the frame name only fills the field.
    auto clipOf = [](const std::vector<Vec2>& facings) {
        AnimationClip clip;
        clip.name = "Walk";
        for (Vec2 f : facings) {
            DirectionalFrames set;
            set.direction = f;
            set.frames = {"f"};
            set.sprites = {std::make_shared<Sprite>()};
            clip.directions.push_back(set);
        }
        return clip;
    };
    struct Case {
        const char* what;
        std::vector<Vec2> facings;
    };
    // The twin facings at indexes 1 and 5 tie exactly, so both ways of choosing must settle a tie
    // on the same index. The zero set has no direction to compare.
    const Case cases[] = {
        {"eight even sets", {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}},
        {"uneven sets, a zero one and a twin",
         {{0, -1}, {1, 0.2f}, {0, 0}, {0.3f, 1}, {-1, 0.1f}, {1, 0.2f}}},
        {"one set", {{1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationClip clip = clipOf(c.facings);
        // `pick` carries what the quick way remembers between calls. The two indexes are separate
        // because a zero facing keeps the last set, so each way needs its own history of the same
        // facings.
        AnimationClip::FramePick pick;
        int kept = 0, full = 0;
        uint64_t pass = 1;
        auto check = [&](Vec2 facing) {
            // The rising pass number makes each call count as a new walk, so the sets' facings are
            // read again. The call below has no `pick` and compares every set.
            const auto* a = &clip.FramesFor(facing, kept, pick, ++pass);
            const auto* b = &clip.FramesFor(facing, full);
            ASSERT_EQ(kept, full) << facing.x << ", " << facing.y;
            // Both results are references into the same clip, so equal addresses mean the same
            // set. A failed ASSERT leaves only this lambda, and the test goes on to the next
            // facing.
            ASSERT_EQ(a, b);
        };
        // A slow turn round, with steps far finer than the sets' spacing.
        for (int step = 0; step <= 20000; ++step) {
            const double angle = step * 6.283185307179586 / 20000;
            // The factor 3 makes the facing's length vary between 1 and 3 during the turn, so the
            // choice is also tested on facings that are not of unit length.
            check({static_cast<float>(std::cos(angle)) * 3, static_cast<float>(std::sin(angle))});
        }
        // These are jumps, with facings of zero and nearly zero length and one that is not a
        // number. The ordinary facing at the end checks that the odd ones leave nothing behind
        // that spoils the next choice.
        for (Vec2 facing : {Vec2{0, 0}, Vec2{1e-7f, 0}, Vec2{-5, 0.001f}, Vec2{0.7f, -0.7f},
                            Vec2{std::nanf(""), 1}, Vec2{0, -1}})
            check(facing);
        // The sets turned: a facing kept from before must be picked again.
        check({1, 0.05f});
        // A quarter turn moves each set while the facing stays the same, so remembering the facing
        // alone is not enough. Among the eight even sets, (1, 0.05) goes from index 2 to index 0,
        // whose direction is now (1, 0).
        for (DirectionalFrames& set : clip.directions)
            set.direction = {-set.direction.y, set.direction.x};
        check({1, 0.05f});
        check({1, 0.06f});
    }
}

// Within one walk of the animate stage the sets' facings are read once; a change made between
// two walks, or before a direct advance, is seen.
TEST_F(AnimatorTest, AFrameSetTurnedBetweenWalksIsPickedAgain) {
    auto controller = Controller(kClips);
    Animator* a = Make(controller);
    a->Play("Walk");
    a->SetFloat("Horizontal", 1);
    a->SetFloat("Vertical", 0.3f);
    auto& system = scene->GetSystem<AnimatorSystem>();
    // The test calls the animate stage itself instead of running the loop, so it has to set the
    // frame's time first.
    Time::BeginFrame(0.01f);
    system.OnAnimate();
    ASSERT_EQ(sprite->sprite->path, "sprites/Hero#1");
    auto& walk = controller->animationClips[3];
    walk.directions[2].direction = {1, 0.4f};
    // A second walk with no new frame begun in between: the turned set, about 5 degrees from the
    // facing instead of 17, must win all the same.
    system.OnAnimate();
    EXPECT_EQ(sprite->sprite->path, "sprites/Hero#2");
    walk.directions[2].direction = {0, 1};
    // A direct advance belongs to no walk, so it may not reuse the facings read in the last one.
    a->Advance(0.01f);
    EXPECT_EQ(sprite->sprite->path, "sprites/Hero#1");
}
