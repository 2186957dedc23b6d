#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/NullRenderer.h"
#include "engine/ui/Font.h"

namespace {

using engine::ui::Font;

// A font that records what it is asked to rasterise; every glyph is a 1 x 1 cell but a space.
class RecordingFont : public Font {
public:
    RecordingFont() : Font("recording", "") {}
    std::u32string rasterised;

protected:
    Metrics Measure(int pixelSize) override { return {pixelSize, pixelSize}; }
    void Rasterize(char32_t codepoint, int pixelSize, Glyph& out) override {
        rasterised.push_back(codepoint);
        out.advance = pixelSize / 2 + static_cast<int>(codepoint % 7);
        if (codepoint == U' ') return;
        out.cell.width = out.cell.height = 1;
        out.cell.rgba.assign(4, static_cast<uint8_t>(codepoint & 0xff));
    }
};

const std::u32string kNumbers = U"0123456789+-.,:/%";

TEST(FontTest, TheFirstNumberGlyphAtASizeBringsInEveryNumberGlyphAtThatSizeOnly) {
    RecordingFont font;
    const Font::Glyph& seven = font.GlyphOf(U'7', 20);
    EXPECT_EQ(font.rasterised, kNumbers);
    EXPECT_EQ(seven.advance, 10 + static_cast<int>(U'7' % 7));
    EXPECT_EQ(seven.cell.rgba[0], static_cast<uint8_t>('7'));

    // The rest of the set is there at that size; a letter and another size are on demand.
    for (const char32_t c : kNumbers) font.GlyphOf(c, 20);
    EXPECT_EQ(font.rasterised.size(), kNumbers.size());
    font.GlyphOf(U'a', 20);
    EXPECT_EQ(font.rasterised.back(), U'a');
    EXPECT_EQ(font.rasterised.size(), kNumbers.size() + 1);
    font.GlyphOf(U'-', 30);
    EXPECT_EQ(font.rasterised.size(), 2 * kNumbers.size() + 1);
    EXPECT_EQ(font.cachedGlyphs(), 2 * kNumbers.size() + 1);

    // A glyph handed out earlier is still the same one after the map grew.
    EXPECT_EQ(&font.GlyphOf(U'7', 20), &seven);
}

TEST(FontTest, ANumberGlyphsTextureUploadsTheSetOnceAndALetterAlone) {
    RecordingFont font;
    engine::NullRenderer renderer;
    const engine::TextureId two = font.TextureOf(renderer, U'2', 16);
    ASSERT_NE(two, 0u);
    std::vector<engine::TextureId> set;
    for (const char32_t c : kNumbers) set.push_back(font.TextureOf(renderer, c, 16));
    EXPECT_EQ(set[2], two);
    for (size_t i = 0; i < set.size(); ++i)
        for (size_t j = i + 1; j < set.size(); ++j) EXPECT_NE(set[i], set[j]);
    // The set was uploaded with the first: asking again made no new texture.
    const engine::TextureId letter = font.TextureOf(renderer, U'x', 16);
    EXPECT_EQ(letter, static_cast<engine::TextureId>(kNumbers.size() + 1));
    EXPECT_EQ(font.TextureOf(renderer, U' ', 16), 0u);

    // Another renderer gets its own textures for the set, again from its first number.
    engine::NullRenderer other;
    EXPECT_EQ(font.TextureOf(other, U'%', 16), static_cast<engine::TextureId>(kNumbers.size()));
    EXPECT_EQ(font.TextureOf(other, U'0', 16), 1u);
}

}  // namespace
