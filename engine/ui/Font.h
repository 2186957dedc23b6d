#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Renderer.h"

namespace engine::ui {

// A typeface at any pixel size. Glyphs are rasterised on first use and kept, with their
// textures per renderer, for the life of the font.
class Font {
public:
    // A rasterised glyph: white pixels with coverage in alpha; the cell's top is on the ascent
    // line and its left at the pen position.
    struct Glyph {
        int advance = 0;
        engine::Image cell;
        TextureId texture = 0;
        uint64_t renderer = 0;
    };
    // Line metrics at a pixel size.
    struct Metrics {
        int height = 0;
        int ascent = 0;
    };

    virtual ~Font() = default;
    // The family the font was asked for and the file it came from ("" for the built-in one).
    const std::string& family() const { return family_; }
    const std::string& file() const { return file_; }

    Metrics MetricsAt(int pixelSize);
    // The glyph of a code point; a glyph the font lacks comes back as the font shows it.
    const Glyph& GlyphOf(char32_t codepoint, int pixelSize);
    // The glyph's texture in a renderer, uploaded on first use; 0 for an empty cell.
    TextureId TextureOf(Renderer& renderer, char32_t codepoint, int pixelSize);
    size_t cachedGlyphs() const { return glyphs_.size(); }

    // The default UI font: a font with Chinese glyphs found through fontconfig; when there is
    // none, one error is logged and a built-in font that draws boxes stands in.
    static std::shared_ptr<Font> Default();
    // A font of a family (fontconfig's best match); the default font, with one error logged per
    // family, when nothing matches or the file cannot be opened.
    static std::shared_ptr<Font> Named(const std::string& family);
    // The built-in stand-in: every glyph a hollow box of half the line height.
    static std::shared_ptr<Font> Boxes();

protected:
    Font(std::string family, std::string file)
        : family_(std::move(family)), file_(std::move(file)) {}
    virtual Metrics Measure(int pixelSize) = 0;
    virtual void Rasterize(char32_t codepoint, int pixelSize, Glyph& out) = 0;

private:
    // The glyph, rasterised when it is new.
    Glyph& Load(char32_t codepoint, int pixelSize);
    // The glyph's texture in the renderer, uploaded when it has none there.
    static TextureId Upload(Renderer& renderer, Glyph& g);

    std::string family_, file_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<int, Metrics> metrics_;
};

}  // namespace engine::ui
