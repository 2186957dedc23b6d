#include "engine/ui/Text.h"

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

ENGINE_REGISTER_COMPONENT(Text, "Text");

namespace {

bool IsCjk(char32_t c) {
    return c >= 0x2E80 && c <= 0x9FFF
               ? true
               : (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace

bool Text::LayoutHolds(const Rect& rect, float scale) const {
    const Key& k = key_;
    return laidOut_ && k.text == text && k.font == font && k.fontSize == fontSize &&
           k.alignment == alignment && k.h == horizontalOverflow && k.v == verticalOverflow &&
           k.lineSpacing == lineSpacing && k.scale == scale && k.rich == supportRichText &&
           k.rect == rect;
}

void Text::RememberLayout(const Rect& rect, float scale) {
    key_.text = text;
    key_.font = font;
    key_.fontSize = fontSize;
    key_.alignment = alignment;
    key_.h = horizontalOverflow;
    key_.v = verticalOverflow;
    key_.lineSpacing = lineSpacing;
    key_.scale = scale;
    key_.rich = supportRichText;
    key_.rect = rect;
    laidOut_ = true;
}

Color Text::GlyphColor(const PlacedGlyph& g) const {
    if (!g.tagged) return color;
    return {g.color.r, g.color.g, g.color.b, g.color.a * color.a};
}

// One glyph of the text with its advance in local units.
struct Text::MeasuredGlyph {
    char32_t cp;
    int pixelSize;
    Color color;
    bool tagged;
    float advance;
};

// A line as a range of measured glyphs, with its width in local units.
struct Text::LineSpan {
    size_t from = 0, to = 0;
    float width = 0;
};

// Measures every glyph of the runs at the pixel scale; a line break advances nothing.
void Text::MeasureGlyphs(const std::vector<TextRun>& runs, Font& f, float pixelScale,
                         std::vector<MeasuredGlyph>& items) {
    for (const TextRun& r : runs)
        for (char32_t cp : r.text) {
            const int p = std::max(1, static_cast<int>(std::lround(r.size * pixelScale)));
            const float adv =
                cp == U'\n' ? 0 : static_cast<float>(f.GlyphOf(cp, p).advance) / pixelScale;
            items.push_back({cp, p, r.color, r.tagged, adv});
        }
}

// Greedy line breaking: at line breaks always; when wrapping, before the glyph that would
// pass `width`, going back to the last space or Chinese character when there is one. Spaces
// at the start of a wrapped line are dropped.
void Text::BreakLines(const std::vector<MeasuredGlyph>& items, bool wrap, float width,
                      std::vector<LineSpan>& lines) {
    LineSpan cur;
    size_t breakAt = 0;  // where the next line would start after a break; 0 when none
    float widthAtBreak = 0;
    auto skipSpaces = [&](size_t i) {
        while (i < items.size() && items[i].cp == U' ') ++i;
        return i;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const MeasuredGlyph& it = items[i];
        if (it.cp == U'\n') {
            cur.to = i;
            lines.push_back(cur);
            cur = {i + 1, i + 1, 0};
            breakAt = 0;
            continue;
        }
        if (IsCjk(it.cp) && i > cur.from) {
            breakAt = i;
            widthAtBreak = cur.width;
        }
        if (wrap && cur.width + it.advance > width + 1e-3f && i > cur.from && it.cp != U' ') {
            const size_t next = breakAt > cur.from ? breakAt : i;
            cur.to = next;
            cur.width = breakAt > cur.from ? widthAtBreak : cur.width;
            lines.push_back(cur);
            const size_t start = skipSpaces(next);
            cur = {start, start, 0};
            breakAt = 0;
            for (size_t k = start; k < i; ++k) cur.width += items[k].advance;
            if (start > i)
                i = start - 1;
            else
                --i;
            continue;
        }
        cur.width += it.advance;
        if (it.cp == U' ') {
            breakAt = i + 1;
            widthAtBreak = cur.width - it.advance;
        } else if (IsCjk(it.cp)) {
            breakAt = i + 1;
            widthAtBreak = cur.width;
        }
    }
    cur.to = items.size();
    lines.push_back(cur);
}

// Places the lines in the rectangle by the alignment, line heights coming from the largest
// size on each line; fills glyphs_ and extent_.
void Text::PlaceLines(const std::vector<MeasuredGlyph>& items, const std::vector<LineSpan>& lines,
                      const Rect& rect, float pixelScale) {
    Font& f = *fontObject_;
    auto px = [&](int size) {
        return std::max(1, static_cast<int>(std::lround(size * pixelScale)));
    };
    // Kept between layouts (main thread), so placing a label allocates nothing once grown.
    static thread_local std::vector<float> heights, ascents;
    heights.assign(lines.size(), 0.0f);
    ascents.assign(lines.size(), 0.0f);
    float total = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        int biggest = px(fontSize);
        for (size_t i = lines[l].from; i < lines[l].to; ++i)
            biggest = std::max(biggest, items[i].pixelSize);
        const Font::Metrics m = f.MetricsAt(biggest);
        heights[l] = static_cast<float>(m.height) / pixelScale;
        ascents[l] = static_cast<float>(m.ascent) / pixelScale;
        total += heights[l] * (l + 1 < lines.size() ? lineSpacing : 1.0f);
    }
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float top = row == 0   ? rect.y + rect.height
                : row == 1 ? rect.y + rect.height / 2 + total / 2
                           : rect.y + total;
    for (size_t l = 0; l < lines.size(); ++l) {
        const LineSpan& line = lines[l];
        if (verticalOverflow == VerticalWrapMode::Truncate && top - heights[l] < rect.y - 1e-3f)
            break;
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - line.width) / 2
                                : rect.x + rect.width - line.width;
        const float baseline = top - ascents[l];
        extent_.x = std::max(extent_.x, line.width);
        for (size_t i = line.from; i < line.to; ++i) {
            const MeasuredGlyph& it = items[i];
            const Font::Glyph& g = f.GlyphOf(it.cp, it.pixelSize);
            if (!g.cell.empty()) {
                const float cellTop =
                    baseline + static_cast<float>(f.MetricsAt(it.pixelSize).ascent) / pixelScale;
                glyphs_.push_back(
                    {it.cp, it.pixelSize, x, cellTop, static_cast<float>(g.cell.width) / pixelScale,
                     static_cast<float>(g.cell.height) / pixelScale, it.color, it.tagged, 0});
            }
            x += it.advance;
        }
        top -= heights[l] * lineSpacing;
        extent_.y += heights[l] * (l + 1 < lines.size() ? lineSpacing : 1.0f);
    }
}

void Text::OnCreate() {
    constexpr size_t kShortLabel = 8;
    glyphs_.reserve(std::max(text.size(), kShortLabel));
}

const std::vector<PlacedGlyph>& Text::Layout(const Rect& rect, float pixelScale) {
    if (pixelScale <= 0) pixelScale = 1;
    if (fontName_ != font || !fontObject_) {
        fontObject_ = Font::Named(font);
        fontName_ = font;
        laidOut_ = false;
    }
    if (LayoutHolds(rect, pixelScale)) return glyphs_;
    RememberLayout(rect, pixelScale);
    glyphs_.clear();
    texturesFound_ = false;
    extent_ = {0, 0};

    // Runs in white: the label's own colour is applied when drawing. The steps' buffers are
    // kept between layouts, so laying a label out again allocates nothing once they have grown.
    static thread_local std::vector<TextRun> runs;
    static thread_local std::vector<MeasuredGlyph> items;
    static thread_local std::vector<LineSpan> lines;
    items.clear();
    lines.clear();
    ParseRichText(text, supportRichText, Color::White(), fontSize, runs);
    MeasureGlyphs(runs, *fontObject_, pixelScale, items);
    BreakLines(items, horizontalOverflow == HorizontalWrapMode::Wrap && rect.width > 0, rect.width,
               lines);
    PlaceLines(items, lines, rect, pixelScale);
    return glyphs_;
}

void Text::Populate(UIDrawContext& ctx) {
    const RectTransform* rt = DrawRect(ctx);
    Renderer* renderer = ctx.renderer();
    if (!rt || !renderer || text.empty()) return;
    Layout(rt->rect(), ctx.PixelScale(*rt));
    if (!texturesFound_ || texturesOf_ != renderer->serial()) {
        for (PlacedGlyph& g : glyphs_)
            g.texture = fontObject_->TextureOf(*renderer, g.codepoint, g.pixelSize);
        texturesOf_ = renderer->serial();
        texturesFound_ = true;
    }
    for (const PlacedGlyph& g : glyphs_) {
        if (!g.texture) {
            // A texture the renderer could not make is asked for again next frame.
            texturesFound_ = false;
            continue;
        }
        const Color own = GlyphColor(g);
        const Color c{own.r * tint.r, own.g * tint.g, own.b * tint.b,
                      own.a * tint.a * ctx.groupAlpha};
        ctx.AddQuad(*rt, {g.x, g.top - g.height, g.width, g.height}, g.texture, {}, c);
    }
}

void Text::Reflect(Fields<Text>& f) {
    f.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText);
}

}  // namespace engine::ui
