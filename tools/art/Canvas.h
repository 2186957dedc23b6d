#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

// "#RRGGBB" or "#RRGGBBAA" at compile time, for palettes.
constexpr uint8_t HexDigit(char c) {
    return static_cast<uint8_t>(c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0');
}
constexpr Rgba Hex(const char* s) {
    const bool alpha = s[7] != '\0';
    return Rgba{static_cast<uint8_t>(HexDigit(s[1]) * 16 + HexDigit(s[2])),
                static_cast<uint8_t>(HexDigit(s[3]) * 16 + HexDigit(s[4])),
                static_cast<uint8_t>(HexDigit(s[5]) * 16 + HexDigit(s[6])),
                alpha ? static_cast<uint8_t>(HexDigit(s[7]) * 16 + HexDigit(s[8])) : uint8_t{255}};
}

// Colour arithmetic in 0..255 with rounding, so every result is the same on every machine.
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Scale(Rgba c, float f);
Rgba WithAlpha(Rgba c, int alpha);
// Source over destination.
Rgba Over(Rgba dst, Rgba src);
// Brightens toward a warm white (t > 0) or darkens toward a cool ink (t < 0).
Rgba Shade(Rgba c, float t);

// An RGBA picture with y down from the top-left, plus the few drawing operations the art needs.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {});

    int width() const { return w_; }
    int height() const { return h_; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Rgba At(int x, int y) const { return Inside(x, y) ? px_[Index(x, y)] : Rgba{}; }
    void Set(int x, int y, Rgba c) {
        if (Inside(x, y)) px_[Index(x, y)] = c;
    }
    // Blends c over the pixel.
    void Blend(int x, int y, Rgba c) {
        if (Inside(x, y)) px_[Index(x, y)] = Over(px_[Index(x, y)], c);
    }
    const std::vector<Rgba>& pixels() const { return px_; }

    void FillRect(int x, int y, int w, int h, Rgba c);
    void BlendRect(int x, int y, int w, int h, Rgba c);
    // Ellipse inside the box (x, y, w, h).
    void FillEllipse(int x, int y, int w, int h, Rgba c);
    void Line(int x0, int y0, int x1, int y1, Rgba c);
    // Copies `src` with its top-left at (x, y), blending.
    void Draw(const Canvas& src, int x, int y);
    // Copies `src` scaled up by a whole factor, blending.
    void DrawScaled(const Canvas& src, int x, int y, int factor);
    Canvas Crop(int x, int y, int w, int h) const;
    Canvas MirroredX() const;
    // The pixels of `src` replace those at (x, y), alpha included.
    void Paste(const Canvas& src, int x, int y);

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x);
    }
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
};

// PNG bytes (8-bit RGBA, no filter, zlib level 9): the same picture always gives the same bytes.
std::string EncodePng(const Canvas& c);
// Width and height from a PNG's header; false when it is no PNG.
bool PngSize(const std::string& bytes, int& width, int& height);
// Decodes a PNG that EncodePng wrote (8-bit RGBA, filter 0); false for anything else.
bool DecodePng(const std::string& bytes, Canvas& out);

}  // namespace art
