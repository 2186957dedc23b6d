// Coins, bullets, fireflies, the campfire and the flashlight's fan: small glowing things drawn
// as radial falloffs with a bright core and a dark outline where they need one.
#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/art/ArtSet.h"
#include "tools/art/Noise.h"

namespace art {
namespace {

constexpr int kCell = 16;
constexpr float kPi = 3.14159265f;

// A soft disc: full alpha inside `core`, falling to nothing at `radius`.
void Glow(Canvas& c, float cx, float cy, float radius, float core, Rgba colour,
          float strength = 1) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Distance is measured from the pixel's middle, so a centre of 8.5 falls on pixel 8,
            // while a centre of 8 is the corner between pixels 7 and 8.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d >= radius) continue;
            // t falls linearly from the core to the radius and is squared below, which gathers the
            // light near the core: with radius 8 and core 1.5, a pixel at distance 4.75 has t =
            // 0.5 and gets a quarter of the colour's alpha.
            const float t = d <= core ? 1.0f : 1 - (d - core) / (radius - core);
            c.Blend(x, y, WithAlpha(colour, static_cast<int>(colour.a * t * t * strength)));
        }
}

// A one-pixel dark ring around every opaque pixel of a picture (alpha above `solid`).
void Outline(Canvas& c, Rgba ink, int solid = 200) {
    // Neighbours are tested on this copy. Testing the canvas being written could let a freshly
    // inked pixel count as solid, and the ring would creep across the picture.
    Canvas src = c;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            if (src.At(x, y).a >= solid) continue;
            const bool touch = src.At(x - 1, y).a >= solid || src.At(x + 1, y).a >= solid ||
                               src.At(x, y - 1).a >= solid || src.At(x, y + 1).a >= solid;
            if (touch)
                c.Set(x, y, Over(ink, src.At(x, y).a > 0 ? WithAlpha(src.At(x, y), 60) : Rgba{}));
        }
}

Canvas Coin(Rgba dark, Rgba base, Rgba light, Rgba shine) {
    Canvas c(kCell, kCell);
    c.FillEllipse(3, 3, 10, 10, dark);
    c.FillEllipse(3, 3, 9, 9, base);
    c.FillEllipse(4, 4, 6, 6, light);
    c.FillEllipse(5, 5, 5, 5, base);
    // Stamped mark and a glint.
    c.Set(7, 6, dark);
    c.Set(7, 7, dark);
    c.Set(7, 8, dark);
    c.Set(5, 4, shine);
    c.Set(4, 5, shine);
    c.Set(4, 4, WithAlpha(shine, 180));
    Outline(c, Hex("#140E18"));
    return c;
}

Canvas Sparkle() {
    Canvas c(kCell, kCell);
    const Rgba w = Hex("#FFF8E0");
    for (int i = 3; i <= 12; ++i) {
        // Alpha is 255 at pixel 8 and drops 40 per step, to 55 at i = 3 and 95 at i = 12. Seven
        // steps out it would be negative, so longer arms need a gentler slope.
        const int a = 255 - std::abs(i - 8) * 40;
        c.Blend(8, i, WithAlpha(w, a));
        c.Blend(i, 8, WithAlpha(w, a));
    }
    Glow(c, 8.5f, 8.5f, 4, 1, WithAlpha(Hex("#FFE070"), 160));
    return c;
}

// The player's bolt pointing +x: a white core in a cyan glow with a trail that flickers.
Canvas Bolt(int frame) {
    Canvas c(kCell, kCell);
    const Rgba halo = WithAlpha(Hex("#3CC8FF"), 150);
    for (int x = 1; x < 14; ++x) {
        const float t = (x - 1) / 12.0f;
        // Stays between 0.5 and 1, so the halo's alpha never exceeds its own 150. The frame shifts
        // the wave's phase along the trail.
        const float flicker = 0.75f + 0.25f * std::sin((x + frame * 3) * 1.7f);
        Glow(c, x + 0.5f, 8, 1.5f + 2.2f * t, 0.3f,
             WithAlpha(halo, static_cast<int>(halo.a * t * flicker)));
    }
    for (int x = 6; x < 14; ++x) c.Set(x, 8, Mix(Hex("#9CF0FF"), Hex("#FFFFFF"), (x - 6) / 7.0f));
    for (int x = 9; x < 14; ++x) {
        c.Set(x, 7, Hex("#C8F8FF"));
        c.Set(x, 9, Hex("#7CE0FF"));
    }
    c.Set(14, 8, Hex("#FFFFFF"));
    // Trail sparks.
    const int sx = 2 + frame, sy = frame == 1 ? 6 : 10;
    // Over frames 0 to 2 this spark steps right from x = 2 to 4 while the next steps left from 4
    // to 2. Their rows differ in each frame, so they never share a pixel.
    c.Blend(sx, sy, WithAlpha(Hex("#BFF4FF"), 200));
    c.Blend(4 - frame, frame == 2 ? 6 : 9, WithAlpha(Hex("#BFF4FF"), 140));
    return c;
}

// The enemies' shot: a magenta orb with a dark core, pulsing.
Canvas EnemyOrb(int frame) {
    Canvas c(kCell, kCell);
    // Three frames split one sine cycle, giving 1, about 1.35 and about 0.65. The widest halo then
    // has a radius of about 7.3 and still fits the 8 pixels from centre to edge.
    const float pulse = 1 + 0.4f * std::sin(frame * 2 * kPi / 3);
    Glow(c, 8, 8, 6.5f * pulse / 1.2f, 1, WithAlpha(Hex("#FF3C8C"), 140));
    c.FillEllipse(5, 5, 6, 6, Hex("#E8286E"));
    c.FillEllipse(6, 6, 4, 4, Hex("#5A0A2A"));
    c.Set(6, 5, Hex("#FFB0D0"));
    c.Set(5, 6, Hex("#FF80B0"));
    // The halo's alpha is at most 140, under Outline's limit of 200, so the ring follows the orb
    // and not its glow.
    Outline(c, Hex("#1A0610"));
    return c;
}

// A firefly: a glowing abdomen with tiny wings that beat.
Canvas Firefly(int frame) {
    Canvas c(kCell, kCell);
    const float pulse = 0.8f + 0.2f * std::sin(frame * 2 * kPi / 3);
    Glow(c, 8, 9, 7 * pulse, 1.2f, WithAlpha(Hex("#B4FF78"), 170));
    c.FillEllipse(6, 8, 4, 4, Hex("#E8FF9A"));
    c.Set(7, 9, Hex("#FFFFFF"));
    c.Set(8, 6, Hex("#3A3020"));
    c.Set(8, 7, Hex("#3A3020"));
    const Rgba wing = WithAlpha(Hex("#E0F4FF"), 200);
    const int up = frame == 1 ? 1 : 0;
    c.Set(6, 6 - up, wing);
    c.Set(5, 6 - up, wing);
    c.Set(10, 6 - up, wing);
    c.Set(11, 6 - up, wing);
    c.Set(5, 5 - up, WithAlpha(wing, 120));
    c.Set(11, 5 - up, WithAlpha(wing, 120));
    return c;
}

Canvas HitSpark() {
    Canvas c(kCell, kCell);
    const Rgba core = Hex("#FFFFFF"), edge = Hex("#FFD860");
    for (int k = 0; k < 8; ++k) {
        const float a = k * kPi / 4;
        const float len = k % 2 ? 4.0f : 7.0f;
        for (float r = 0; r < len; r += 0.5f)
            c.Set(static_cast<int>(8 + std::cos(a) * r), static_cast<int>(8 + std::sin(a) * r),
                  r < 2 ? core : edge);
    }
    Glow(c, 8.5f, 8.5f, 5, 1, WithAlpha(edge, 120));
    return c;
}

Canvas SoftDot() {
    Canvas c(kCell, kCell);
    Glow(c, 8, 8, 8, 1.5f, Hex("#FFFFFF"));
    return c;
}

Canvas Ember() {
    Canvas c(kCell, kCell);
    Glow(c, 8, 8, 3.5f, 0.8f, WithAlpha(Hex("#FF9A3C"), 220));
    c.Set(7, 7, Hex("#FFE8A0"));
    c.Set(8, 7, Hex("#FFC060"));
    return c;
}

Canvas Campfire(int frame) {
    const int S = 32;
    Canvas c(S, S);
    // Ring of stones.
    const int stones[][2] = {{6, 23}, {10, 26}, {15, 27}, {20, 26}, {24, 23}, {9, 20}, {22, 20}};
    for (auto& s : stones) {
        c.FillEllipse(s[0] - 2, s[1] - 2, 5, 4, Hex("#5A5E6C"));
        c.Set(s[0] - 1, s[1] - 2, Hex("#8A90A0"));
        c.Set(s[0] + 1, s[1] + 1, Hex("#34363F"));
    }
    // Crossed logs.
    for (int i = 0; i < 9; ++i) {
        c.FillRect(8 + i * 2, 22 - i / 2, 3, 2, i % 3 ? Hex("#6A4428") : Hex("#80553A"));
        c.FillRect(21 - i * 2, 22 - i / 2, 3, 2, i % 3 ? Hex("#5A3820") : Hex("#80553A"));
    }
    c.FillRect(13, 21, 6, 2, Hex("#FF7A2A"));
    // Runs before the glow and the flame are drawn, so the stones and logs get the dark ring and
    // the fire does not.
    Outline(c, Hex("#140E18"));
    // Flame: stacked tongues whose tips wander by frame.
    Glow(c, 16, 17, 13, 3, WithAlpha(Hex("#FF7A2A"), 90));
    const Rgba ramp[] = {Hex("#C8301E"), Hex("#FF7A2A"), Hex("#FFC24A"), Hex("#FFF4C0")};
    for (int layer = 0; layer < 4; ++layer) {
        // Each layer is narrower and shorter than the last, from half-width 6.5 and height 13 down
        // to 2 and 5.5, and is set on top of it. The ramp therefore has to run from the outer
        // colour to the inner one.
        const float w = 6.5f - layer * 1.5f, h = 13.0f - layer * 2.5f;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                const float fy = (21.0f - y) / h;  // 0 at the base, 1 at the tip
                // Also keeps 1 - fy from going negative under the square root below.
                if (fy < 0 || fy > 1) continue;
                // The noise lies in 0 to 1, so the sway is at most 1.5 pixels either way. Scaling
                // by fy makes it zero at the base, which keeps the flame rooted in the logs while
                // its tip moves.
                const float wobble =
                    (ValueNoise(y * 0.35f, static_cast<float>(frame * 2 + layer), 16, 91) - 0.5f) *
                    3 * fy;
                const float half = w * std::sqrt(1 - fy) * (1 - fy * 0.3f);
                if (std::fabs(x + 0.5f - 16 - wobble) <= half) c.Set(x, y, ramp[layer]);
            }
    }
    // Sparks rising.
    for (int k = 0; k < 3; ++k) {
        // Hashing the spark and frame numbers gives the same picture on every run. The remainders
        // keep sparks within x 12 to 20 and y 3 to 8, around and above the flame's tip.
        const int x = 12 + static_cast<int>(Hash(k, frame, 93) % 9),
                  y = 3 + static_cast<int>(Hash(k, frame, 97) % 6);
        c.Set(x, y, Hex("#FFD070"));
    }
    return c;
}

// A 60-degree cone of pale light from the left middle, fading along its length and to its edges.
Canvas FlashlightFan() {
    const int W = 160, H = 160;
    Canvas c(W, H);
    const float half = 30 * kPi / 180;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float dx = x + 0.5f, dy = y + 0.5f - H / 2.0f;
            const float d = std::hypot(dx, dy);
            const float ang = std::atan2(std::fabs(dy), dx);
            if (ang > half || d > W) continue;
            // Full strength within 19.5 degrees of the axis, then a fade to zero over the last
            // 10.5.
            const float edge = std::clamp((half - ang) / (half * 0.35f), 0.0f, 1.0f);
            const float along = 1 - d / W;
            // The last factor ramps the light up over the first 10 pixels from the apex. On the
            // axis at distance 80 the alpha is about 81, which the banding below lowers to 72.
            const float a = 120 * edge * (0.35f + 0.65f * along) * std::min(1.0f, d / 10);
            // Quantised into bands: soft, but still pixel art.
            const int level = static_cast<int>(a / 12) * 12;
            if (level > 0) c.Set(x, y, WithAlpha(Hex("#E6F0FF"), level));
        }
    return c;
}

// The clip's name has to match the default state. Frames are written as sheet#index, so first 3
// and count 3 on sprites/fx give sprites/fx#3, #4 and #5.
std::string LoopController(const std::string& sheet, int first, int count, int fps) {
    nlohmann::ordered_json j;
    j["parameters"] = nlohmann::ordered_json::array();
    nlohmann::ordered_json clip;
    clip["name"] = "Idle";
    clip["frameRate"] = fps;
    clip["loop"] = true;
    clip["frames"] = nlohmann::ordered_json::array();
    for (int i = 0; i < count; ++i)
        clip["frames"].push_back(sheet + "#" + std::to_string(first + i));
    j["clips"] = {clip};
    j["defaultState"] = "Idle";
    return j.dump(1);
}

}  // namespace

void GenerateEffects(FileSet& files) {
    Canvas items(4 * kCell, kCell);
    items.Paste(Coin(Hex("#7A3E1E"), Hex("#C46A34"), Hex("#F0A060"), Hex("#FFE0C0")), 0, 0);
    items.Paste(Coin(Hex("#5A6270"), Hex("#B8C0D0"), Hex("#E8EEF8"), Hex("#FFFFFF")), kCell, 0);
    items.Paste(Coin(Hex("#8A5A10"), Hex("#F0B830"), Hex("#FFE680"), Hex("#FFFFF0")), 2 * kCell, 0);
    items.Paste(Sparkle(), 3 * kCell, 0);
    AddSprite(files, "sprites/items", items, {kCell, kCell});

    Canvas fx(4 * kCell, 3 * kCell);
    // The order fixes the frame numbers used by the controllers below: bolts 0 to 2, orbs 3 to 5,
    // fireflies 6 to 8. Inserting a cell ahead of them means changing the indices passed to
    // LoopController.
    const Canvas cells[] = {Bolt(0),     Bolt(1),     Bolt(2),    EnemyOrb(0),
                            EnemyOrb(1), EnemyOrb(2), Firefly(0), Firefly(1),
                            Firefly(2),  HitSpark(),  SoftDot(),  Ember()};
    // Fills the sheet row by row: cell 6 lands at x = 32, y = 16.
    for (int i = 0; i < 12; ++i) fx.Paste(cells[i], (i % 4) * kCell, (i / 4) * kCell);
    AddSprite(files, "sprites/fx", fx, {kCell, kCell});

    // The 32 repeats the size set inside Campfire and has to change with it.
    Canvas fire(4 * 32, 32);
    for (int i = 0; i < 4; ++i) fire.Paste(Campfire(i), i * 32, 0);
    AddSprite(files, "sprites/Campfire", fire, {32, 32, 0.5f, 0.3f});
    AddSprite(files, "sprites/FlashlightFan", FlashlightFan(), {0, 0, 0.0f, 0.5f});

    AddText(files, "animation/fx/PlayerBolt.controller.json",
            LoopController("sprites/fx", 0, 3, 12));
    AddText(files, "animation/fx/EnemyBullet.controller.json",
            LoopController("sprites/fx", 3, 3, 8));
    AddText(files, "animation/fx/Firefly.controller.json", LoopController("sprites/fx", 6, 3, 8));
    AddText(files, "animation/fx/Campfire.controller.json",
            LoopController("sprites/Campfire", 0, 4, 8));
}

}  // namespace art
