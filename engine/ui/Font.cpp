#include "engine/ui/Font.h"

#include <algorithm>
#include <string_view>

namespace engine::ui {

Font::Metrics Font::MetricsAt(int pixelSize) {
    auto it = metrics_.find(pixelSize);
    if (it != metrics_.end()) return it->second;
    return metrics_[pixelSize] = Measure(pixelSize);
}

namespace {

uint64_t GlyphKey(char32_t codepoint, int pixelSize) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(pixelSize)) << 32) | codepoint;
}

// Counters, timers and damage numbers change their digits during play. The characters numbers
// are written with come in together the first time one of them is needed at a size, so a number
// that changes mid-play finds its glyphs (and their textures) ready instead of rasterising one.
constexpr std::u32string_view kNumberGlyphs = U"0123456789+-.,:/%";

bool IsNumberGlyph(char32_t codepoint) {
    return kNumberGlyphs.find(codepoint) != std::u32string_view::npos;
}

}  // namespace

Font::Glyph& Font::Load(char32_t codepoint, int pixelSize) {
    const auto [it, added] = glyphs_.try_emplace(GlyphKey(codepoint, pixelSize));
    if (added) Rasterize(codepoint, pixelSize, it->second);
    return it->second;
}

const Font::Glyph& Font::GlyphOf(char32_t codepoint, int pixelSize) {
    const auto it = glyphs_.find(GlyphKey(codepoint, pixelSize));
    if (it != glyphs_.end()) return it->second;
    if (IsNumberGlyph(codepoint))
        for (const char32_t c : kNumberGlyphs) Load(c, pixelSize);
    // Map nodes keep their place as the map grows, so the glyph stays where it was put.
    return Load(codepoint, pixelSize);
}

TextureId Font::Upload(Renderer& renderer, Glyph& g) {
    if (g.cell.empty()) return 0;
    if (g.renderer != renderer.serial() || g.texture == 0) {
        g.texture = renderer.CreateTexture(g.cell);
        g.renderer = renderer.serial();
    }
    return g.texture;
}

TextureId Font::TextureOf(Renderer& renderer, char32_t codepoint, int pixelSize) {
    auto& g = const_cast<Glyph&>(GlyphOf(codepoint, pixelSize));
    const bool missing = !g.cell.empty() && (g.renderer != renderer.serial() || g.texture == 0);
    if (missing && IsNumberGlyph(codepoint))
        for (const char32_t c : kNumberGlyphs) Upload(renderer, Load(c, pixelSize));
    return Upload(renderer, g);
}

namespace {

// Hollow boxes, so that text stays visible and laid out when no font can be found.
class BoxFont : public Font {
public:
    BoxFont() : Font("boxes", "") {}

protected:
    Metrics Measure(int pixelSize) override {
        return {std::max(1, pixelSize), std::max(1, pixelSize * 4 / 5)};
    }
    void Rasterize(char32_t codepoint, int pixelSize, Glyph& out) override {
        const Metrics m = Measure(pixelSize);
        out.advance = std::max(1, pixelSize / 2 + 1);
        if (codepoint == U' ' || codepoint == U'\t') return;
        const int w = std::max(1, pixelSize / 2 - 1), top = m.ascent - std::max(1, pixelSize / 2);
        out.cell.width = w;
        out.cell.height = m.height;
        out.cell.rgba.assign(static_cast<size_t>(w * m.height * 4), 0);
        for (int y = std::max(0, top); y < m.ascent; ++y)
            for (int x = 0; x < w; ++x) {
                if (y != top && y != m.ascent - 1 && x != 0 && x != w - 1) continue;
                uint8_t* p = &out.cell.rgba[static_cast<size_t>((y * w + x) * 4)];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
    }
};

}  // namespace

std::shared_ptr<Font> Font::Boxes() {
    static const std::shared_ptr<Font> boxes = std::make_shared<BoxFont>();
    return boxes;
}

}  // namespace engine::ui
