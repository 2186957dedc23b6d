#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine::ui {

ENGINE_REGISTER_COMPONENT(Text, "Text");

namespace {

// Decodes UTF-8; a broken sequence becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& s, size_t from, size_t to) {
    std::u32string out;
    size_t i = from;
    while (i < to) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < to;
        char32_t cp = ok ? (extra == 0 ? c : (c & (0x3F >> extra))) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColor(std::string v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = HexDigit(v[i + 1]), lo = i + 2 < v.size() ? HexDigit(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static const std::pair<const char*, Color> names[] = {
        {"red", {1, 0, 0, 1}},      {"green", {0, 0.5f, 0, 1}},  {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},    {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},     {"magenta", {1, 0, 1, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
    };
    for (const auto& [name, c] : names)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

bool IsCjk(char32_t c) { return c >= 0x2E80 && c <= 0x9FFF ? true : (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF); }

}  // namespace

void ParseRichText(const std::string& utf8, bool rich, Color color, int size, std::vector<TextRun>& out) {
    out.clear();
    std::vector<Color> colors{color};
    std::vector<int> sizes{size};
    size_t plainFrom = 0;
    auto flush = [&](size_t to) {
        if (to > plainFrom) {
            std::u32string t = DecodeUtf8(utf8, plainFrom, to);
            const bool tagged = colors.size() > 1;
            if (!out.empty() && out.back().color == colors.back() && out.back().size == sizes.back() &&
                out.back().tagged == tagged)
                out.back().text += t;
            else
                out.push_back({std::move(t), colors.back(), sizes.back(), tagged});
        }
    };
    for (size_t i = 0; rich && i < utf8.size(); ++i) {
        if (utf8[i] != '<') continue;
        const size_t close = utf8.find('>', i);
        if (close == std::string::npos) break;
        const std::string tag = utf8.substr(i + 1, close - i - 1);
        bool known = true;
        Color c;
        if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), c)) {
            flush(i);
            colors.push_back({c.r, c.g, c.b, c.a * color.a});
        } else if (tag.rfind("size=", 0) == 0 && tag.size() > 5) {
            char* end = nullptr;
            const long v = std::strtol(tag.c_str() + 5, &end, 10);
            known = end && *end == 0 && v > 0 && v < 1000;
            if (known) {
                flush(i);
                sizes.push_back(static_cast<int>(v));
            }
        } else if (tag == "/color" && colors.size() > 1) {
            flush(i);
            colors.pop_back();
        } else if (tag == "/size" && sizes.size() > 1) {
            flush(i);
            sizes.pop_back();
        } else if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
            flush(i);
        } else {
            known = false;
        }
        if (!known) continue;
        plainFrom = close + 1;
        i = close;
    }
    flush(utf8.size());
}

bool Text::LayoutHolds(const Rect& rect, float scale) const {
    const Key& k = key_;
    return laidOut_ && k.text == text && k.font == font && k.fontSize == fontSize && k.alignment == alignment &&
           k.h == horizontalOverflow && k.v == verticalOverflow && k.lineSpacing == lineSpacing && k.scale == scale &&
           k.rich == supportRichText && k.rect == rect;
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
    extent_ = {0, 0};

    // Runs in white: the label's own colour is applied when drawing.
    std::vector<TextRun> runs;
    ParseRichText(text, supportRichText, Color::White(), fontSize, runs);
    Font& f = *fontObject_;
    auto px = [&](int size) { return std::max(1, static_cast<int>(std::lround(size * pixelScale))); };

    // Glyphs with their advances in local units, then greedy line breaking.
    struct Item {
        char32_t cp;
        int pixelSize;
        Color color;
        bool tagged;
        float advance;
    };
    std::vector<Item> items;
    for (const TextRun& r : runs)
        for (char32_t cp : r.text) {
            const int p = px(r.size);
            const float adv = cp == U'\n' ? 0 : static_cast<float>(f.GlyphOf(cp, p).advance) / pixelScale;
            items.push_back({cp, p, r.color, r.tagged, adv});
        }
    struct Line {
        size_t from = 0, to = 0;
        float width = 0;
    };
    std::vector<Line> lines;
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rect.width > 0;
    Line cur;
    size_t breakAt = 0;  // where the next line would start after a break; 0 when none
    float widthAtBreak = 0;
    auto skipSpaces = [&](size_t i) {
        while (i < items.size() && items[i].cp == U' ') ++i;
        return i;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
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
        if (wrap && cur.width + it.advance > rect.width + 1e-3f && i > cur.from && it.cp != U' ') {
            const size_t next = breakAt > cur.from ? breakAt : i;
            cur.to = next;
            cur.width = breakAt > cur.from ? widthAtBreak : cur.width;
            lines.push_back(cur);
            const size_t start = skipSpaces(next);
            cur = {start, start, 0};
            breakAt = 0;
            for (size_t k = start; k < i; ++k) cur.width += items[k].advance;
            if (start > i) i = start - 1;
            else --i;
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

    // Line heights from the largest size on each line.
    std::vector<float> heights(lines.size()), ascents(lines.size());
    float total = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        int biggest = px(fontSize);
        for (size_t i = lines[l].from; i < lines[l].to; ++i) biggest = std::max(biggest, items[i].pixelSize);
        const Font::Metrics m = f.MetricsAt(biggest);
        heights[l] = static_cast<float>(m.height) / pixelScale;
        ascents[l] = static_cast<float>(m.ascent) / pixelScale;
        total += heights[l] * (l + 1 < lines.size() ? lineSpacing : 1.0f);
    }
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? rect.y + rect.height : row == 1 ? rect.y + rect.height / 2 + total / 2 : rect.y + total;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        if (verticalOverflow == VerticalWrapMode::Truncate && top - heights[l] < rect.y - 1e-3f) break;
        float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - line.width) / 2 : rect.x + rect.width - line.width;
        const float baseline = top - ascents[l];
        extent_.x = std::max(extent_.x, line.width);
        for (size_t i = line.from; i < line.to; ++i) {
            const Item& it = items[i];
            const Font::Glyph& g = f.GlyphOf(it.cp, it.pixelSize);
            if (!g.cell.empty()) {
                const float cellTop = baseline + static_cast<float>(f.MetricsAt(it.pixelSize).ascent) / pixelScale;
                glyphs_.push_back({it.cp, it.pixelSize, x, cellTop, static_cast<float>(g.cell.width) / pixelScale,
                                   static_cast<float>(g.cell.height) / pixelScale, it.color, it.tagged});
            }
            x += it.advance;
        }
        top -= heights[l] * lineSpacing;
        extent_.y += heights[l] * (l + 1 < lines.size() ? lineSpacing : 1.0f);
    }
    return glyphs_;
}

void Text::Populate(UIDrawContext& ctx) {
    const RectTransform* rt = rectTransform();
    Renderer* renderer = ctx.renderer();
    if (!rt || !renderer || text.empty()) return;
    const auto& glyphs = Layout(rt->rect(), ctx.PixelScale(*rt));
    for (const PlacedGlyph& g : glyphs) {
        const TextureId tex = fontObject_->TextureOf(*renderer, g.codepoint, g.pixelSize);
        if (!tex) continue;
        const Color own = GlyphColor(g);
        const Color c{own.r * tint.r, own.g * tint.g, own.b * tint.b, own.a * tint.a * ctx.groupAlpha};
        ctx.AddQuad(*rt, {g.x, g.top - g.height, g.width, g.height}, tex, {}, c);
    }
}

}  // namespace engine::ui
