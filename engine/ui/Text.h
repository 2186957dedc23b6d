#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefetch.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine::ui {

ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
            LowerLeft, LowerCenter, LowerRight)
ENGINE_ENUM(HorizontalWrapMode, Wrap, Overflow)
ENGINE_ENUM(VerticalWrapMode, Truncate, Overflow)

// One laid-out glyph in the label's local space: `x` is the pen position, `top` the cell's
// top edge, both in canvas units. A glyph inside a colour tag keeps the tag's `color` (its
// alpha still multiplied by the label's); any other glyph is drawn in the label's colour.
struct PlacedGlyph {
    char32_t codepoint = 0;
    int pixelSize = 0;
    float x = 0, top = 0, width = 0, height = 0;
    Color color;
    bool tagged = false;
    // The glyph's texture in the renderer the label last drew into (0 before that).
    TextureId texture = 0;
};

// A text label (UTF-8, Chinese included). With `supportRichText`, <color=#RRGGBB(AA)> or
// <color=name> and <size=N> (with their closing tags) change colour and size of a span, and
// <b> and <i> are accepted and ignored; anything else in angle brackets is shown as written.
// Lines wrap at spaces and between Chinese characters when `horizontalOverflow` is Wrap; with
// a Truncate vertical mode, lines that do not fit the rectangle are left out. `font` names a
// family ("" for the default Chinese font).
class Text : public Graphic {
public:
    std::string text;
    std::string font;
    int fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1;
    bool supportRichText = true;

    // Makes room for a short label's glyphs up front, so a pooled label (a damage number) does
    // not allocate the first time it is shown.
    void OnCreate() override;
    void Populate(UIDrawContext& ctx) override;
    // Lays the text out in a rectangle at a pixel scale (pixels per local unit); the glyphs
    // are kept until the text, its settings or the scale change.
    // The label's colour is applied at drawing, so a fading label is not laid out again.
    const std::vector<PlacedGlyph>& Layout(const Rect& rect, float pixelScale);
    // The colour a laid-out glyph is drawn in, before tint and group alpha.
    Color GlyphColor(const PlacedGlyph& g) const;
    // Width and height the laid-out text takes, in local units (after Layout).
    Vec2 preferredSize() const { return extent_; }
    // Asks for the laid-out glyphs a coming draw reads (a pass over thousands of labels).
    void PrefetchGlyphs() const {
        if (!glyphs_.empty()) Prefetch(glyphs_.data(), glyphs_.data() + glyphs_.size());
    }

    static void Reflect(Fields<Text>& f);

private:
    struct Key {
        std::string text, font;
        int fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        HorizontalWrapMode h = HorizontalWrapMode::Wrap;
        VerticalWrapMode v = VerticalWrapMode::Overflow;
        float lineSpacing = 0, scale = 0;
        bool rich = false;
        Rect rect;
    };
    // Whether the last layout still holds; compares in place, with no copy per frame.
    bool LayoutHolds(const Rect& rect, float scale) const;
    void RememberLayout(const Rect& rect, float scale);
    // The layout's steps: measure the glyphs, break them into lines, place the lines.
    struct MeasuredGlyph;
    struct LineSpan;
    static void MeasureGlyphs(const std::vector<TextRun>& runs, Font& f, float pixelScale,
                              std::vector<MeasuredGlyph>& items);
    static void BreakLines(const std::vector<MeasuredGlyph>& items, bool wrap, float width,
                           std::vector<LineSpan>& lines);
    void PlaceLines(const std::vector<MeasuredGlyph>& items, const std::vector<LineSpan>& lines,
                    const Rect& rect, float pixelScale);
    std::shared_ptr<Font> fontObject_;
    std::string fontName_ = "\x01";
    Key key_;
    bool laidOut_ = false;
    std::vector<PlacedGlyph> glyphs_;
    // The glyphs' textures are those of the renderer of this serial, looked up once per
    // layout instead of per glyph and frame.
    uint64_t texturesOf_ = 0;
    bool texturesFound_ = false;
    Vec2 extent_{0, 0};
};

}  // namespace engine::ui
