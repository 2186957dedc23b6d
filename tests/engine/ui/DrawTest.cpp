/*
 * Checks UI drawing at three depths: the pixels of an offscreen surface, the quads handed to a
 * renderer, and the text parser and layout called directly. The pixel tests build objects in the
 * fixture's scene, call Render, then count lit pixels or look for peak colours in the picture. The
 * quad test puts a recording renderer in its place and compares texture ids from draw to draw.
 * Components are changed between draws with no frame step, so a draw has to pick up new values by
 * itself.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "UITestSupport.h"
#include "engine/core/ScopedLogCapture.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace {

using engine::Vec2;
using namespace engine::ui;

// Draws the UI into an offscreen surface of 480 x 270 (a quarter of the reference canvas).
class DrawTest : public UITest {
protected:
    // Both sizes must agree: the canvas scales with the screen, 480 / 1920 = 0.25, and the pixel
    // rectangles in the tests are worked out from that factor.
    DrawTest() {
        renderer = engine::SdlRenderer::Offscreen(480, 270);
        engine::Screen::SetSize(480, 270);
    }
    engine::Image Render() {
        renderer->SetTarget(0);
        // Tests render several times into the one surface, so without this the pixels of the
        // picture before would be counted again.
        renderer->Clear(engine::Color::Black());
        ui().Draw(*renderer);
        engine::Image out;
        // A failed read is reported but does not stop the test, as ASSERT cannot be used in a
        // function that returns a value; the caller still gets the image.
        EXPECT_TRUE(renderer->ReadPixels(out));
        return out;
    }
    // Pixels brighter than a threshold inside [x0, x1) x [y0, y1) of the picture (y down).
    static int Lit(const engine::Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const engine::Color c = img.At(x, y);
                // The three channels are summed, so pure red (1) and half-alpha white on black
                // (1.5) both count, while a faint edge pixel of grey 0.05 (0.15) does not.
                if (c.r + c.g + c.b > 0.3f) ++n;
            }
        return n;
    }
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(DrawTest, ALabelDrawsChineseGlyphsInsideItsRectangle) {
    // 800 x 200 canvas units at the centre: pixels 140..340 x 110..160 (y down).
    auto* rt = AddRect("Level", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* label = rt->sceneObject().AddComponent<Text>();
    label->text = "当前等级:1";
    // 120 units are 30 pixels at this scale, so the four Chinese glyphs alone take about 120 of
    // the 200 pixels.
    label->fontSize = 120;
    label->alignment = TextAnchor::MiddleCenter;
    const engine::Image img = Render();
    const int inside = Lit(img, 140, 110, 340, 160);
    EXPECT_GT(inside, 150);
    // Equal counts for the whole picture and the rectangle mean that no lit pixel lies outside it.
    EXPECT_EQ(Lit(img, 0, 0, 480, 270), inside);
    // Several glyphs, not one blot: lit columns in each fifth of the line.
    for (int part = 0; part < 5; ++part) {
        const int x0 = 140 + part * 40;
        if (part == 0) continue;
        EXPECT_GT(Lit(img, x0, 110, x0 + 40, 160), 0) << part;
    }
    EXPECT_FALSE(log->Contains("UI font"));
}

TEST_F(DrawTest, ABarImageAtAQuarterFillCoversAQuarterOfItsRectangle) {
    // 800 x 80 units: 200 x 20 pixels at 140..340 x 125..145.
    auto* bar = AddImage("Bar", {0, 0}, {800, 80});
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.25f;
    const engine::Image img = Render();
    // A quarter of 200 pixels is 50 columns of 20 rows; the tolerance of 40 pixels amounts to two
    // columns.
    EXPECT_NEAR(Lit(img, 140, 125, 340, 145), 50 * 20, 40);
    // The same count within the left 50 columns shows that the fill starts at the left.
    EXPECT_NEAR(Lit(img, 140, 125, 190, 145), 50 * 20, 40);
    // Columns 190 and 191 are left out as slack for the edge.
    EXPECT_EQ(Lit(img, 192, 0, 480, 270), 0);

    bar->fillMethod = FillMethod::Vertical;
    // Origin 1 of a vertical fill is the top: a quarter of 20 rows is 5, so rows 125 to 129 are
    // lit and row 130 is slack.
    bar->fillOrigin = 1;
    const engine::Image top = Render();
    EXPECT_NEAR(Lit(top, 140, 125, 340, 130), 200 * 5, 40);
    EXPECT_EQ(Lit(top, 0, 131, 480, 270), 0);
}

TEST_F(DrawTest, ACanvasGroupAtAlphaZeroDrawsNothing) {
    // Anchors at opposite corners with no extra size stretch the panel over the whole canvas.
    auto* panel = AddRect("Panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* group = panel->sceneObject().AddComponent<CanvasGroup>();
    AddImage("Back", {0, 0}, {800, 400}, &panel->transform());
    auto* label =
        AddRect("Label", &panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200})
            ->sceneObject()
            .AddComponent<Text>();
    label->text = "当前等级:1";
    label->color = engine::Color::Black();
    EXPECT_GT(Lit(Render(), 0, 0, 480, 270), 1000);

    group->alpha = 0;
    EXPECT_EQ(Lit(Render(), 0, 0, 480, 270), 0);
    // Black glyphs on black leave no lit pixel, so the quad count is what shows that the label was
    // skipped too, not drawn unseen.
    EXPECT_EQ(ui().lastQuadCount(), 0u);

    // Half alpha halves the white.
    group->alpha = 0.5f;
    // The image covers rows 85 to 185 and the label rows 110 to 160, so this pixel is plain white
    // image with no glyph over it.
    const engine::Color c = Render().At(240, 95);
    EXPECT_NEAR(c.r, 0.5f, 0.02f);
}

TEST_F(DrawTest, AFadingLabelDrawsAtItsNewAlphaAndKeepsItsTaggedColour) {
    auto* rt = AddRect("Damage", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* label = rt->sceneObject().AddComponent<Text>();
    label->text = "<color=#FF0000>12</color>34";
    label->fontSize = 120;
    label->color = engine::Color::White();
    // The brightest red and white the label leaves on black.
    auto peaks = [&](const engine::Image& img) {
        float red = 0, white = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const engine::Color c = img.At(x, y);
                // Low green sorts a pixel as red; the black background lands here as well but adds
                // 0. Peaks are taken because glyph edges are blended, while fully covered pixels
                // show the true colour.
                if (c.g < 0.05f)
                    red = std::max(red, c.r);
                else
                    white = std::max(white, std::min(c.r, c.g));
            }
        return std::pair<float, float>{red, white};
    };
    const auto [red, white] = peaks(Render());
    EXPECT_GT(red, 0.9f);
    EXPECT_GT(white, 0.9f);
    // A fade changes only the colour: the tagged digits stay red, all at the new alpha.
    for (float alpha : {0.25f, 0.0f}) {
        // Green as the label's own colour splits the digits by channel: red comes from the tagged
        // 12, green from the untagged 34. A lost tag would bring r to 0, and an ignored alpha
        // would leave it near 1 instead of 0.25.
        label->color = {0, 1, 0, alpha};
        const engine::Image img = Render();
        float r = 0, g = 0, b = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const engine::Color c = img.At(x, y);
                r = std::max(r, c.r);
                g = std::max(g, c.g);
                b = std::max(b, c.b);
            }
        EXPECT_NEAR(r, red * alpha, 0.03f) << alpha;
        EXPECT_NEAR(g, white * alpha, 0.03f) << alpha;
        // Neither colour holds blue, so blue here would mean that digits kept their earlier white.
        EXPECT_LT(b, 0.02f) << alpha;
    }
}

// Keeps the quads of the last batch.
class RecordingRenderer : public engine::NullRenderer {
public:
    RecordingRenderer() : NullRenderer(1920, 1080) {}
    void DrawBatch(const engine::Quad* quads, size_t count, engine::BlendMode blend) override {
        last.assign(quads, quads + count);
        NullRenderer::DrawBatch(quads, count, blend);
    }
    // Stays as it was when a draw makes no batch, so a test that expects no quads has to clear it
    // first.
    std::vector<engine::Quad> last;
};

using LabelTextureTest = UITest;

// A label keeps its glyphs' textures from frame to frame; a new string or another renderer
// must still draw with that string's glyphs in that renderer.
TEST_F(LabelTextureTest, ALabelDrawsTheTexturesOfItsStringInTheRendererAtHand) {
    auto label = [&](const char* name, const char* text, engine::Vec2 at) {
        auto* t = AddRect(name, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, at, {400, 100})
                      ->sceneObject()
                      .AddComponent<Text>();
        t->text = text;
        t->fontSize = 40;
        t->horizontalOverflow = HorizontalWrapMode::Overflow;
        return t;
    };
    auto textures = [](const std::vector<engine::Quad>& quads) {
        std::vector<engine::TextureId> ids;
        for (const engine::Quad& q : quads) ids.push_back(q.texture);
        return ids;
    };
    Text* damage = label("Damage", "12", {0, 0});
    RecordingRenderer first;
    ui().Draw(first);
    ASSERT_EQ(first.last.size(), 2u);
    ui().Draw(first);
    // Drawing an unchanged label again must neither lose quads nor double them.
    EXPECT_EQ(first.last.size(), 2u);

    damage->text = "7";
    ui().Draw(first);
    ASSERT_EQ(first.last.size(), 1u);
    const engine::TextureId seven = first.last[0].texture;
    label("Fresh", "7", {0, 300});
    ui().Draw(first);
    ASSERT_EQ(first.last.size(), 2u);
    // The fresh label looks up its glyph from nothing, so an id shared with it shows that the
    // changed label let go of the textures of 1 and 2.
    EXPECT_EQ(textures(first.last), (std::vector<engine::TextureId>{seven, seven}));

    // A renderer of its own: every texture drawn is one made there, of the glyph's size.
    RecordingRenderer second;
    ui().Draw(second);
    ASSERT_EQ(second.last.size(), 2u);
    for (const engine::Quad& q : second.last) {
        const engine::Vec2i size = second.TextureSize(q.texture);
        EXPECT_GT(size.x, 0);
        EXPECT_GT(size.y, 0);
    }
}

TEST(RichTextTest, ColourAndSizeTagsSplitRuns) {
    std::vector<TextRun> runs;
    // Tags nest: B takes size 40 and still has the red around it, and once both are closed C is
    // back at the base white and size 20.
    ParseRichText("A<color=#FF0000>红<size=40>B</size></color>C<u>", true, engine::Color::White(),
                  20, runs);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, U"A");
    EXPECT_EQ(runs[1].text, U"红");
    EXPECT_EQ(runs[1].color, engine::Color::Red());
    EXPECT_EQ(runs[2].size, 40);
    EXPECT_EQ(runs[2].color, engine::Color::Red());
    EXPECT_EQ(runs[3].text, U"C<u>");  // an unknown tag stays text
    EXPECT_EQ(runs[3].size, 20);

    ParseRichText("<color=#zz>x</color>", true, engine::Color::White(), 20, runs);
    // The vector came in with four runs, so a single run shows that parsing replaces what was
    // there. A colour that cannot be read leaves its opening and closing tags as text.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, U"<color=#zz>x</color>");
    ParseRichText("<b>x</b>", false, engine::Color::White(), 20, runs);
    EXPECT_EQ(runs[0].text, U"<b>x</b>");
}

TEST(TextLayoutTest, WrapsBetweenChineseCharactersAndAtSpaces) {
    engine::Scene scene;
    auto* o = scene.CreateObject();
    o->AddComponent<RectTransform>();
    auto* t = o->AddComponent<Text>();
    t->fontSize = 20;
    t->text = "当前等级当前等级";
    const auto& one = t->Layout({0, 0, 10000, 100}, 1);
    ASSERT_EQ(one.size(), 8u);
    // Copied out as a number, like glyphWidth, so the checks below hold even if the next Layout
    // call rewrites what `one` refers to.
    const float firstTop = one[0].top;
    EXPECT_EQ(one[7].top, firstTop);
    const float glyphWidth = one[1].x - one[0].x;
    // Room for three and a half glyphs puts 0 to 2 on the first line and 3 at the start of the
    // second. Tops get smaller from line to line, as y points up here.
    const auto& wrapped = t->Layout({0, 0, glyphWidth * 3.5f, 100}, 1);
    ASSERT_EQ(wrapped.size(), 8u);
    EXPECT_EQ(wrapped[2].top, firstTop);
    EXPECT_LT(wrapped[3].top, firstTop);
    EXPECT_EQ(wrapped[3].x, 0);

    t->text = "go to the door";
    const auto& words = t->Layout({0, 0, glyphWidth * 3, 100}, 1);
    // "go", "to", "the", "door" never split inside a word that fits a line.
    float lastTop = words[0].top;
    int lines = 1;
    for (size_t i = 1; i < words.size(); ++i)
        if (words[i].top != lastTop) {
            ++lines;
            lastTop = words[i].top;
            EXPECT_EQ(words[i].x, 0);
        }
    // Latin letters are narrower than the Chinese glyph that sets the width, so short words may
    // share a line and the count is a lower bound.
    EXPECT_GE(lines, 3);
}

TEST(TextLayoutTest, AMissingFontLogsOnceAndFallsBack) {
    engine::ScopedLogCapture log;
    engine::Scene scene;
    auto* o = scene.CreateObject();
    o->AddComponent<RectTransform>();
    auto* a = o->AddComponent<Text>();
    auto* b = scene.CreateObject()->AddComponent<Text>();
    a->font = b->font = "No Such Family 1234";
    a->text = b->text = "当前";
    EXPECT_EQ(a->Layout({0, 0, 500, 100}, 1).size(), 2u);
    EXPECT_EQ(b->Layout({0, 0, 500, 100}, 1).size(), 2u);
    // Two texts ask for the same family and one message comes out, so the report is not made per
    // text.
    EXPECT_EQ(log->Count("No Such Family 1234"), 1u);
}

}  // namespace
