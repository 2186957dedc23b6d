/*
 * Drives the UI manager through showing and closing forms, and checks the containers, visibility,
 * parent nodes, log lines and the shared pop-up mask that result. Form templates are written
 * first, then shown by name; the show mode in a template decides whether the form joins the
 * current set, goes on the stack or hides the others. Later closes depend on that state, so the
 * order of the calls in each test matters.
 */
#include <string>
#include <vector>

#include "UIFrameworkFixture.h"
#include "core/ObjectPool.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "ui/BaseUIForms.h"
#include "ui/UIMaskMgr.h"

namespace {

using Quorvel::UIFormsShowMode;

TEST_F(UIFrameworkTest, TheCanvasIsMadeUnderTheRegistryNodeWithItsLayers) {
    UIManager& m = Manager();
    ASSERT_TRUE(m._CanvasTransform);
    EXPECT_EQ(m._CanvasTransform->parent(), canvasNode);
    ASSERT_TRUE(m._CanTransformNormal && m._CanTransformFixed && m._CanTransformPopUp &&
                m._CanTransformUIScripts);
    // The manager moves its own object under the script node of the canvas it has just created.
    EXPECT_EQ(m.transform().parent(), m._CanTransformUIScripts);
    // Forms go under the node of their type.
    Form("A", "Normal", "Normal");
    Form("P", "PopUp", "ReverseChange");
    Form("F", "Fixed", "Normal");
    EXPECT_EQ(m.ShowUIForms("A", false, -1)->transform().parent(), m._CanTransformNormal);
    EXPECT_EQ(m.ShowUIForms("P", false, -1)->transform().parent(), m._CanTransformPopUp);
    EXPECT_EQ(m.ShowUIForms("F", false, -1)->transform().parent(), m._CanTransformFixed);
    // The same name succeeded a moment ago with false, so the null here comes from the second
    // argument alone.
    EXPECT_EQ(m.ShowUIForms("A", true, -1), nullptr);
    EXPECT_EQ(m.ShowUIForms("", false, -1), nullptr);
}

TEST_F(UIFrameworkTest, ANormalFormShownTwiceRunsInitAgainButIsShownOnce) {
    Form("A", "Normal", "Normal");
    BaseUIForms* a = Manager().ShowUIForms("A", false, -1);
    ASSERT_TRUE(a);
    const int first = a->ID();
    EXPECT_EQ(Manager().ShowUIForms("A", false, -1), a);
    // The form object is reused, but each show initialises it again and gives it a new ID. An ID
    // kept from an earlier show is therefore stale.
    EXPECT_NE(a->ID(), first);
    // The second show adds no second entry, which is why one close is enough to hide the form.
    EXPECT_EQ(Manager()._DicCurrentShowUIForms.size(), 1u);
    EXPECT_TRUE(Shown("A"));
    Manager().CloseOrReturnUIForms("A");
    EXPECT_FALSE(Shown("A"));
    // Closing again, or a form never loaded, does nothing.
    Manager().CloseOrReturnUIForms("A");
    Manager().CloseOrReturnUIForms("LeveLUPNode");
    Manager().CloseOrReturnUIForms("");
    EXPECT_TRUE(Manager()._DicCurrentShowUIForms.empty());
}

TEST_F(UIFrameworkTest, AStackedFormClosesByAnyNameAndUncoversTheOneBelow) {
    Form("S1", "Normal", "ReverseChange");
    Form("S2", "Normal", "ReverseChange");
    Form("A", "Normal", "Normal");
    Manager().ShowUIForms("A", false, -1);
    Manager().ShowUIForms("S1", false, -1);
    Manager().ShowUIForms("S2", false, -1);
    // The covered form stays visible.
    EXPECT_TRUE(Shown("S1"));
    EXPECT_TRUE(Shown("S2"));
    // For a stacked form the name does not pick which one closes: the top of the stack goes. The
    // stack holds S1 below S2, so closing "S1" hides S2, and closing "S2" afterwards hides S1.
    Manager().CloseOrReturnUIForms("S1");
    EXPECT_FALSE(Shown("S2"));
    EXPECT_TRUE(Shown("S1"));
    Manager().CloseOrReturnUIForms("S2");
    EXPECT_FALSE(Shown("S1"));
    EXPECT_TRUE(Manager()._StaCurrentUIForms.empty());
    // The normal form is not on the stack, so emptying the stack leaves it visible.
    EXPECT_TRUE(Shown("A"));
}

TEST_F(UIFrameworkTest, AStackedFormShownTwiceGoesAwayWithOneClose) {
    Form("Over", "PopUp", "ReverseChange", "Impenetrable");
    Form("LeveLUPNode", "PopUp", "ReverseChange", "Impenetrable");
    Manager().ShowUIForms("Over", false, -1);
    Manager().ShowUIForms("Over", false, -1);
    // Showing the form that is already on top does not push it a second time. A duplicate entry
    // would need a second close.
    EXPECT_EQ(Manager()._StaCurrentUIForms.size(), 1u);
    Manager().CloseOrReturnUIForms("Over");
    EXPECT_FALSE(Shown("Over"));
    // Shown again below another one, it moves to the top instead of being there twice.
    Manager().ShowUIForms("Over", false, -1);
    Manager().ShowUIForms("LeveLUPNode", false, -1);
    Manager().ShowUIForms("Over", false, -1);
    // The stack went from Over, to Over and LeveLUPNode, to LeveLUPNode and Over, so it holds two
    // entries rather than three and two closes empty it.
    ASSERT_EQ(Manager()._StaCurrentUIForms.size(), 2u);
    Manager().CloseOrReturnUIForms("Over");
    Manager().CloseOrReturnUIForms("LeveLUPNode");
    EXPECT_FALSE(Shown("Over"));
    EXPECT_FALSE(Shown("LeveLUPNode"));
}

TEST_F(UIFrameworkTest, AnExclusiveFormHidesTheOthersAndBringsThemBack) {
    Form("A", "Normal", "Normal");
    Form("S", "Normal", "ReverseChange");
    Form("B", "Normal", "HideOther");
    Manager().ShowUIForms("A", false, -1);
    Manager().ShowUIForms("S", false, -1);
    Manager().ShowUIForms("B", false, -1);
    // The exclusive form hides both kinds, those in the current set and those on the stack, and
    // closing it has to restore both.
    EXPECT_FALSE(Shown("A"));
    EXPECT_FALSE(Shown("S"));
    EXPECT_TRUE(Shown("B"));
    Manager().CloseOrReturnUIForms("B");
    EXPECT_TRUE(Shown("A"));
    EXPECT_TRUE(Shown("S"));
    EXPECT_FALSE(Shown("B"));
}

TEST_F(UIFrameworkTest, ClearingTheStackLeavesItsFormsAsTheyWere) {
    Form("S", "Normal", "ReverseChange");
    Form("C", "Normal", "Normal");
    // Form has already indexed the name, so only the template is replaced, now with the clearing
    // flag set. This must happen before C is first shown, because a loaded template could be
    // served from a cache.
    assets.Write("UI/C.object.json", R"({"name": "C", "components": [{"type": "RectTransform"},
        {"type": "BaseUIForms", "_CurrentUIType": {"IsClearReverseChange": true}}]})");
    Manager().ShowUIForms("S", false, -1);
    Manager().ShowUIForms("C", false, -1);
    // Clearing only empties the stack. It does not deactivate the forms in it, so S stays visible
    // although the stack no longer knows it.
    EXPECT_TRUE(Manager()._StaCurrentUIForms.empty());
    EXPECT_TRUE(Shown("S"));
}

TEST_F(UIFrameworkTest, BrokenFormsLogTheFrameworkLinesAndShowNothing) {
    // A template without a form component: its object stays, active, with the pool.
    assets.Write("UI/NoForm.object.json",
                 R"({"name": "NoForm", "components": [{"type": "RectTransform"}]})");
    // The extra entry is passed to Index without being added to the member, so a later Form call
    // would write an index without it.
    Index(index + "NoForm = UI/NoForm\n");
    ResourceManager::Reset();
    EXPECT_EQ(Manager().ShowUIForms("NoForm", false, -1), nullptr);
    const std::vector<engine::SceneObject*> made =
        Common::ObjectPool::Instance()->ObjectsOf("NoForm");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0]->activeSelf());
    // The clone failed before it was put under a layer node, so it keeps the parent it had when it
    // was created.
    EXPECT_EQ(made[0]->transform().parent(), battle);
    // A name with no template at all.
    EXPECT_EQ(Manager().ShowUIForms("Missing", false, -1), nullptr);
    // The log is read once, after both failures, so the checks below cover the lines of both.
    const std::string file = LogFile();
    EXPECT_NE(file.find("@Important !!! Develop|"), std::string::npos) << file;
    EXPECT_NE(file.find("Quorvel.UIManager/LoadUIForms()/ "
                        "baseUIForm==null！,请先确认克隆对象上是否加载了BaseUIForms的子类。参数 "
                        "strUIFormsName='NoForm' \r\n\n"),
              std::string::npos)
        << file;
    // A missing template writes two lines: one for the clone that could not be made, and a general
    // one for the load that failed as a result.
    EXPECT_NE(file.find("Quorvel.UIManager/LoadUIForms()/‘_CanvasTransform’ Or "
                        "‘goCloneUITemplate’==NULL!  , 方法参数 "
                        "strUIFormsName=Missing，请检查！"),
              std::string::npos);
    EXPECT_NE(file.find("Quorvel.UIManager/LoadUIForms()/ 出现不可预知错误，请检查！ 方法参数 "
                        "strUIFormsName=Missing "),
              std::string::npos);
    // Neither failure may leave an entry behind, or a later show would find a form that does not
    // exist.
    EXPECT_TRUE(Manager()._DicALLUIForms.empty());
}

TEST_F(UIFrameworkTest, TheContainerCountsGoToTheLog) {
    Form("A", "Normal", "Normal");
    Manager().ShowUIForms("A", false, -1);
    Manager().Test_DisplayArrayCount();
    const std::string file = LogFile();
    // One normal form is both loaded and currently shown, but never stacked, which gives the
    // counts 1, 1 and 0.
    EXPECT_NE(file.find("Quorvel.UIManager/Test_DisplayArrayCount()/_DicALLUIForms.count=1"),
              std::string::npos);
    EXPECT_NE(file.find("/_DicCurrentShowUIForms.count=1"), std::string::npos);
    EXPECT_NE(file.find("/_StaCurrentUIForms.count=0"), std::string::npos);
}

TEST_F(UIFrameworkTest, TheManagerServesTheFormsOfLowerLayers) {
    Form("A", "Normal", "Normal");
    // Lower layers reach the manager through the installed service, so Show and Close by name must
    // have the same effect as calling it directly.
    Forms::Install(&Manager());
    Forms::Show("A");
    EXPECT_TRUE(Shown("A"));
    Forms::Close("A");
    EXPECT_FALSE(Shown("A"));
    // A manager that goes away leaves no dangling service behind.
    engine::SceneObject::Destroy(&Manager().sceneObject());
    // Destruction is completed by running a frame, so the service is checked only afterwards.
    Frames(1);
    EXPECT_EQ(Forms::Installed(), nullptr);
}

// The mask follows the pop-ups: one panel for all, hidden by any hiding pop-up.
class MaskTest : public UIFrameworkTest {
protected:
    // One template for each mask style in normal mode, and two stacked ones, so that the tests can
    // compare how closing affects the mask in each mode.
    MaskTest() {
        Form("T", "PopUp", "Normal", "Translucence");
        Form("I", "PopUp", "Normal", "Impenetrable");
        Form("P", "PopUp", "Normal", "Penetrate");
        Form("L", "PopUp", "Normal", "Lucency");
        Form("SL", "PopUp", "ReverseChange", "Lucency");
        Form("SI", "PopUp", "ReverseChange", "Impenetrable");
    }
    // The mask belongs to a singleton and is the same object for all pop-ups, so its state is
    // whatever the latest show or close left.
    engine::SceneObject* Mask() { return Quorvel::UIMaskMgr::GetInstance()->_GoMaskPlane; }
    engine::Color Colour() { return Mask()->GetComponent<engine::ui::Image>()->color; }
};

TEST_F(MaskTest, EachStyleTintsTheMaskAndTheFormDrawsAboveIt) {
    struct Case {
        const char* form;
        float grey, alpha;
    };
    // The colours are 8-bit values scaled to the range 0 to 1: for T, 220 / 255 is about 0.86 grey
    // and 50 / 255 about 0.20 alpha.
    for (const Case& c : {Case{"L", 1.0f, 0.0f}, Case{"T", 220 / 255.0f, 50 / 255.0f},
                          Case{"I", 50 / 255.0f, 200 / 255.0f}}) {
        BaseUIForms* f = Manager().ShowUIForms(c.form, false, -1);
        // The panel is active even for L, whose alpha is 0: that style makes the mask invisible
        // but does not switch it off.
        ASSERT_TRUE(Mask()->activeSelf()) << c.form;
        EXPECT_FLOAT_EQ(Colour().r, c.grey) << c.form;
        EXPECT_FLOAT_EQ(Colour().a, c.alpha) << c.form;
        // Siblings draw in index order, so the form needs a higher index than the mask or it would
        // be covered by the tint.
        EXPECT_GT(f->transform().GetSiblingIndex(), Mask()->transform().GetSiblingIndex());
        Manager().CloseOrReturnUIForms(c.form);
        EXPECT_FALSE(Mask()->activeSelf()) << c.form;
    }
    EXPECT_EQ(Mask()->transform().parent(), Manager()._CanTransformPopUp);
    EXPECT_EQ(Quorvel::UIMaskMgr::GetInstance()->transform().parent(),
              Manager()._CanTransformUIScripts);
}

TEST_F(MaskTest, ClosingOneOfTwoPopUpsHidesTheMask) {
    Manager().ShowUIForms("T", false, -1);
    Manager().ShowUIForms("I", false, -1);
    Manager().CloseOrReturnUIForms("I");
    EXPECT_TRUE(Shown("T"));
    EXPECT_FALSE(Mask()->activeSelf());
}

TEST_F(MaskTest, AStackedPopUpUncoversTheOneBelowWithItsStyle) {
    Manager().ShowUIForms("SI", false, -1);
    Manager().ShowUIForms("SL", false, -1);
    EXPECT_FLOAT_EQ(Colour().a, 0);
    Manager().CloseOrReturnUIForms("SL");
    EXPECT_TRUE(Mask()->activeSelf());
    // With stacked pop-ups the form below is shown again on close, and this sets the mask anew.
    // The alpha goes from 0 for SL back to 200 / 255 for SI.
    EXPECT_FLOAT_EQ(Colour().a, 200 / 255.0f);
}

TEST_F(MaskTest, APenetratingPopUpHidesTheTint) {
    Manager().ShowUIForms("T", false, -1);
    Manager().ShowUIForms("P", false, -1);
    // Showing P turns the shared panel off, so T loses its tint as well while staying visible
    // itself.
    EXPECT_FALSE(Mask()->activeSelf());
    EXPECT_TRUE(Shown("T"));
}

}  // namespace
