#include <stdexcept>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

using engine::Vec2;
using namespace engine::ui;

// Writes down every pointer event it gets.
class Recorder : public engine::Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    std::vector<std::string> got;
    std::vector<Vec2> dragDeltas;
    void OnPointerDown(PointerEventData&) override { got.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { got.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { got.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { got.push_back("begin"); }
    void OnDrag(PointerEventData& e) override {
        got.push_back("drag");
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(PointerEventData&) override { got.push_back("end"); }
};

class EventSystemTest : public UITest {
protected:
    EventSystemTest() { scene->GetSystem<EventSystem>(); }
    engine::Input& input() { return scene->GetSystem<engine::Input>(); }
    // Screen position of a canvas point (the canvas is 1920 x 1080 pixels here).
    static Vec2 At(Vec2 canvasPoint) { return canvasPoint + Vec2(960, 540); }
    Recorder* AddTarget(const std::string& name, Vec2 position, Vec2 size, engine::Transform* parent = nullptr) {
        return AddImage(name, position, size, parent)->sceneObject().AddComponent<Recorder>();
    }
    void Tap(Vec2 at, int id = 0) {
        input().InjectPointerDown(id, at);
        input().InjectPointerUp(id, at);
        Frames(1);
    }
};

TEST_F(EventSystemTest, HitTestingPicksTheTopmostTarget) {
    auto* back = AddTarget("Back", {0, 0}, {400, 400});
    auto* front = AddTarget("Front", {0, 0}, {100, 100});
    Tap(At({0, 0}));
    EXPECT_TRUE(back->got.empty());
    EXPECT_EQ(front->got, (std::vector<std::string>{"down", "up", "click"}));

    // Sibling order decides: moving the back one last puts it on top.
    front->got.clear();
    back->transform().SetAsLastSibling();
    Tap(At({0, 0}));
    EXPECT_TRUE(front->got.empty());
    EXPECT_EQ(back->got.size(), 3u);

    // Outside the small one only the big one is hit, whatever the order.
    back->got.clear();
    back->transform().SetAsFirstSibling();
    Tap(At({150, 150}));
    EXPECT_EQ(back->got.size(), 3u);
    EXPECT_TRUE(front->got.empty());
}

TEST_F(EventSystemTest, InactiveOrTransparentToRaycastObjectsGetNothing) {
    auto* back = AddTarget("Back", {0, 0}, {400, 400});
    auto* hidden = AddTarget("Hidden", {0, 0}, {100, 100});
    auto* ghost = AddTarget("Ghost", {0, 0}, {100, 100});
    auto* grouped = AddTarget("Grouped", {0, 0}, {100, 100});
    hidden->sceneObject().SetActive(false);
    ghost->GetComponent<Image>()->raycastTarget = false;
    grouped->sceneObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap(At({0, 0}));
    EXPECT_TRUE(hidden->got.empty());
    EXPECT_TRUE(ghost->got.empty());
    EXPECT_TRUE(grouped->got.empty());
    EXPECT_EQ(back->got.size(), 3u);
}

TEST_F(EventSystemTest, AClickNeedsDownAndUpOnTheSameButton) {
    auto* left = AddImage("Left", {-200, 0}, {100, 100})->sceneObject().AddComponent<Button>();
    auto* right = AddImage("Right", {200, 0}, {100, 100})->sceneObject().AddComponent<Button>();
    int leftClicks = 0, rightClicks = 0;
    left->onClick.AddListener([&] { ++leftClicks; });
    right->onClick.AddListener([&] { ++rightClicks; });

    // Down on one, up on the other: neither clicks.
    input().InjectPointerDown(0, At({-200, 0}));
    Frames(1);
    EXPECT_TRUE(left->pressed());
    input().InjectPointerMove(0, At({0, 0}));
    input().InjectPointerUp(0, At({200, 0}));
    Frames(1);
    EXPECT_EQ(leftClicks, 0);
    EXPECT_EQ(rightClicks, 0);
    EXPECT_FALSE(left->pressed());

    // Down and up on the same one, even in separate frames and with a move inside it.
    input().InjectPointerDown(0, At({200, 0}));
    Frames(1);
    input().InjectPointerMove(0, At({205, 3}));
    Frames(1);
    input().InjectPointerUp(0, At({205, 3}));
    Frames(1);
    EXPECT_EQ(rightClicks, 1);

    // A click on the button's label (a child graphic) reaches the button.
    AddImage("Label", {0, 0}, {50, 20}, &right->transform());
    Tap(At({200, 0}));
    EXPECT_EQ(rightClicks, 2);

    // Not interactable, itself or through a group: no click, and the disabled tint.
    right->interactable = false;
    Tap(At({200, 0}));
    EXPECT_EQ(rightClicks, 2);
    Frames(1);
    EXPECT_EQ(right->targetGraphic->tint, right->disabledColor);
    right->interactable = true;
    canvasObject->AddComponent<CanvasGroup>()->interactable = false;
    Tap(At({200, 0}));
    EXPECT_EQ(rightClicks, 2);
}

TEST_F(EventSystemTest, AButtonShowsItsPressedLookWhileHeld) {
    auto* image = AddImage("B", {0, 0}, {100, 100});
    auto* button = image->sceneObject().AddComponent<Button>();
    input().InjectPointerDown(0, At({0, 0}));
    Frames(1);
    EXPECT_EQ(image->tint, button->pressedColor);
    input().InjectPointerUp(0, At({0, 0}));
    Frames(1);
    EXPECT_EQ(image->tint, button->normalColor);
}

TEST_F(EventSystemTest, ADragKeepsReachingTheObjectWhereItBegan) {
    auto* stick = AddTarget("Stick", {-400, 0}, {200, 200});
    auto* other = AddTarget("Other", {0, 0}, {200, 200});
    input().InjectPointerDown(0, At({-400, 0}));
    Frames(1);
    input().InjectPointerMove(0, At({-395, 0}));  // under the threshold: no drag yet
    Frames(1);
    EXPECT_EQ(stick->got, (std::vector<std::string>{"down"}));
    input().InjectPointerMove(0, At({-300, 0}));
    Frames(1);
    input().InjectPointerMove(0, At({0, 0}));  // now over the other object
    Frames(1);
    input().InjectPointerUp(0, At({0, 0}));
    Frames(1);
    EXPECT_EQ(stick->got, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}));
    ASSERT_EQ(stick->dragDeltas.size(), 2u);
    EXPECT_EQ(stick->dragDeltas[1], Vec2(300, 0));
    EXPECT_TRUE(other->got.empty());
}

TEST_F(EventSystemTest, ADragEndsOnItsObjectEvenWhenThatWasHiddenMidDrag) {
    auto* stick = AddTarget("Stick", {-400, 0}, {200, 200});
    input().InjectPointerDown(0, At({-400, 0}));
    Frames(1);
    input().InjectPointerMove(0, At({-300, 0}));
    Frames(1);
    // The form holding the stick closes under the finger; the finger then lifts.
    stick->sceneObject().SetActive(false);
    input().InjectPointerMove(0, At({-250, 0}));
    Frames(1);
    input().InjectPointerUp(0, At({-250, 0}));
    Frames(1);
    EXPECT_EQ(stick->got, (std::vector<std::string>{"down", "begin", "drag", "end"}));

    // Shown again, it takes new presses as usual and no stale drag reaches it.
    stick->got.clear();
    stick->sceneObject().SetActive(true);
    input().InjectPointerMove(0, At({-350, 0}));
    Frames(1);
    EXPECT_TRUE(stick->got.empty());
    Tap(At({-400, 0}));
    EXPECT_EQ(stick->got, (std::vector<std::string>{"down", "up", "click"}));
}

// A stick as the game builds one: the knob follows the finger in the base's local units,
// converted through the camera of the press, up to a radius.
class Stick : public engine::Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    float maxR = 80;
    std::vector<std::string> got;
    const engine::Camera* camera = nullptr;
    Vec2 local{0, 0}, knob{0, 0}, dir{0, 0};
    void OnBeginDrag(PointerEventData&) override { got.push_back("begin"); }
    void OnDrag(PointerEventData& e) override {
        got.push_back("drag");
        camera = e.pressEventCamera;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*GetComponent<RectTransform>(),
                                                                             e.position, camera, local));
        const float c = glm::length(local);
        if (c <= 0) return;
        dir = local / c;
        knob = c >= maxR ? local * (maxR / c) : local;
    }
    void OnEndDrag(PointerEventData&) override {
        got.push_back("end");
        knob = dir = {0, 0};
    }
};

TEST_F(EventSystemTest, AStickOnACameraCanvasGetsItsDragInLocalUnits) {
    auto* camObject = scene->CreateObject("UICamera");
    camObject->transform().SetPosition({5, -3, -10});
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = engine::Weak<engine::Camera>(camera);
    // A 19.5:9 phone at half resolution: scale 0.5, the canvas is 2340 x 1080 units.
    engine::Screen::SetSize(1170, 540);
    auto* base = AddRect("Joystick", nullptr, {0, 0}, {0, 0}, {300, 300}, {400, 400});
    base->sceneObject().AddComponent<Image>();
    auto* stick = base->sceneObject().AddComponent<Stick>();
    // The knob is a child image that must not steal the drag from the base.
    AddImage("Knob", {0, 0}, {100, 100}, &base->transform());

    // The base's centre is 300 units, 150 pixels, from the bottom-left corner.
    input().InjectPointerDown(0, {150, 150});
    Frames(1);
    struct Case {
        Vec2 screen, local, knob, dir;
    };
    const Case cases[] = {
        {{170, 150}, {40, 0}, {40, 0}, {1, 0}},    // 40 units right
        {{150, 230}, {0, 160}, {0, 80}, {0, 1}},   // 160 units up: the knob stops at the radius
        {{100, 100}, {-100, -100}, {-56.5685f, -56.5685f}, {-0.7071f, -0.7071f}},
    };
    for (const Case& c : cases) {
        input().InjectPointerMove(0, c.screen);
        Frames(1);
        EXPECT_EQ(stick->camera, camera);
        EXPECT_NEAR(stick->local.x, c.local.x, 0.05f) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(stick->local.y, c.local.y, 0.05f) << c.screen.x << "," << c.screen.y;
        EXPECT_NEAR(stick->knob.x, c.knob.x, 0.05f);
        EXPECT_NEAR(stick->knob.y, c.knob.y, 0.05f);
        EXPECT_NEAR(stick->dir.x, c.dir.x, 1e-3f);
        EXPECT_NEAR(stick->dir.y, c.dir.y, 1e-3f);
    }
    // Off the stick, over the screen's other side, the drag still converts against the base.
    input().InjectPointerMove(0, {1000, 150});
    Frames(1);
    EXPECT_NEAR(stick->local.x, 1700, 0.1f);
    input().InjectPointerUp(0, {1000, 150});
    Frames(1);
    EXPECT_EQ(stick->got, (std::vector<std::string>{"begin", "drag", "drag", "drag", "drag", "end"}));
    EXPECT_EQ(stick->dir, Vec2(0, 0));
}

TEST_F(EventSystemTest, TwoFingersDragTwoObjectsAtOnce) {
    auto* a = AddTarget("A", {-400, 0}, {200, 200});
    auto* b = AddTarget("B", {400, 0}, {200, 200});
    input().InjectPointerDown(0, At({-400, 0}));
    input().InjectPointerDown(1, At({400, 0}));
    Frames(1);
    input().InjectPointerMove(0, At({-350, 0}));
    input().InjectPointerMove(1, At({400, -60}));
    Frames(1);
    input().InjectPointerUp(1, At({400, -60}));
    Frames(1);
    EXPECT_EQ(a->got, (std::vector<std::string>{"down", "begin", "drag"}));
    EXPECT_EQ(b->got, (std::vector<std::string>{"down", "begin", "drag", "up", "click", "end"}));
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    auto* button = AddImage("B", {0, 0}, {100, 100})->sceneObject().AddComponent<Button>();
    int calls = 0;
    button->onClick.AddListener([] { throw std::runtime_error("boom"); });
    button->onClick.AddListener([&] { ++calls; });
    Tap(At({0, 0}));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log->Contains("boom", engine::LogLevel::Error));
}

TEST_F(EventSystemTest, ATapOnNothingReachesNoOne) {
    auto* a = AddTarget("A", {0, 0}, {100, 100});
    Tap(At({500, 300}));
    EXPECT_TRUE(a->got.empty());
    EXPECT_FALSE(scene->GetSystem<EventSystem>().IsPointerOverUI(0));
}

}  // namespace
