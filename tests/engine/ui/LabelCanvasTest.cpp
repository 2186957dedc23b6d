/*
 * Checks that a canvas drawn from parts remembered from an earlier draw gives the same result as
 * one whose tree is walked afresh. The parameterised test builds two like trees, draws them so
 * that the first can be learnt, applies one change to both, and compares quads and raycast hits at
 * once and again a frame later. The comparison relies on both trees landing in one batch, the
 * learnt one first, which their sorting orders arrange. A second test destroys and re-parents
 * labels and canvases step by step and counts the quads left.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using namespace engine::ui;

// Keeps the quads of the last batch.
class RecordingRenderer : public engine::NullRenderer {
public:
    using NullRenderer::NullRenderer;
    void DrawBatch(const engine::Quad* quads, size_t count, engine::BlendMode blend) override {
        // Replaces the quads of an earlier batch, so the comparison of halves works as long as
        // both trees are drawn in a single batch.
        last.assign(quads, quads + count);
        NullRenderer::DrawBatch(quads, count, blend);
    }
    std::vector<engine::Quad> last;
};

bool SameQuad(const engine::Quad& a, const engine::Quad& b) {
    // Floats are compared exactly, with no tolerance, since both ways of drawing must do the same
    // arithmetic. A field added to Quad has to be added here too, or a difference in it goes
    // unnoticed.
    return a.texture == b.texture && a.source.x == b.source.x && a.source.y == b.source.y &&
           a.source.w == b.source.w && a.source.h == b.source.h && a.dest.x == b.dest.x &&
           a.dest.y == b.dest.y && a.dest.w == b.dest.w && a.dest.h == b.dest.h &&
           a.tint == b.tint && a.rotation == b.rotation && a.pivot == b.pivot &&
           a.flipX == b.flipX && a.flipY == b.flipY;
}

// A damage number as the game builds it: a holder (the character), an overlay canvas with a
// scaler and a group under it, and one child with a rectangle and a text.
struct LabelTree {
    // Plain pointers that own nothing. Some changes destroy what they point to, so after a change
    // they must not be followed without knowing which one ran.
    engine::SceneObject* holder = nullptr;
    engine::SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    CanvasGroup* group = nullptr;
    engine::SceneObject* label = nullptr;
    RectTransform* rect = nullptr;
    Text* text = nullptr;
};

// One change made to a label after it was drawn once.
struct LabelCase {
    // Also becomes the end of the test's name, so it must be unique in the list and hold nothing
    // but letters, digits and underscores.
    const char* what;
    // Runs once for each tree, so it must do the same to whichever it is given and must tolerate a
    // second run where it touches something shared, such as the screen size.
    std::function<void(engine::Scene&, LabelTree&)> change;
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.what;
}

// Two identical labels, except that one canvas also holds an empty child, so that its tree is
// walked object by object while the other is drawn from its learnt parts: after any change
// both must draw the same quads bit for bit and be hit alike.
class LabelCanvasTest : public UITest, public ::testing::WithParamInterface<LabelCase> {
protected:
    LabelTree Build(const std::string& name, int order, bool walked) {
        LabelTree t;
        t.holder = scene->CreateObject(name + "Holder");
        t.holder->transform().SetPosition({3.3f, -1.7f, 0});
        t.canvasObject = scene->CreateObject("Canvas", &t.holder->transform());
        t.canvas = t.canvasObject->AddComponent<Canvas>();
        // The lower order is drawn first, which puts this tree's quads in the front or back half
        // of the batch.
        t.canvas->sortingOrder = order;
        t.scaler = t.canvasObject->AddComponent<CanvasScaler>();
        t.group = t.canvasObject->AddComponent<CanvasGroup>();
        // Off at the start, so neither label is meant to be hit until a change lifts this.
        t.group->blocksRaycasts = false;
        // The pivot is at the bottom centre, so the label spans x 580 to 820 and y 300 to 364 of
        // the canvas.
        t.rect = AddRect(name, &t.canvasObject->transform(), {0, 0}, {0, 0}, {700, 300}, {240, 64},
                         {0.5f, 0});
        t.label = &t.rect->sceneObject();
        t.text = t.label->AddComponent<Text>();
        t.text->text = "37";
        t.text->fontSize = 40;
        t.text->alignment = TextAnchor::MiddleCenter;
        t.text->horizontalOverflow = HorizontalWrapMode::Overflow;
        t.text->color = {1, 0, 0, 1};
        // It has no graphic and adds no quads, so the two halves stay equally long. It comes after
        // the label, whose place among the children is therefore the same in both trees.
        if (walked) scene->CreateObject("Spacer", &t.canvasObject->transform());
        return t;
    }
    // Draws; the two trees' quads, the learnt one's first.
    void Draw() {
        // A draw in which nothing is visible may send no batch, and the quads of the draw before
        // would then pass for its result.
        renderer.last.clear();
        ui().Draw(renderer);
    }
    void ExpectAlike() {
        Draw();
        const std::vector<engine::Quad>& q = renderer.last;
        // An odd count means that one tree drew more than the other, and the halves could not be
        // paired.
        ASSERT_EQ(q.size() % 2, 0u);
        const size_t half = q.size() / 2;
        // With "37" in both there are four quads: 0 is compared with 2 and 1 with 3. When a change
        // hides both labels there is nothing to compare, and that passes.
        for (size_t i = 0; i < half; ++i) EXPECT_TRUE(SameQuad(q[i], q[half + i])) << "quad " << i;
        // Hit alike: both labels or neither.
        std::vector<UISystem::Hit> hits;
        // Ten units above the bottom edge of both labels, at a canvas scale of 1. After a move or
        // a resize the point may miss them, but then it must miss both.
        ui().Raycast({700 * 1.0f, 300 * 1.0f + 10}, hits);
        int learnt = 0, walked = 0;
        for (const auto& h : hits) {
            // The pointers are just compared, never followed, as the text may have been destroyed
            // by the change.
            if (h.graphic == learntTree.text) ++learnt;
            if (h.graphic == walkedTree.text) ++walked;
        }
        EXPECT_EQ(learnt, walked);
    }

    // Keeps its size when a change resizes the screen.
    RecordingRenderer renderer{1920, 1080};
    LabelTree learntTree, walkedTree;
};

TEST_P(LabelCanvasTest, ALearntLabelDrawsAsAWalkedOneAfterAChange) {
    learntTree = Build("Learnt", 5, false);
    walkedTree = Build("Walked", 6, true);
    // The first draw is where the tree gets learnt; the one inside ExpectAlike is then the first
    // that can use what was learnt.
    Draw();
    // Without this, two trees that draw nothing at all would count as alike.
    ASSERT_FALSE(renderer.last.empty());
    ExpectAlike();
    GetParam().change(*scene, learntTree);
    // No frame runs between the changes and the next draw, so the draw itself has to notice that
    // the learnt parts are out of date.
    GetParam().change(*scene, walkedTree);
    ExpectAlike();
    // And again the frame after, when a changed tree has been learnt anew.
    Frames(1);
    ExpectAlike();
}

// Gives the child no RectTransform; the callers add one where they need it.
engine::SceneObject* Child(engine::Scene& s, engine::SceneObject* parent, const char* name) {
    return s.CreateObject(name, &parent->transform());
}

INSTANTIATE_TEST_SUITE_P(Changes, LabelCanvasTest,
                         ::testing::Values(LabelCase{"TextChanged",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // Goes from two glyphs to four, so the learnt tree
                                                         // cannot just refill the quads it had.
                                                         t.text->text = "1234";
                                                     }},
                                           LabelCase{"TextFaded",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.text->color.a = 0.3f;
                                                     }},
                                           LabelCase{"GroupFaded",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.group->alpha = 0.5f;
                                                     }},
                                           LabelCase{"GroupSwitchedOff",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.group->alpha = 0.5f;
                                                         // The alpha is lowered first because a group at
                                                         // alpha 1 looks the same on or off; here a group
                                                         // that still counted would show as half-faded
                                                         // glyphs.
                                                         t.group->SetEnabled(false);
                                                     }},
                                           LabelCase{"GroupDestroyed",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.group->alpha = 0.5f;
                                                         // Lowered first for the same reason as when
                                                         // switching off, but here the learnt tree also holds
                                                         // on to a component that goes away.
                                                         engine::Component::Destroy(t.group);
                                                     }},
                                           LabelCase{"LabelMoved",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.rect->anchoredPosition = {400, 90};
                                                     }},
                                           LabelCase{"HolderMoved",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.holder->transform().SetPosition(
                                                             {-120.25f, 77.5f, 0});
                                                     }},
                                           LabelCase{"LabelHidden",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.label->SetActive(false);
                                                     }},
                                           LabelCase{"TextSwitchedOff",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.text->SetEnabled(false);
                                                     }},
                                           LabelCase{"TextDestroyed",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         engine::Component::Destroy(t.text);
                                                     }},
                                           LabelCase{"LabelRectangleDestroyed",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // The text stays on its object, but the rectangle it
                                                         // was laid out in is gone.
                                                         engine::Component::Destroy(t.rect);
                                                     }},
                                           LabelCase{"LabelObjectDestroyed",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         engine::SceneObject::Destroy(t.label);
                                                     }},
                                           LabelCase{
                                               "SecondLabelAdded",
                                               [](engine::Scene& s, LabelTree& t) {
                                                   // The canvas now has two labels, so a tree learnt as
                                                   // a single label no longer describes it.
                                                   engine::SceneObject* o =
                                                       Child(s, t.canvasObject, "Second");
                                                   o->AddComponent<RectTransform>()->sizeDelta = {
                                                       200, 50};
                                                   o->AddComponent<Text>()->text = "9";
                                               }},
                                           LabelCase{"ImageAddedToTheLabel",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // Two graphics now share one object and one
                                                         // rectangle.
                                                         t.label->AddComponent<Image>();
                                                     }},
                                           LabelCase{"ImageAddedToTheCanvas",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // The canvas object was a bare container until now
                                                         // and becomes something to draw itself.
                                                         t.canvasObject->AddComponent<Image>();
                                                     }},
                                           LabelCase{
                                               "GroupAddedToTheLabel",
                                               [](engine::Scene&, LabelTree& t) {
                                                   // A second group below the canvas's own: the alphas
                                                   // multiply, 1 x 0.25.
                                                   t.label->AddComponent<CanvasGroup>()->alpha =
                                                       0.25f;
                                               }},
                                           LabelCase{"ImageUnderTheLabel",
                                                     [](engine::Scene& s, LabelTree& t) {
                                                         // The label was a leaf of the tree; now it has a
                                                         // child to be visited after it.
                                                         engine::SceneObject* o =
                                                             Child(s, t.label, "Under");
                                                         o->AddComponent<RectTransform>();
                                                         o->AddComponent<Image>();
                                                     }},
                                           LabelCase{"CanvasOnTheLabel",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // The label now has a canvas of its own as well as
                                                         // the one above it.
                                                         t.label->AddComponent<Canvas>();
                                                     }},
                                           LabelCase{"LabelTakenOut",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // With no parent the label is a root object, outside
                                                         // both its old canvas and the holder.
                                                         t.label->transform().SetParent(nullptr);
                                                     }},
                                           LabelCase{"ScalerSwitchedOff",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.scaler->SetEnabled(false);
                                                     }},
                                           LabelCase{"ScreenResized",
                                                     [](engine::Scene&, LabelTree&) {
                                                         // 1280 / 1920 and 720 / 1080 are both 2/3, so the
                                                         // label's 240 units become 160 pixels. The screen is
                                                         // shared, so the run for the second tree sets the
                                                         // same size again.
                                                         engine::Screen::SetSize(1280, 720);
                                                     }},
                                           LabelCase{"HitByPointers",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         // Both switches go on together, so that the equal
                                                         // counts in ExpectAlike can be 1 and 1 and not just
                                                         // 0 and 0.
                                                         t.group->blocksRaycasts = true;
                                                         t.text->raycastTarget = true;
                                                     }},
                                           LabelCase{"PooledAndShownAgain",
                                                     [](engine::Scene&, LabelTree& t) {
                                                         t.holder->SetActive(false);
                                                         // Set while the whole tree is inactive and shown
                                                         // again before any draw, so the change must not be
                                                         // missed for having happened out of sight.
                                                         t.text->text = "5";
                                                         t.holder->SetActive(true);
                                                     }}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             return std::string(info.param.what);
                         });

// A label's parts going in any order, and a label moved from one canvas to another, leave no
// canvas reading what is gone.
TEST_F(LabelCanvasTest, PartsAndCanvasesGoInAnyOrder) {
    LabelTree a = Build("A", 5, false);
    LabelTree b = Build("B", 6, false);
    Draw();
    // Two glyphs of "37" from each of the two canvases.
    ASSERT_EQ(renderer.last.size(), 4u);

    engine::SceneObject::Destroy(b.label);
    Frames(1);
    Draw();
    // B's canvas is still there but empty; the two quads left are A's.
    EXPECT_EQ(renderer.last.size(), 2u);

    // A's label, still tied to A's switched-off canvas, goes to B's, which learns it anew.
    a.canvas->SetEnabled(false);
    // A is switched off and B has no label, so nothing may be drawn, least of all A's remembered
    // quads.
    Draw();
    EXPECT_TRUE(renderer.last.empty());
    a.label->transform().SetParent(&b.canvasObject->transform(), false);
    // Off and on again with no draw between, so the next draw meets the new child and the switched
    // canvas together.
    b.canvas->SetEnabled(false);
    b.canvas->SetEnabled(true);
    Draw();
    EXPECT_EQ(renderer.last.size(), 2u);

    // Takes A's canvas, scaler and group with it but not the label, which now hangs under B. From
    // here on just a.text and a.label may be used.
    engine::SceneObject::Destroy(a.holder);
    Frames(1);
    // The change has to reach B's canvas, not the destroyed one that first learnt this text: three
    // digits, three quads.
    a.text->text = "123";
    Draw();
    EXPECT_EQ(renderer.last.size(), 3u);

    // The reverse order: this time the label goes first, while the canvas that learnt it lives on
    // for another draw.
    engine::SceneObject::Destroy(a.label);
    Frames(1);
    Draw();
    EXPECT_TRUE(renderer.last.empty());
    // With the last canvas gone, a draw must cope with having none at all.
    engine::SceneObject::Destroy(b.holder);
    Frames(1);
    Draw();
    EXPECT_TRUE(renderer.last.empty());
}

}  // namespace
