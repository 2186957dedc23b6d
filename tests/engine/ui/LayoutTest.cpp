/*
 * Checks where the UI puts rectangles: the canvas scale for a screen size, the corners that follow
 * from anchors, pivots and sizes, and the way back from screen points to local points. The scale
 * test asks a bare scaler directly, while the others add rectangles to the fixture's canvas, run
 * ui().Rebuild() and read the results. A change to the screen, a transform or a rectangle is
 * followed by a Rebuild before its effect is read. Expected numbers rest on a starting screen of
 * 1920 x 1080 at scale 1.
 */
#include <cmath>

#include "UITestSupport.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::ui::Rect;
using engine::ui::RectTransformUtility;

// World corners of a rectangle on an overlay canvas are screen pixels.
Rect ScreenRect(const engine::ui::RectTransform& rt) {
    Vec3 c[4];
    rt.GetWorldCorners(c);
    // Corner 0 is the lower left and corner 2 the one diagonally opposite, so their difference is
    // the size only while the rectangle is not rotated.
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

TEST(CanvasScalerTest, ScaleFactorsForPhoneAndOddAspects) {
    engine::Scene scene;
    auto* scaler = scene.CreateObject()->AddComponent<engine::ui::CanvasScaler>();
    struct Case {
        engine::ui::ScreenMatchMode mode;
        float match;
        Vec2 screen;
        float expected;
    };
    using M = engine::ui::ScreenMatchMode;
    // Expand takes the smaller of the width and height ratios to 1920 x 1080, Shrink the larger,
    // and the match value blends from width (0) to height (1). For 3840 x 540 the ratios are 2 and
    // 0.5, and halfway gives sqrt(2 * 0.5) = 1. An empty screen must give 1, not 0.
    const Case cases[] = {
        {M::Expand, 0, {1920, 1080}, 1},
        {M::Expand, 0, {2340, 1080}, 1},       // a 19.5:9 phone: height limits
        {M::Expand, 0, {1024, 768}, 1024.0f / 1920},  // 4:3: width limits
        {M::Expand, 0, {2560, 1080}, 1},       // 21:9
        {M::Shrink, 0, {1024, 768}, 768.0f / 1080},
        {M::MatchWidthOrHeight, 0, {960, 720}, 0.5f},
        {M::MatchWidthOrHeight, 1, {960, 720}, 720.0f / 1080},
        {M::MatchWidthOrHeight, 0.5f, {3840, 540}, 1},  // 2x wide, 0.5x high: geometric mean
        {M::Expand, 0, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        scaler->screenMatchMode = c.mode;
        scaler->matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler->ScaleFactorFor(c.screen), c.expected, 1e-5f) << c.screen.x << "x" << c.screen.y;
    }
    // In this mode the factor is the field itself, whatever the screen size.
    scaler->uiScaleMode = engine::ui::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    EXPECT_EQ(scaler->ScaleFactorFor({100, 100}), 2);
}

class LayoutTest : public UITest {};

TEST_F(LayoutTest, AnchoredRectanglesFollowTheScreenAtTwoSizes) {
    // A corner widget, a stretched bar and a centred panel with a child.
    auto* corner = AddRect("Corner", nullptr, {0, 0}, {0, 0}, {100, 50}, {200, 100}, {0, 0});
    // Stretched across the top: the width is 1920 - 40 = 1880, and the top edge, where the pivot
    // lies, is 20 below the screen's, so y runs from 1020 to 1060.
    auto* bar = AddRect("Bar", nullptr, {0, 1}, {1, 1}, {0, -20}, {-40, 40}, {0.5f, 1});
    auto* panel = AddRect("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    auto* child = AddRect("Child", &panel->transform(), {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1});

    ui().Rebuild();
    ExpectRect(ScreenRect(*corner), {100, 50, 200, 100});
    ExpectRect(ScreenRect(*bar), {20, 1020, 1880, 40});
    ExpectRect(ScreenRect(*panel), {660, 340, 600, 400});
    // The panel's top-right corner is (1260, 740); 10 units in and one child size back gives
    // (1150, 680).
    ExpectRect(ScreenRect(*child), {1150, 680, 100, 50});

    // A 4:3 tablet at half the width: the canvas scales by 0.5 and is 1920 x 1440 units.
    engine::Screen::SetSize(960, 720);
    ui().Rebuild();
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-6f);
    // The rectangle is relative to the canvas's central pivot, hence the negative half sizes.
    ExpectRect(canvasObject->GetComponent<engine::ui::RectTransform>()->rect(), {-960, -720, 1920, 1440});
    ExpectRect(ScreenRect(*corner), {50, 25, 100, 50});
    ExpectRect(ScreenRect(*bar), {10, 690, 940, 20});
    ExpectRect(ScreenRect(*panel), {330, 260, 300, 200});
    ExpectRect(ScreenRect(*child), {575, 430, 50, 25});
}

TEST_F(LayoutTest, CodeThatMovesATransformMovesTheRectangle) {
    auto* knob = AddRect("Knob", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    ui().Rebuild();
    // Written after a pass has placed the knob, so the next pass must carry the move into
    // anchoredPosition instead of overwriting it. With anchors and pivot at the centre, the two
    // positions are equal.
    knob->transform().SetLocalPosition({40, -30, 0});
    ui().Rebuild();
    EXPECT_EQ(knob->anchoredPosition, Vec2(40, -30));
    ExpectRect(ScreenRect(*knob), {960 + 40 - 25, 540 - 30 - 25, 50, 50});
    // The other direction: an edited anchoredPosition must win over the position left in the
    // transform.
    knob->anchoredPosition = {0, 0};
    ui().Rebuild();
    EXPECT_EQ(knob->transform().localPosition(), Vec3(0, 0, 0));
}

TEST_F(LayoutTest, SetSizeWithCurrentAnchorsKeepsTheAnchors) {
    auto* bar = AddRect("Bar", nullptr, {0, 0}, {0.5f, 0}, {0, 0}, {0, 10}, {0, 0});
    ui().Rebuild();
    bar->SetSizeWithCurrentAnchors({1000, 10});
    ui().Rebuild();
    EXPECT_NEAR(bar->rect().width, 1000, 1e-3f);
    // The anchors span half of 1920, which is 960, so sizeDelta supplies the remaining 40.
    EXPECT_NEAR(bar->sizeDelta.x, 40, 1e-3f);
}

TEST_F(LayoutTest, ScreenPointsBecomeLocalPointsAtTheCornersOfAnOverlayRectangle) {
    auto* rt = AddRect("Stick", nullptr, {0, 0}, {0, 0}, {300, 300}, {200, 100});
    engine::Screen::SetSize(960, 540);  // scale 0.5: the rectangle covers 100 x 50 pixels around (150, 150)
    ui().Rebuild();
    struct Case {
        Vec2 screen, local;
    };
    const Case cases[] = {
        {{100, 125}, {-100, -50}}, {{100, 175}, {-100, 50}}, {{200, 175}, {100, 50}},
        {{200, 125}, {100, -50}},  {{150, 150}, {0, 0}},
    };
    for (const Case& c : cases) {
        Vec2 local;
        // The null camera goes with the overlay canvas. Local points are measured from the pivot
        // in canvas units: x = 100 gives (100 - 150) / 0.5 = -100.
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, c.screen, nullptr, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
        // The corners themselves count as inside, including the right and top edges.
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*rt, c.screen, nullptr));
    }
    // One pixel left of the edge at x = 100.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*rt, {99, 150}, nullptr));
}

TEST_F(LayoutTest, ScreenPointsBecomeLocalPointsThroughACamera) {
    auto* camObject = scene->CreateObject("UICamera");
    // Off the origin, so that a conversion ignoring the camera's position would give wrong points.
    camObject->transform().SetPosition({12, -7, -10});
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 3;
    canvas->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = engine::Weak<engine::Camera>(camera);
    engine::Screen::SetSize(1280, 720);
    auto* rt = AddRect("Stick", nullptr, {0, 0}, {0, 0}, {300, 300}, {200, 100});
    ui().Rebuild();
    // Scale 2/3: the rectangle covers 400/3 x 200/3 pixels around (200, 200).
    const float hw = 200.0f / 3, hh = 100.0f / 3;
    struct Case {
        Vec2 screen, local;
    };
    const Case cases[] = {
        {{200 - hw, 200 - hh}, {-100, -50}},
        {{200 - hw, 200 + hh}, {-100, 50}},
        {{200 + hw, 200 + hh}, {100, 50}},
        {{200 + hw, 200 - hh}, {100, -50}},
    };
    for (const Case& c : cases) {
        Vec2 local;
        ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, c.screen, camera, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-2f);
        EXPECT_NEAR(local.y, c.local.y, 1e-2f);
    }
    // The canvas sits in front of the camera and fills its view.
    const Vec3 centre = canvasObject->transform().position();
    EXPECT_NEAR(centre.x, 12, 1e-4f);
    EXPECT_NEAR(centre.y, -7, 1e-4f);
    // The camera looks along negative z, so in front of it means a z below its own -10.
    EXPECT_LT(centre.z, -10);
}

}  // namespace
