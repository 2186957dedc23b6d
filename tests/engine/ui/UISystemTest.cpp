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
    using UITest::ui;
    // Puts the canvas under a new object placed by `place`, with a pass between, so that the
    // parent moves after the canvas was fitted under it.
    void UnderAParent(const std::function<void(engine::Transform&)>& place) {
        engine::SceneObject* parent = scene->CreateObject("Holder");
        parent->transform().SetPosition({3, 4, 0});
        canvasObject->transform().SetParent(&parent->transform(), false);
        ui().Rebuild();
        place(parent->transform());
    }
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
        FitCase{"ParentMoved",
                [](UITest& t) {
                    static_cast<CanvasFitTest&>(t).UnderAParent([](engine::Transform& p) {
                        p.SetPosition({-30, 12, 5});
                    });
                }},
        FitCase{"ParentScaledAndMoved",
                [](UITest& t) {
                    static_cast<CanvasFitTest&>(t).UnderAParent([](engine::Transform& p) {
                        p.SetLocalScale({2, -0.5f, 3});
                        p.SetPosition({7, 7, 0});
                    });
                }},
        FitCase{"ParentRotated",
                [](UITest& t) {
                    static_cast<CanvasFitTest&>(t).UnderAParent([](engine::Transform& p) {
                        p.SetLocalScale({2, 2, 1});
                        p.SetLocalEulerAngles({0, 0, 30});
                    });
                }},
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

// Overlay canvases of their own, each with a full-screen image named after it.
class CanvasOrderTest : public UISystemTest {
protected:
    Canvas* AddCanvas(const std::string& name, int order, engine::Transform* parent = nullptr) {
        engine::SceneObject* o = scene->CreateObject(name, parent);
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = order;
        AddImage(name, {0, 0}, {4000, 4000}, &o->transform());
        return c;
    }
    std::vector<std::string> TopFirst() { return HitsAt({0, 0}); }
    size_t DrawnQuads() {
        ui().Draw(renderer);
        return ui().lastQuadCount();
    }
    engine::NullRenderer renderer{1920, 1080};
};

// Canvases draw by sorting order, then in the order they were (last) enabled, whatever the
// orders they come and go in and whenever an order changes between passes.
TEST_F(CanvasOrderTest, CanvasesDrawBySortingOrderThenByWhenTheyWereEnabled) {
    using Names = std::vector<std::string>;
    Canvas* a = AddCanvas("A", 5);
    Canvas* b = AddCanvas("B", 10);
    Canvas* c = AddCanvas("C", 5);
    EXPECT_EQ(TopFirst(), (Names{"B", "C", "A"}));

    a->sortingOrder = 20;
    EXPECT_EQ(TopFirst(), (Names{"A", "B", "C"}));

    // Enabled again: the newest of its order.
    b->sortingOrder = 5;
    c->sceneObject().SetActive(false);
    EXPECT_EQ(TopFirst(), (Names{"A", "B"}));
    c->sceneObject().SetActive(true);
    EXPECT_EQ(TopFirst(), (Names{"A", "C", "B"}));
    b->SetEnabled(false);
    b->SetEnabled(true);
    EXPECT_EQ(TopFirst(), (Names{"A", "B", "C"}));

    // Many leave in one frame, among them the first and the last of an order; the rest keep
    // their places, and the ones that come back line up behind them.
    std::vector<Canvas*> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(AddCanvas("P" + std::to_string(i), 7));
    for (int i = 0; i < 40; ++i)
        if (i % 3 != 1) crowd[static_cast<size_t>(i)]->sceneObject().SetActive(false);
    Names expected{"A"};
    for (int i = 40; i-- > 0;)
        if (i % 3 == 1) expected.push_back("P" + std::to_string(i));
    expected.insert(expected.end(), {"B", "C"});
    EXPECT_EQ(TopFirst(), expected);
    crowd[0]->sceneObject().SetActive(true);
    crowd[39]->sceneObject().SetActive(true);
    expected.erase(expected.begin() + 1, expected.end() - 2);
    expected.insert(expected.begin() + 1, {"P39", "P0"});
    for (int i = 40; i-- > 0;)
        if (i % 3 == 1) expected.insert(expected.end() - 2, "P" + std::to_string(i));
    EXPECT_EQ(TopFirst(), expected);

    // An order changed while others leave in the same frame.
    for (Canvas* p : crowd) p->sceneObject().SetActive(false);
    c->sortingOrder = 30;
    a->sceneObject().SetActive(false);
    EXPECT_EQ(TopFirst(), (Names{"C", "B"}));
}

// A canvas inside another canvas's tree is a rectangle of that tree, drawn once with it at its
// place in the tree; it draws on its own again once nothing above it holds a canvas, however
// that came about.
TEST_F(CanvasOrderTest, ANestedCanvasDrawsOnceInsideItsRootAndAloneWhenFreed) {
    using Names = std::vector<std::string>;
    Canvas* outer = AddCanvas("Outer", 10);
    engine::SceneObject* holder = scene->CreateObject("Holder", &outer->transform());
    holder->AddComponent<RectTransform>();
    Canvas* inner = AddCanvas("Inner", 0, &holder->transform());
    AddCanvas("Middle", 5);
    EXPECT_EQ(TopFirst(), (Names{"Inner", "Outer", "Middle"}));
    EXPECT_EQ(DrawnQuads(), 3u);

    outer->SetEnabled(false);
    EXPECT_EQ(TopFirst(), (Names{"Middle", "Inner"}));
    outer->SetEnabled(true);
    EXPECT_EQ(TopFirst(), (Names{"Inner", "Outer", "Middle"}));

    // Moved out from under the outer canvas, and back under it, with no activation change.
    inner->transform().SetParent(nullptr);
    EXPECT_EQ(TopFirst(), (Names{"Outer", "Middle", "Inner"}));
    inner->transform().SetParent(&holder->transform());
    EXPECT_EQ(TopFirst(), (Names{"Inner", "Outer", "Middle"}));
    EXPECT_EQ(DrawnQuads(), 3u);
}

// A canvas three objects below a plain root, drawn alone, and what then puts a canvas above it.
struct NestCase {
    const char* what;
    // Makes an ancestor of the inner canvas hold a canvas, which it returns.
    std::function<Canvas*(engine::Scene&, std::vector<engine::SceneObject*>& chain, Canvas& inner)>
        nest;
    int depth = 3;
};

class CanvasNestingTest : public CanvasOrderTest, public ::testing::WithParamInterface<NestCase> {};

// A pass remembers the ancestors it found free of canvases; however a canvas then comes to be
// above it, the inner canvas draws once, inside that tree, and alone again once it is gone.
TEST_P(CanvasNestingTest, ACanvasThatComesAboveNestsTheInnerOne) {
    using Names = std::vector<std::string>;
    std::vector<engine::SceneObject*> chain{scene->CreateObject("Top")};
    for (int i = 1; i < GetParam().depth; ++i)
        chain.push_back(scene->CreateObject("Link", &chain.back()->transform()));
    Canvas* inner = AddCanvas("Inner", 0, &chain.back()->transform());
    EXPECT_EQ(TopFirst(), Names{"Inner"});
    EXPECT_EQ(TopFirst(), Names{"Inner"});

    Canvas* above = GetParam().nest(*scene, chain, *inner);
    EXPECT_EQ(TopFirst(), Names{"Inner"});
    EXPECT_EQ(DrawnQuads(), 1u);
    above->SetEnabled(false);
    EXPECT_EQ(TopFirst(), Names{"Inner"});
    EXPECT_EQ(DrawnQuads(), 1u);
}

// A canvas of its own (no image) on an object above the inner one.
Canvas* HoldCanvas(engine::SceneObject& o) {
    return o.AddComponent<Canvas>();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CanvasNestingTest,
    ::testing::Values(
        NestCase{"EnabledOnAnAncestor", [](engine::Scene&, std::vector<engine::SceneObject*>& chain,
                                           Canvas&) { return HoldCanvas(*chain.front()); }},
        NestCase{"EnabledAboveABigTree",
                 [](engine::Scene& scene, std::vector<engine::SceneObject*>& chain, Canvas&) {
                     for (int i = 0; i < 100; ++i)
                         scene.CreateObject("Filler", &chain.front()->transform());
                     chain[1]->transform().SetAsLastSibling();
                     return HoldCanvas(*chain.front());
                 }},
        NestCase{"EnabledWhileTheInnerWasAway",
                 [](engine::Scene&, std::vector<engine::SceneObject*>& chain, Canvas& inner) {
                     inner.sceneObject().SetActive(false);
                     Canvas* above = HoldCanvas(*chain.front());
                     inner.sceneObject().SetActive(true);
                     return above;
                 }},
        NestCase{"MovedUnderAHolder",
                 [](engine::Scene& scene, std::vector<engine::SceneObject*>&, Canvas& inner) {
                     engine::SceneObject* holder = scene.CreateObject("Holder");
                     Canvas* above = HoldCanvas(*holder);
                     inner.transform().SetParent(&holder->transform(), false);
                     return above;
                 }},
        NestCase{"TopOfADeepChainMovedUnderAHolder",
                 [](engine::Scene& scene, std::vector<engine::SceneObject*>& chain, Canvas&) {
                     engine::SceneObject* holder = scene.CreateObject("Holder");
                     Canvas* above = HoldCanvas(*holder);
                     chain.front()->transform().SetParent(&holder->transform(), false);
                     return above;
                 },
                 9}),
    [](const ::testing::TestParamInfo<NestCase>& info) { return std::string(info.param.what); });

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
