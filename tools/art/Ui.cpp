// The interface in the game's palette: dark slate panels with gold trim, buttons, bars, the
// joystick, icons for equipment and upgrades, and the screens' backdrops.
#include <algorithm>
#include <cmath>

#include "tools/art/ArtSet.h"
#include "tools/art/Noise.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265f;

// These colours are shared by frames, bars, the joystick and icons; shades used by one picture are
// written in place. constexpr makes the compiler work out each Hex value, so nothing is parsed at
// run time.
constexpr Rgba kInk = Hex("#0E0B14");
constexpr Rgba kPanel = Hex("#1C1A26");
constexpr Rgba kPanelEdge = Hex("#3A3448");
constexpr Rgba kGold = Hex("#C89A48");
constexpr Rgba kGoldLight = Hex("#F0CC78");
constexpr Rgba kGoldDark = Hex("#7A5A2C");

// A framed box: ink edge, gold trim with a lit top, inner bevel, a fill with a soft vertical
// gradient and studs in the corners.
Canvas Frame(int w, int h, Rgba fillTop, Rgba fillBottom, Rgba trim, Rgba trimLight, Rgba trimDark,
             bool studs) {
    // Each pixel's colour follows from its distance to the nearest edge, so the border is four
    // one-pixel rings at any size and only the fill from ring 4 inward stretches.
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // e counts rings from the outside: 0 on the border, 1 just inside. In a 64 x 20 box
            // the pixel (10, 18) gives min(10, 18, 53, 1) = 1, so it belongs to the trim.
            const int e = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            Rgba p;
            if (e == 0)
                p = kInk;
            else if (e == 1)
                p = y == 1 ? trimLight : (y == h - 2 || x == w - 2) ? trimDark : trim;
            else if (e == 2)
                p = kInk;
            else if (e == 3)
                p = y == 3 || x == 3 ? kPanelEdge : Mix(fillBottom, kInk, 0.2f);
            else
                p = Mix(fillTop, fillBottom, static_cast<float>(y) / h);
            c.Set(x, y, p);
        }
    // Round the outer corners.
    for (int k = 0; k < 4; ++k) {
        // k counts the corners in binary: its low bit picks left or right, its high bit top or
        // bottom. The stud loop below uses the same trick.
        const int x = k % 2 ? w - 1 : 0, y = k / 2 ? h - 1 : 0;
        c.Set(x, y, {});
    }
    if (studs && w >= 16 && h >= 16)
        for (int k = 0; k < 4; ++k) {
            // A stud is 2 x 2, so starting at w - 6 covers w - 6 and w - 5 and leaves four pixels
            // to the right edge, the same margin as on the left. Under 16 pixels the studs would
            // crowd each other and are left out.
            const int x = k % 2 ? w - 6 : 4, y = k / 2 ? h - 6 : 4;
            c.FillRect(x, y, 2, 2, trim);
            c.Set(x, y, trimLight);
        }
    return c;
}

// State 0 is the raised button and 2 the grey one; any other value gives the pressed one. That one
// moves each gold a step darker and starts its fill at the colour where the raised fill ends, so
// both read as the same material.
Canvas Button(int state) {
    const int w = 64, h = 20;
    if (state == 2)
        return Frame(w, h, Hex("#3A3A40"), Hex("#2A2A30"), Hex("#6A6A6A"), Hex("#8A8A8A"),
                     Hex("#4A4A4A"), false);
    Canvas c =
        state == 0
            ? Frame(w, h, Hex("#5A3E2A"), Hex("#3A2818"), kGold, kGoldLight, kGoldDark, false)
            : Frame(w, h, Hex("#3A2818"), Hex("#2A1C10"), kGoldDark, kGold, Hex("#5A4020"), false);
    if (state == 0) {
        // A highlight line under the top trim.
        for (int x = 4; x < w - 4; ++x) c.Set(x, 3, Hex("#7A5A40"));
    } else {
        // Pressed: the face sits one pixel lower, shadow on top.
        for (int x = 3; x < w - 3; ++x) c.Set(x, 3, kInk);
    }
    return c;
}

Canvas BarBack() {
    const int w = 64, h = 8;
    Canvas c(w, h, Hex("#120E18"));
    for (int x = 0; x < w; ++x) {
        c.Set(x, 0, kInk);
        c.Set(x, h - 1, Hex("#3A3448"));
    }
    // The side columns come after the top and bottom rows, so the lighter bottom lip ends one
    // pixel short of both corners.
    for (int y = 0; y < h; ++y) {
        c.Set(0, y, kInk);
        c.Set(w - 1, y, kInk);
    }
    // A darker line under the top edge makes the trough look sunken.
    for (int x = 1; x < w - 1; ++x) c.Set(x, 1, Hex("#08060C"));
    return c;
}

// Same size as the back with its border left clear, so the two share one rect.
Canvas BarFill(Rgba dark, Rgba base, Rgba light) {
    const int w = 64, h = 8;
    Canvas c(w, h);
    // The loops skip the outer pixel on all sides, which leaves a 62 x 6 strip inside the 64 x 8
    // canvas.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            // With h = 8 the rows are: 1 light, 2 half light, 3 and 4 base, 5 and 6 dark.
            Rgba p = y == 1 ? light : y == 2 ? Mix(light, base, 0.5f) : y >= h - 3 ? dark : base;
            // Only the two base rows pass this test. It lights x 5, 13, 21 on row 3 and x 4, 12,
            // 20 on row 4, so a short slanted tick repeats every 8 pixels.
            if ((x + y) % 8 == 0 && y > 2 && y < h - 3) p = Mix(p, light, 0.3f);
            c.Set(x, y, p);
        }
    return c;
}

// A round picture: `colour(x, y, d)` for each pixel within `radius` of the centre.
template <class F>
Canvas Round(int size, float radius, F&& colour) {
    Canvas c(size, size);
    const float centre = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance is taken from the pixel's middle, hence the 0.5. With an even size the
            // centre lies between two pixels and the disc is symmetric. At size 64 and radius 31.5
            // the nearest pixel of column 0 is hypot(31.5, 0.5) = 31.504 away, so the outermost
            // rows and columns stay clear.
            const float d = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            if (d <= radius) c.Set(x, y, colour(x, y, d));
        }
    return c;
}

Canvas JoystickBase() {
    Canvas c = Round(64, 31.5f, [](int, int y, float d) {
        // The tests run from the rim inward and the first match wins, so each limit is the inner
        // edge of its band: ink down to 29.5, gold to 27.5, thin ink to 26.5. The lower alpha of
        // the face lets the scene show through.
        if (d > 29.5f) return WithAlpha(kInk, 220);
        if (d > 27.5f) return WithAlpha(y < 32 ? kGoldLight : kGold, 200);
        if (d > 26.5f) return WithAlpha(kInk, 180);
        if (std::fabs(d - 16) < 0.6f) return WithAlpha(Hex("#6A5A7A"), 90);
        return WithAlpha(Hex("#14101C"), 120);
    });
    // Direction notches.
    const int notch[][2] = {{32, 5}, {32, 58}, {5, 32}, {58, 32}};
    // Subtracting 1 puts the 2 x 2 mark on both middle columns or rows, 31 and 32, of the 64-pixel
    // base.
    for (auto& n : notch) c.FillRect(n[0] - 1, n[1] - 1, 2, 2, WithAlpha(kGoldLight, 220));
    return c;
}

Canvas JoystickKnob() {
    Canvas c = Round(32, 15.5f, [](int x, int y, float d) {
        if (d > 13.5f) return kInk;
        if (d > 12.5f) return kGoldDark;
        // The light sits at (12, 11), up and left of the centre at 16, which makes the knob look
        // domed. The far lower right is up to about 18.9 away, or 1.18 after dividing by 16, so
        // the clamp is needed to keep Mix within its two colours.
        const float l = std::hypot(x + 0.5f - 12, y + 0.5f - 11) / 16;
        return Mix(Hex("#FFE8A8"), Hex("#B07A30"), std::clamp(l, 0.0f, 1.0f));
    });
    c.FillRect(10, 9, 3, 2, Hex("#FFF8E0"));
    return c;
}

Canvas Arrow() {
    const int S = 32;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // fy is the distance from the middle line, so one test shapes both halves. The arrow
            // points to the right, with its tip at x 29.
            const float fx = x + 0.5f, fy = std::fabs(y + 0.5f - 16);
            // The head narrows by 0.75 a pixel on each side: 11.25 high at x 14, nothing at x 29.
            // The tail runs on to x 15, one column into the head, so no gap can open between them.
            const bool head = fx >= 14 && fx <= 29 && fy <= (29 - fx) * 0.75f;
            const bool tail = fx >= 4 && fx < 15 && fy <= 3;
            if (head || tail) c.Set(x, y, fy < 1.5f ? kGoldLight : kGold);
        }
    // The outline is read from c and written to a copy. Writing into c would make each new ink
    // pixel count as part of the arrow, and the ink would spread across the canvas as the scan
    // moves on.
    Canvas out = c;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            if (c.At(x, y).a == 0 &&
                (c.At(x - 1, y).a || c.At(x + 1, y).a || c.At(x, y - 1).a || c.At(x, y + 1).a))
                out.Set(x, y, kInk);
    return out;
}

Canvas MiniFrame() {
    Canvas c = Frame(64, 48, kPanel, kPanel, kGold, kGoldLight, kGoldDark, true);
    // Clearing from 4 keeps the four border rings of Frame and opens the middle, so whatever is
    // drawn behind shows through.
    for (int y = 4; y < 44; ++y)
        for (int x = 4; x < 60; ++x) c.Set(x, y, {});
    // The ink columns go in after the clearing, which would otherwise erase them. The opening left
    // between them is 54 x 40, from x 5 to 58.
    for (int y = 4; y < 44; ++y) {
        c.Set(4, y, kInk);
        c.Set(59, y, kInk);
    }
    return c;
}

// Icons: 32 x 32 symbols outlined in ink on a transparent cell.
class Icon {
public:
    // Shapes go straight onto c_ in call order, and a later one replaces what it covers, so wide
    // dark shapes must come before the narrow bright ones on top. Done comes last, as it outlines
    // what has been drawn by then.
    Icon() : c_(32, 32) {}
    // Gives the icons direct access for rectangles and single pixels, which Done then outlines
    // like the other shapes.
    Canvas& c() { return c_; }
    // A pixel is painted when its middle lies within r. Disc(16, 16, 3) is six pixels wide and
    // loses its corners, as hypot(2.5, 2.5) = 3.54 is over 3.
    void Disc(float cx, float cy, float r, Rgba p) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r) c_.Set(x, y, p);
    }
    // The band is centred on r: radius 13 and width 2 cover distances 12 to 14.
    void Ring(float cx, float cy, float r, float w, Rgba p) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r) <= w / 2)
                    c_.Set(x, y, p);
    }
    // Stamps a round brush at 65 points along the line, which also rounds the ends. A 20-pixel
    // stroke moves about 0.3 pixels between stamps, so no gaps show.
    void Thick(float x0, float y0, float x1, float y1, float w, Rgba p) {
        const int steps = 64;
        for (int s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / steps;
            const float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
            for (int j = static_cast<int>(y - w / 2); j <= static_cast<int>(y + w / 2); ++j)
                for (int i = static_cast<int>(x - w / 2); i <= static_cast<int>(x + w / 2); ++i)
                    if (std::hypot(i + 0.5f - x, j + 0.5f - y) <= w / 2 + 0.2f) c_.Set(i, j, p);
        }
    }
    // Fills only pixels that are still fully clear, so it never tints a shape, and where two glows
    // meet the first one stays. The alpha falls with the square of the distance left: 150 at the
    // centre is 37 halfway out. Keep the peak under 200, or Done takes the core of the glow for a
    // solid shape.
    void Glow(float cx, float cy, float r, Rgba p) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                if (d < r && c_.At(x, y).a == 0)
                    c_.Set(x, y, WithAlpha(p, static_cast<int>(p.a * (1 - d / r) * (1 - d / r))));
            }
    }
    // Alpha 200 divides solid shapes from glows. A pixel below it turns to ink when a solid one
    // lies directly beside, above or below it, even if that covers some glow; diagonals don't
    // count. The scan reads c_ and writes a copy, so the outline stays one pixel thick. Border
    // pixels ask At for neighbours outside the cell, so At must accept such coordinates.
    Canvas Done() {
        Canvas out = c_;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (c_.At(x, y).a >= 200) continue;
                const bool touch = c_.At(x - 1, y).a >= 200 || c_.At(x + 1, y).a >= 200 ||
                                   c_.At(x, y - 1).a >= 200 || c_.At(x, y + 1).a >= 200;
                if (touch) out.Set(x, y, kInk);
            }
        return out;
    }

private:
    Canvas c_;
};

Canvas LanternIcon() {
    Icon i;
    i.Glow(16, 18, 15, WithAlpha(Hex("#FFC864"), 150));
    i.Thick(12, 6, 20, 6, 2, Hex("#8A90A0"));
    i.Ring(16, 5, 3, 1.5f, Hex("#8A90A0"));
    i.c().FillRect(10, 8, 12, 3, Hex("#5A3E2A"));
    // The bright panes go down first, a paler core inside them, and then the posts, the middle bar
    // and the foot cover their edges.
    i.c().FillRect(11, 11, 10, 12, Hex("#FFE08A"));
    i.c().FillRect(13, 13, 6, 8, Hex("#FFF8D8"));
    i.c().FillRect(10, 11, 1, 12, Hex("#5A3E2A"));
    i.c().FillRect(21, 11, 1, 12, Hex("#5A3E2A"));
    i.c().FillRect(15, 11, 2, 12, Hex("#C89A48"));
    i.c().FillRect(9, 23, 14, 3, Hex("#5A3E2A"));
    return i.Done();
}

Canvas FireflyIcon() {
    Icon i;
    i.Glow(16, 18, 14, WithAlpha(Hex("#B4FF78"), 160));
    i.Disc(16, 19, 5, Hex("#D8FF8A"));
    i.Disc(15, 18, 2.5f, Hex("#FFFFFF"));
    i.Disc(16, 11, 3, Hex("#3A3020"));
    i.Thick(13, 12, 6, 7, 3, Hex("#D8ECFF"));
    i.Thick(19, 12, 26, 7, 3, Hex("#D8ECFF"));
    for (int k = 0; k < 3; ++k) {
        // Three sparks a third of a turn apart. The 0.5 radian start puts two low at the sides,
        // near (26, 22) and (6, 23), and one above, near (16, 6).
        const float a = k * 2 * kPi / 3 + 0.5f;
        i.Disc(16 + std::cos(a) * 12, 17 + std::sin(a) * 11, 1.5f, Hex("#B4FF78"));
    }
    return i.Done();
}

Canvas CampfireIcon() {
    Icon i;
    i.Glow(16, 16, 15, WithAlpha(Hex("#FF8A3C"), 140));
    i.Thick(7, 26, 25, 21, 3, Hex("#7A4A28"));
    i.Thick(7, 21, 25, 26, 3, Hex("#5A3820"));
    // The flame is built from the outside in: orange, then yellow, then a pale core, each smaller
    // than the last. In another order the wide orange would hide the rest.
    i.Disc(16, 17, 6, Hex("#FF7A2A"));
    i.Thick(16, 20, 16, 5, 6, Hex("#FF7A2A"));
    i.Disc(16, 18, 4, Hex("#FFC24A"));
    i.Thick(16, 19, 16, 10, 3, Hex("#FFC24A"));
    i.Disc(16, 19, 2, Hex("#FFF4C0"));
    return i.Done();
}

Canvas BoltIcon() {
    Icon i;
    i.Glow(18, 16, 14, WithAlpha(Hex("#3CC8FF"), 150));
    i.Thick(8, 22, 24, 10, 5, Hex("#7FE8FF"));
    // A thin white stroke inside the wide blue one makes the hot core; the two short strokes after
    // it trail behind.
    i.Thick(10, 20.5f, 25, 9.5f, 2, Hex("#FFFFFF"));
    i.Thick(3, 20, 8, 16, 1.5f, Hex("#7FE8FF"));
    i.Thick(5, 26, 11, 22, 1.5f, Hex("#7FE8FF"));
    return i.Done();
}

Canvas FlashlightIcon() {
    Icon i;
    for (int y = 0; y < 32; ++y)
        for (int x = 14; x < 32; ++x) {
            const float dy = std::fabs(y + 0.5f - 13), dx = x - 14.0f;
            // The beam opens from a half height of 2 at x 14 to about 12 at the right edge, while
            // its alpha drops from 170 to 34. Being under 200 throughout, it gets no ink rim from
            // Done.
            if (dy < 2 + dx * 0.6f)
                i.c().Set(x, y, WithAlpha(Hex("#E6F0FF"), static_cast<int>(170 - dx * 8)));
        }
    // The body and lens are drawn after the beam and so cover its narrow end.
    i.Thick(4, 22, 12, 15, 6, Hex("#5A6070"));
    i.Thick(5, 22, 11, 16.5f, 2, Hex("#8A90A0"));
    i.Thick(12, 15, 15, 12, 8, Hex("#C8CCD8"));
    i.Disc(15, 12.5f, 3, Hex("#FFFFFF"));
    return i.Done();
}

Canvas DamageIcon() {
    Icon i;
    i.Glow(16, 16, 15, WithAlpha(Hex("#FF5A4A"), 140));
    i.Thick(8, 24, 24, 8, 4, Hex("#E8ECF4"));
    i.Thick(9, 23, 23, 9, 1.5f, Hex("#FFFFFF"));
    // The gold guard runs at right angles to the blade and over it; the brown grip carries on the
    // blade's line beyond it.
    i.Thick(7, 19, 13, 25, 3, kGold);
    i.Thick(5, 27, 8, 24, 3, Hex("#6A4A34"));
    return i.Done();
}

Canvas RadiusIcon() {
    Icon i;
    i.Ring(16, 16, 13, 2, Hex("#FFC864"));
    i.Ring(16, 16, 8, 2, WithAlpha(Hex("#FFC864"), 255));
    i.Disc(16, 16, 3, Hex("#FFF4D8"));
    for (int k = 0; k < 4; ++k) {
        // Starting at an eighth of a turn puts the dots on the diagonals. Their distance of 10.5
        // is midway between the rings at 8 and 13.
        const float a = k * kPi / 2 + kPi / 4;
        const float x = 16 + std::cos(a) * 10.5f, y = 16 + std::sin(a) * 10.5f;
        i.Disc(x, y, 1.8f, Hex("#FFF4D8"));
    }
    return i.Done();
}

Canvas CountIcon() {
    Icon i;
    const float pos[][2] = {{10, 21}, {22, 21}, {16, 11}};
    for (auto& p : pos) {
        // Neighbouring spots are about 12 apart, so their glows of radius 8 overlap. As Glow skips
        // painted pixels, a later spot's light leaves the earlier spots alone.
        i.Glow(p[0], p[1], 8, WithAlpha(Hex("#B4FF78"), 120));
        i.Disc(p[0], p[1], 4.5f, Hex("#D8FF8A"));
        i.Disc(p[0] - 1, p[1] - 1, 1.8f, Hex("#FFFFFF"));
    }
    return i.Done();
}

Canvas DurationIcon() {
    Icon i;
    i.c().FillRect(8, 4, 16, 3, kGold);
    i.c().FillRect(8, 25, 16, 3, kGold);
    for (int y = 7; y < 25; ++y) {
        // t is 0 at the waist, row 16, and 1 at the top row 7, so half runs from 1 at the waist to
        // 7 at the top.
        const float t = std::fabs(y - 16.0f) / 9;
        const int half = static_cast<int>(1 + t * 6);
        i.c().FillRect(16 - half, y, half * 2, 1, Hex("#C8D8E8"));
        // Sand fills rows 8 to 11 above and the wider rows near the bottom. It is one pixel
        // narrower on each side so the glass shows around it; the half > 2 test keeps it out of
        // the narrow waist.
        if ((y > 17 && y < 25 && half > 2) || (y < 12 && y > 7))
            i.c().FillRect(16 - half + 1, y, half * 2 - 2, 1, Hex("#FFD870"));
    }
    // The falling stream, rows 12 to 19, joins the two heaps.
    i.c().FillRect(15, 12, 2, 8, Hex("#FFD870"));
    return i.Done();
}

Canvas CooldownIcon() {
    Icon i;
    i.Disc(16, 16, 12, Hex("#E6EEF8"));
    // The ring covers distances 11 to 13, which hides the edge of the disc at 12.
    i.Ring(16, 16, 12, 2, Hex("#7FE8FF"));
    i.Thick(16, 16, 16, 8, 2, Hex("#2A2438"));
    i.Thick(16, 16, 21, 19, 2, Hex("#2A2438"));
    // An arrow head on the ring: faster.
    i.Thick(25, 5, 29, 9, 2.5f, Hex("#7FE8FF"));
    i.Thick(29, 9, 24, 11, 2.5f, Hex("#7FE8FF"));
    return i.Done();
}

Canvas EquipIcon() {
    Icon i;
    i.Glow(16, 16, 15, WithAlpha(Hex("#FFD870"), 140));
    i.c().FillRect(6, 9, 20, 17, Hex("#6A4A30"));
    i.c().FillRect(6, 9, 20, 3, Hex("#8A6440"));
    i.c().FillRect(14, 9, 4, 17, kGold);
    // Two strokes of equal length cross at (16, 18) and form a plus over the gold band.
    i.Thick(16, 13, 16, 23, 3, Hex("#FFF4D8"));
    i.Thick(11, 18, 21, 18, 3, Hex("#FFF4D8"));
    return i.Done();
}

Canvas InteractIcon() {
    Icon i;
    i.c().FillRect(7, 5, 18, 23, Hex("#5C6274"));
    i.c().FillRect(10, 8, 12, 20, Hex("#2A2030"));
    // The four lines brighten downward, from a mix of 0.25 at row 12 to 0.85 at row 24.
    for (int k = 0; k < 4; ++k)
        i.c().FillRect(10, 12 + k * 4, 12, 1,
                       Mix(Hex("#2A2030"), Hex("#F2C060"), 0.25f + k * 0.2f));
    // The arrow points down, its three strokes meeting at (16, 12). It comes last because it
    // overlaps the frame's top.
    i.Thick(16, 2, 16, 12, 3, Hex("#FFD870"));
    i.Thick(12, 8, 16, 12, 3, Hex("#FFD870"));
    i.Thick(20, 8, 16, 12, 3, Hex("#FFD870"));
    return i.Done();
}

// Backdrops: a dark gradient with brick texture, a vignette and a theme in the middle.
Canvas Backdrop(Rgba top, Rgba bottom, uint32_t seed) {
    const int W = 480, H = 270;
    Canvas c(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Rgba p = Mix(top, bottom, static_cast<float>(y) / H);
            // Bricks are 18 x 9 and odd rows shift by half a brick, so the upright joints don't
            // line up from row to row. The first row and column of each brick are the darker
            // joint.
            const int row = y / 9, bx = (x + (row % 2) * 9) % 18;
            if (y % 9 == 0 || bx == 0)
                p = Shade(p, -0.25f);
            else
                p = Shade(p, (Rand01(x / 18 + row * 7, row, seed) - 0.5f) * 0.12f);
            const float vx = (x - W / 2.0f) / (W / 2.0f), vy = (y - H / 2.0f) / (H / 2.0f);
            // Brightness depends on the squared distance from the middle. The 1.15 start, clamped
            // to 1, keeps a wide centre at full strength; the middle of an edge gets 0.6 and a
            // corner only 0.05.
            const float vignette = std::clamp(1.15f - 0.55f * (vx * vx + vy * vy), 0.0f, 1.0f);
            c.Set(x, y, Scale(p, vignette));
        }
    return c;
}

// Blends light over what is already there, so call it after the surfaces it should warm and before
// the things that should keep their own colour.
void WarmGlow(Canvas& c, float cx, float cy, float r, Rgba colour) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Stretching the vertical distance by 1.2 flattens the glow: a radius of 170 reaches
            // about 142 pixels up and down.
            const float d = std::hypot(x + 0.5f - cx, (y + 0.5f - cy) * 1.2f);
            if (d >= r) continue;
            const float t = 1 - d / r;
            // Rounding the alpha down to steps of 16 gives visible bands in place of a smooth
            // fade. With alpha 150 halfway out, 0.25 * 150 / 16 = 2.3 becomes 2, so the level is
            // 32.
            const int level = static_cast<int>(t * t * colour.a / 16) * 16;
            c.Blend(x, y, WithAlpha(colour, level));
        }
}

Canvas StartBackground() {
    Canvas c = Backdrop(Hex("#1A1828"), Hex("#0C0A12"), 101);
    // A dungeon mouth: a stone arch opening on a warm depth.
    const int cx = 240, base = 230;
    // Paints one arch standing on base. colour also receives the depth, which is 0 at the crown
    // and nearly 1 at the floor.
    auto arch = [&](int archW, int archH, auto&& colour) {
        for (int y = base - archH; y < base; ++y)
            for (int x = cx - archW / 2; x < cx + archW / 2; ++x) {
                const float dx = (x - cx) / (archW / 2.0f);
                // The top edge is half an ellipse that drops by 35% of the height at the sides.
                // For the 164-high arch it starts at y 66 in the middle and at about 123 at the
                // edges.
                const float topY =
                    base - archH + (archH * 0.35f) * (1 - std::sqrt(std::max(0.0f, 1 - dx * dx)));
                if (y >= topY)
                    c.Set(x, y, colour(x, y, static_cast<float>(y - (base - archH)) / archH));
            }
    };
    // The stone arch must come first: the smaller mouth is painted over it, which leaves a rim 12
    // pixels wide at the sides and 14 at the crown.
    arch(144, 164, [&](int x, int y, float) {
        const int row = y / 7, bx = (x + (row % 2) * 6) % 12;
        return y % 7 == 0 || bx == 0
                   ? Hex("#2A2834")
                   : Shade(Hex("#4A4858"), (Rand01(x / 12, row, 105) - 0.5f) * 0.2f);
    });
    const int archW = 120, archH = 150;
    arch(archW, archH,
         [&](int, int, float depth) { return Mix(Hex("#06040A"), Hex("#3A2418"), depth * depth); });
    WarmGlow(c, cx, base - 30, 170, WithAlpha(Hex("#FFB050"), 150));
    // Stairs into the mouth.
    for (int k = 0; k < 6; ++k) {
        // Each step up is 12 pixels narrower, 10 higher and fainter, from 100 wide at alpha 120 to
        // 40 wide at alpha 40, so the stairs seem to recede.
        const int w = archW - 20 - k * 12, y = base - 8 - k * 10;
        c.FillRect(cx - w / 2, y, w, 2, WithAlpha(Hex("#F2C060"), 120 - k * 16));
    }
    // Fireflies.
    for (int k = 0; k < 28; ++k) {
        // Positions come from Hash with fixed inputs, so each run places the same dots. Taking y
        // modulo 240 keeps the centres off the bottom 30 rows. A dot on the border also blends a
        // pixel outside the canvas, which Blend has to accept.
        const int x = static_cast<int>(Hash(k, 1, 103) % 480),
                  y = static_cast<int>(Hash(k, 2, 103) % 240);
        const Rgba g = k % 3 ? Hex("#B4FF78") : Hex("#FFD870");
        c.Blend(x, y, g);
        c.Blend(x + 1, y, WithAlpha(g, 110));
        c.Blend(x - 1, y, WithAlpha(g, 110));
        c.Blend(x, y + 1, WithAlpha(g, 110));
        c.Blend(x, y - 1, WithAlpha(g, 110));
    }
    return c;
}

Canvas ConsentBackground() {
    Canvas c = Backdrop(Hex("#181A26"), Hex("#0A0A10"), 107);
    // With alpha 70 the steps in WarmGlow leave at most level 64, so this is a faint light in four
    // bands.
    WarmGlow(c, 240, 135, 200, WithAlpha(Hex("#6A78B0"), 70));
    return c;
}

Canvas OverBackground() {
    Canvas c = Backdrop(Hex("#24121A"), Hex("#0A0608"), 109);
    WarmGlow(c, 240, 150, 150, WithAlpha(Hex("#C0303A"), 90));
    // A fallen lantern, its light gone out.
    c.FillRect(228, 196, 24, 6, Hex("#3A2A20"));
    c.FillRect(230, 176, 20, 20, Hex("#2A2228"));
    c.FillRect(233, 179, 14, 14, Hex("#4A3A30"));
    c.FillRect(236, 172, 8, 4, Hex("#5A5E6C"));
    return c;
}

}  // namespace

void GenerateUi(FileSet& files) {
    AddSprite(files, "sprites/ui/Panel",
              Frame(120, 80, Hex("#24202E"), kPanel, kGold, kGoldLight, kGoldDark, true));
    AddSprite(files, "sprites/ui/PanelTall",
              Frame(64, 96, Hex("#26222E"), kPanel, kGold, kGoldLight, kGoldDark, true));
    AddSprite(files, "sprites/ui/ButtonNormal", Button(0));
    AddSprite(files, "sprites/ui/ButtonPressed", Button(1));
    AddSprite(files, "sprites/ui/ButtonDisabled", Button(2));
    AddSprite(files, "sprites/ui/BarBack", BarBack());
    AddSprite(files, "sprites/ui/BarHealthFill",
              BarFill(Hex("#8A2420"), Hex("#D8423A"), Hex("#FF8A70")));
    AddSprite(files, "sprites/ui/BarExpFill",
              BarFill(Hex("#1E5A8A"), Hex("#4AB8E8"), Hex("#A8E8FF")));
    AddSprite(files, "sprites/ui/JoystickBase", JoystickBase());
    AddSprite(files, "sprites/ui/JoystickKnob", JoystickKnob());
    AddSprite(files, "sprites/ui/Arrow", Arrow());
    AddSprite(files, "sprites/ui/MiniFrame", MiniFrame());
    AddSprite(files, "sprites/ui/ConsentBackground", ConsentBackground());
    AddSprite(files, "sprites/ui/StartBackground", StartBackground());
    AddSprite(files, "sprites/ui/OverBackground", OverBackground());

    // The order here is the cell order on the sheet, left to right and then down. Moving an entry
    // changes which picture a cell number shows, so add or swap icons together with whatever picks
    // them.
    const Canvas icons[] = {LanternIcon(),    FireflyIcon(),  CampfireIcon(), BoltIcon(),
                            FlashlightIcon(), DamageIcon(),   RadiusIcon(),   CountIcon(),
                            DurationIcon(),   CooldownIcon(), EquipIcon(),    InteractIcon()};
    Canvas sheet(4 * 32, 3 * 32);
    // Four icons to a row: k = 5 lands in column 1 of row 1, at (32, 32). A thirteenth icon would
    // need a taller sheet as well as a higher loop limit.
    for (int k = 0; k < 12; ++k) sheet.Paste(icons[k], (k % 4) * 32, (k / 4) * 32);
    AddSprite(files, "sprites/ui/Icons", sheet, {32, 32});
}

}  // namespace art
