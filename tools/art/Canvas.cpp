/*
 * Draws on an RGBA pixel grid in memory and converts it to and from PNG. Colour helpers work on
 * single pixels, and the shape and copy methods write through Set or Blend, or straight into the
 * pixel array where the bounds are already settled. EncodePng writes one narrow form of PNG, 8-bit
 * RGBA with unfiltered rows, and DecodePng accepts only that form, so a change to one needs the
 * same change in the other.
 */
#include "tools/art/Canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace art {
namespace {

// Rounds first, then clamps, so 254.6 gives 255 and -3.2 gives 0. Without the clamp the narrowing
// cast would wrap.
uint8_t Clamp8(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// PNG stores its integers with the high byte first, whatever the machine's own order.
void PutU32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

uint32_t GetU32(const std::string& s, size_t at) {
    // Each char goes through uint8_t first, because a signed char of 0x80 or more would extend its
    // sign over the higher bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

// The length counts the data alone, while the checksum covers the type and the data. That is why
// the two are joined in body before the crc32 call.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
}

// Eight bytes plus the literal's terminator, so users pass the length 8 explicitly.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

}  // namespace

Rgba Mix(Rgba a, Rgba b, float t) {
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
            Clamp8(a.b + (b.b - a.b) * t), Clamp8(a.a + (b.a - a.a) * t)};
}

Rgba Scale(Rgba c, float f) {
    return {Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f), c.a};
}

Rgba WithAlpha(Rgba c, int alpha) {
    c.a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    return c;
}

// Source-over blending with colours not premultiplied by alpha, hence the division by oa. The
// early returns also keep oa above zero, since two fully transparent pixels never reach the
// division.
Rgba Over(Rgba dst, Rgba src) {
    if (src.a == 255 || dst.a == 0) return src;
    if (src.a == 0) return dst;
    const float sa = src.a / 255.0f, da = dst.a / 255.0f;
    const float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t d) { return Clamp8((s * sa + d * da * (1 - sa)) / oa); };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), Clamp8(oa * 255)};
}

// Positive t moves towards the warm light colour and negative t towards the ink, by the size of t.
// Mix blends alpha as well, so the original alpha is put back afterwards.
Rgba Shade(Rgba c, float t) {
    static constexpr Rgba kWarm = Hex("#FFF4D8");
    static constexpr Rgba kInk = Hex("#120E1C");
    Rgba out = t >= 0 ? Mix(c, kWarm, t) : Mix(c, kInk, -t);
    out.a = c.a;
    return out;
}

Canvas::Canvas(int width, int height, Rgba fill)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Clips the rectangle to the canvas before the loops, because it writes to px_ directly.
void Canvas::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = std::max(0, y); j < std::min(h_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(w_, x + w); ++i) px_[Index(i, j)] = c;
}

void Canvas::BlendRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, c);
}

void Canvas::FillEllipse(int x, int y, int w, int h, Rgba c) {
    if (w <= 0 || h <= 0) return;
    const float rx = w / 2.0f, ry = h / 2.0f;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Measures from the pixel's centre, scaled so that the edge lies at 1. In a 4 by 4 box
            // the corner gives 0.5625 + 0.5625 = 1.125 and stays empty, while its neighbour gives
            // 0.0625 + 0.5625 = 0.625 and is filled.
            const float dx = (i + 0.5f - rx) / rx, dy = (j + 0.5f - ry) / ry;
            if (dx * dx + dy * dy <= 1.0f) Set(x + i, y + j, c);
        }
}

// Bresenham's line in integers, with both ends drawn. From (0, 0) to (2, 1) it sets (0, 0), (1, 1)
// and (2, 1).
void Canvas::Line(int x0, int y0, int x1, int y1, Rgba c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once per step, so both tests see the error from before either changes it; both may
        // pass, which gives a diagonal step.
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Canvas::Draw(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) Blend(x + i, y + j, src.px_[src.Index(i, j)]);
}

void Canvas::DrawScaled(const Canvas& src, int x, int y, int factor) {
    // Walks the target pixels and divides back to the source, so each source pixel becomes a block
    // of factor by factor.
    for (int j = 0; j < src.h_ * factor; ++j)
        for (int i = 0; i < src.w_ * factor; ++i)
            Blend(x + i, y + j, src.px_[src.Index(i / factor, j / factor)]);
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.Set(i, j, At(x + i, y + j));
    return out;
}

Canvas Canvas::MirroredX() const {
    Canvas out(w_, h_);
    // Column i goes to w_ - 1 - i: in a width of 4, column 0 lands in column 3.
    for (int j = 0; j < h_; ++j)
        for (int i = 0; i < w_; ++i) out.px_[Index(w_ - 1 - i, j)] = px_[Index(i, j)];
    return out;
}

// Copies through Set, where Draw goes through Blend.
void Canvas::Paste(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) Set(x + i, y + j, src.px_[src.Index(i, j)]);
}

std::string EncodePng(const Canvas& c) {
    std::string out(kSignature, 8);
    std::string header;
    PutU32(header, static_cast<uint32_t>(c.width()));
    PutU32(header, static_cast<uint32_t>(c.height()));
    // The explicit length is needed because the zero bytes would otherwise end the string early.
    header +=
        std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    std::string raw;
    raw.reserve(static_cast<size_t>(c.height()) * (static_cast<size_t>(c.width()) * 4 + 1));
    for (int y = 0; y < c.height(); ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored as they are.
        raw.push_back('\0');
        for (int x = 0; x < c.width(); ++x) {
            const Rgba p = c.At(x, y);
            // Fully transparent pixels carry no colour, so stray RGB never reaches the file.
            const Rgba q = p.a == 0 ? Rgba{} : p;
            raw.push_back(static_cast<char>(q.r));
            raw.push_back(static_cast<char>(q.g));
            raw.push_back(static_cast<char>(q.b));
            raw.push_back(static_cast<char>(q.a));
        }
    }
    // compressBound gives the worst case. compress2 then replaces size with the length really
    // used, and the buffer is cut down to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

bool PngSize(const std::string& bytes, int& width, int& height) {
    // The signature takes 8 bytes, then come the chunk's length and type, so "IHDR" sits at 12,
    // the width at 16 and the height at 20, ending at byte 24.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    width = static_cast<int>(GetU32(bytes, 16));
    height = static_cast<int>(GetU32(bytes, 20));
    return true;
}

bool DecodePng(const std::string& bytes, Canvas& out) {
    int w = 0, h = 0;
    // 33 bytes are the signature and the whole header chunk. Bytes 24 and 25 hold the bit depth
    // and the colour type, 6 being RGBA.
    if (!PngSize(bytes, w, h) || bytes.size() < 33 || bytes[24] != 8 || bytes[25] != 6)
        return false;
    std::string packed;
    // A chunk is its data plus 12 bytes of length, type and checksum. The pixel data may be split
    // over several IDAT chunks, which form one zlib stream and must be joined before unpacking.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t len = GetU32(bytes, at);
        if (at + 12 + len > bytes.size()) return false;
        if (bytes.compare(at + 4, 4, "IDAT") == 0) packed += bytes.substr(at + 8, len);
        at += 12 + len;
    }
    uLongf size = static_cast<uLongf>(h) * (static_cast<uLongf>(w) * 4 + 1);
    std::string raw(size, '\0');
    // The unpacked size must match the header's dimensions exactly; more or less data than that is
    // refused.
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK ||
        size != raw.size())
        return false;
    out = Canvas(w, h);
    for (int y = 0; y < h; ++y) {
        // A row is its filter byte plus four bytes per pixel. With a width of 2 that is 9 bytes,
        // so pixel (1, 1) starts at 9 + 1 + 4 = 14.
        const size_t row = static_cast<size_t>(y) * (static_cast<size_t>(w) * 4 + 1);
        if (raw[row] != 0) return false;
        for (int x = 0; x < w; ++x) {
            const size_t p = row + 1 + static_cast<size_t>(x) * 4;
            out.Set(x, y,
                    {static_cast<uint8_t>(raw[p]), static_cast<uint8_t>(raw[p + 1]),
                     static_cast<uint8_t>(raw[p + 2]), static_cast<uint8_t>(raw[p + 3])});
        }
    }
    return true;
}

}  // namespace art
