#include <functional>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/input/Input.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using namespace engine::ui;

// A graphic type the UI has never met, hit only on the right half of its rectangle.
class HalfGraphic : public Graphic {
public:
    void Populate(UIDrawContext&) override {}
    bool HitTest(Vec2 local) const override { return local.x >= 0; }
};

// A change made after the canvas was fitted once, and what the next pass must show.
struct FitCase {
    const char* what;
    std::function<void(UITest&)> change;
};

class CanvasFitTest : public UITest, public ::testing::WithParamInterface<FitCase> {
public:
    // The exposed members, for the table's changes.
    using UITest::canvas;
    using UITest::canvasObject;
    using UITest::scaler;
};

// A canvas that was fitted and left alone is not written again; whatever changes what it
// is fitted to, or moves it, must still show at the next pass: the canvas covers the screen
// at the scaler's factor and a rectangle pinned to its top-right corner is at the screen's.
TEST_P(CanvasFitTest, TheNextPassShowsTheChange) {
    auto* corner = AddRect("Corner", nullptr, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    ui().Rebuild();
    ui().Rebuild();
    GetParam().change(*this);
    ui().Rebuild();

    const Vec2 screen(engine::Screen::width(), engine::Screen::height());
    const CanvasScaler* live = canvasObject->GetComponent<CanvasScaler>();
    const float s = live && live->enabled() ? live->ScaleFactorFor(screen) : 1.0f;
    const auto* rt = canvasObject->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), s);
    EXPECT_FLOAT_EQ(rt->rect().width, screen.x / s);
    EXPECT_FLOAT_EQ(rt->rect().height, screen.y / s);
    const Vec3 at = canvasObject->transform().position();
    EXPECT_NEAR(at.x, screen.x / 2, 1e-3f);
    EXPECT_NEAR(at.y, screen.y / 2, 1e-3f);
    EXPECT_NEAR(canvasObject->transform().lossyScale().x, s, 1e-5f);
    Vec3 corners[4];
    corner->GetWorldCorners(corners);
    EXPECT_NEAR(corners[2].x, screen.x, 1e-2f);
    EXPECT_NEAR(corners[2].y, screen.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CanvasFitTest,
    ::testing::Values(
        FitCase{"ScreenResized", [](UITest&) { engine::Screen::SetSize(1000, 1000); }},
        FitCase{"CanvasMovedByCode",
                [](UITest& t) {
                    static_cast<CanvasFitTest&>(t).canvasObject->transform().SetPosition({5, 7, 0});
                }},
        FitCase{
            "CanvasScaledByCode",
            [](UITest& t) {
                static_cast<CanvasFitTest&>(t).canvasObject->transform().SetLocalScale({2, 2, 1});
            }},
        FitCase{"CanvasRectangleEditedByCode",
                [](UITest& t) {
                    auto* rt =
                        static_cast<CanvasFitTest&>(t).canvasObject->GetComponent<RectTransform>();
                    rt->sizeDelta = {10, 10};
                    rt->anchoredPosition = {3, 3};
                    rt->pivot = {0, 0};
                }},
        FitCase{"ScalerReferenceChanged",
                [](UITest& t) {
                    static_cast<CanvasFitTest&>(t).scaler->referenceResolution = {1280, 720};
                }},
        FitCase{"ScalerSwitchedOff",
                [](UITest& t) { static_cast<CanvasFitTest&>(t).scaler->SetEnabled(false); }},
        FitCase{
            "ScalerDestroyed",
            [](UITest& t) { engine::Component::Destroy(static_cast<CanvasFitTest&>(t).scaler); }}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.what); });

class UISystemTest : public UITest {
protected:
    // Names of the objects a raycast at a canvas point finds, topmost first.
    std::vector<std::string> HitsAt(Vec2 canvasPoint) {
        ui().Rebuild();
        std::vector<UISystem::Hit> hits;
        ui().Raycast(canvasPoint + Vec2(960, 540), hits);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.graphic->sceneObject().name());
        return names;
    }
};

// The parts of each node are found by type once per type; the answers must stay those of a
// fresh lookup as components come, go and change between passes.
TEST_F(UISystemTest, EachPassSeesTheComponentsAsTheyAreNow) {
    using Names = std::vector<std::string>;
    Image* back = AddImage("Back", {0, 0}, {400, 400});
    EXPECT_EQ(HitsAt({0, 0}), Names{"Back"});

    // Destroyed this frame: gone from the next pass already, though it lives to the frame's end.
    engine::Component::Destroy(back);
    EXPECT_EQ(HitsAt({0, 0}), Names{});

    // A graphic of a type not seen before, with its own hit test.
    auto* halfRect = AddRect("Half", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    halfRect->sceneObject().AddComponent<HalfGraphic>();
    EXPECT_EQ(HitsAt({50, 0}), Names{"Half"});
    EXPECT_EQ(HitsAt({-50, 0}), Names{});

    // A group added later, between two graphics of the same object in component order.
    Image* front = AddImage("Front", {0, 0}, {100, 100});
    auto* group = front->sceneObject().AddComponent<CanvasGroup>();
    front->sceneObject().AddComponent<Image>();
    EXPECT_EQ(HitsAt({10, 0}), (Names{"Front", "Front", "Half"}));
    group->blocksRaycasts = false;
    EXPECT_EQ(HitsAt({10, 0}), Names{"Half"});
    group->SetEnabled(false);
    front->SetEnabled(false);
    EXPECT_EQ(HitsAt({10, 0}), (Names{"Front", "Half"}));

    // Moved out from under the canvas and back.
    halfRect->transform().SetParent(nullptr, false);
    EXPECT_EQ(HitsAt({50, 0}), Names{"Front"});
    halfRect->transform().SetParent(&canvasObject->transform(), false);
    EXPECT_EQ(HitsAt({50, 0}), (Names{"Half", "Front"}));
}

// Frames that draw, into a null renderer, so that each ends with the layout of drawing.
class UIInputPassTest : public UITest {
protected:
    UIInputPassTest() {
        scene->GetSystem<EventSystem>();
        scene->GetSystem<engine::RenderSystem>().SetRenderer(&renderer);
    }
    ~UIInputPassTest() override { scene->GetSystem<engine::RenderSystem>().SetRenderer(nullptr); }
    engine::Input& input() { return scene->GetSystem<engine::Input>(); }
    engine::NullRenderer renderer{1920, 1080};
};

// The pointer pass lays the UI out again only when it needs to: with pointer events, or when
// the screen or the set of canvases changed since the last layout. Either way, the rectangles
// code reads after it and the objects taps reach are those of now.
TEST_F(UIInputPassTest, RectanglesAndTapsFollowChangesMadeBetweenFrames) {
    auto* bar = AddRect("Bar", nullptr, {0, 0}, {1, 0}, {0, 50}, {0, 100});
    Frames(2);
    EXPECT_FLOAT_EQ(bar->rect().width, 1920);

    // No pointer event: the pass still sees the new screen.
    engine::Screen::SetSize(2560, 1080);
    scene->RunInput();
    EXPECT_FLOAT_EQ(bar->rect().width, 2560);
    EXPECT_FLOAT_EQ(bar->rect().height, 100);
    engine::Screen::SetSize(1920, 1080);
    scene->RunInput();
    EXPECT_FLOAT_EQ(bar->rect().width, 1920);
    // After a pass of code's own (not drawing's), later changes are laid out by the next one.
    scene->RunRender();
    ui().Rebuild();
    bar->sizeDelta = {0, 300};
    scene->RunInput();
    EXPECT_FLOAT_EQ(bar->rect().height, 300);

    // A second canvas enabled between frames is laid out before code reads its rectangles.
    engine::SceneObject* other = scene->CreateObject("Other");
    other->AddComponent<Canvas>();
    scene->RunInput();
    EXPECT_FLOAT_EQ(other->GetComponent<RectTransform>()->rect().width, 1920);

    // A tap after frames without pointer events reaches what is under it now: the button
    // destroyed at the end of the last frame is not touched.
    Image* old = AddImage("Old", {0, 0}, {200, 200});
    Frames(1);
    engine::SceneObject::Destroy(&old->sceneObject());
    Image* replacement = AddImage("New", {0, 0}, {200, 200});
    Frames(2);
    auto& events = scene->GetSystem<EventSystem>();
    input().InjectPointerDown(0, {960, 540});
    Frames(1);
    const engine::Camera* camera = nullptr;
    EXPECT_EQ(events.RaycastTop({960, 540}, &camera), &replacement->sceneObject());
    EXPECT_TRUE(events.IsPointerOverUI(0));
    input().InjectPointerUp(0, {960, 540});
    Frames(1);
}

}  // namespace
