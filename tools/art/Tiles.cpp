// Floor, wall, marker and door tiles: 16-pixel cells from base colours, value noise and bevels.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/art/ArtSet.h"
#include "tools/art/Noise.h"

namespace art {
namespace {

// Pixels along a tile's edge, and the distance at which the patterns wrap so that tiles join.
constexpr int kCell = 16;

struct StoneRamp {
    Rgba mortar, dark, base, light;
};

// Subtle per-pixel grain, in the range -amount..amount.
float Grain(int x, int y, uint32_t seed, float amount) {
    // Three parts smooth noise to two parts single-pixel noise, then centred on zero: a mix of
    // 0.75 with an amount of 0.06 gives 0.03. The frequency and the 8 match, as 16 pixels times
    // 0.5 is 8 noise steps.
    const float n = ValueNoise(x * 0.5f, y * 0.5f, 8, seed) * 0.6f + Rand01(x, y, seed + 7) * 0.4f;
    return (n - 0.5f) * 2 * amount;
}

// Stones of `w` x `h` pixels in running bond (every other row shifted by `shift`), with mortar on
// their top and left edges, a lit top-left bevel and a dark bottom-right one. Wraps at 16.
Canvas Stones(const StoneRamp& r, int w, int h, int shift, uint32_t seed) {
    // For the pattern to join at the tile edges, `w` and `h` must divide 16, and a shifted pattern
    // needs an even number of rows.
    Canvas c(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const int row = y / h;
            // Moves odd rows and wraps the result. With a shift of 4, x = 2 in row 1 becomes -2,
            // then 14: column 1, pixel 6 of an 8-pixel stone.
            const int sx = ((x - (row % 2) * shift) % kCell + kCell) % kCell;
            const int col = sx / w;
            const int lx = sx % w, ly = y % h;
            if (lx == 0 || ly == 0) {
                c.Set(x, y, r.mortar);
                continue;
            }
            Rgba p = r.base;
            if (ly == 1) p = r.light;
            // Tested after the light row, so dark wins where a stone is so low that both fall on
            // the same row.
            if (ly == h - 1) p = r.dark;
            // One tone per stone, up to 0.1 lighter or darker. The column comes from the wrapped
            // x, so a stone cut by the tile edge has the same tone on both sides.
            const float stone = (Rand01(col, row, seed) - 0.5f) * 0.2f;
            c.Set(x, y, Shade(p, stone + Grain(x, y, seed, 0.06f)));
        }
    return c;
}

// Draws a connected line: each step is an offset from the end of the one before. PlainFloor's
// steps go from (2, 3) through (4, 4), (5, 6) and (7, 6) to (8, 8).
void Crack(Canvas& c, int x, int y, const int (*steps)[2], int count, Rgba ink) {
    for (int i = 0; i < count; ++i) {
        c.Line(x, y, x + steps[i][0], y + steps[i][1], ink);
        x += steps[i][0];
        y += steps[i][1];
    }
}

Canvas PlainFloor(bool alt) {
    const StoneRamp r{Hex("#2E313C"), Hex("#3C4150"), Hex("#464C5E"), Hex("#515869")};
    // Two stones across and two rows down, the second moved by half a stone. The variant uses the
    // same seed, so it matches the plain tile except where the crack and the chip are drawn.
    Canvas c = Stones(r, 8, 8, 4, 11);
    if (alt) {
        static constexpr int steps[][2] = {{2, 1}, {1, 2}, {2, 0}, {1, 2}};
        Crack(c, 2, 3, steps, 4, Hex("#22232C"));
        c.Set(13, 12, Hex("#2C2E38"));
        c.Set(14, 12, Hex("#2C2E38"));
    }
    return c;
}

// Rounded cobbles on a jittered grid that wraps at 16, with dark gaps: clearly ground, unlike the
// brick faces of the walls beside a corridor.
Canvas CorridorFloor() {
    Canvas c(kCell, kCell);
    // Nine stones, one for each square of a grid with steps of about 5.33 pixels.
    constexpr int kGrid = 3;
    const float step = static_cast<float>(kCell) / kGrid;
    // Gives the shorter way around the tile: a distance of 14 becomes -2. This is what lets a
    // stone continue over the edge.
    auto wrap = [](float d) { return d - std::round(d / kCell) * kCell; };
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Each pixel belongs to its nearest stone centre; the second-nearest distance is kept
            // to find the gaps between stones.
            float best = 1e9f, second = 1e9f;
            int id = 0;
            float bx = 0, by = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    // The centre lies between 0.2 and 0.8 of its grid square, which keeps stones
                    // from bunching up. Different seeds make x and y independent.
                    const float cx = (i + 0.2f + 0.6f * Rand01(i, j, 29)) * step;
                    const float cy = (j + 0.2f + 0.6f * Rand01(i, j, 31)) * step;
                    const float dx = wrap(x + 0.5f - cx), dy = wrap(y + 0.5f - cy);
                    const float d = std::sqrt(dx * dx + dy * dy);
                    // The old best must move to `second` before it is overwritten. bx and by keep
                    // the offset from the winning centre for the shading below.
                    if (d < best)
                        second = best, best = d, id = j * kGrid + i, bx = dx, by = dy;
                    else if (d < second)
                        second = d;
                }
            // A pixel almost equally far from two centres lies on the border between their stones,
            // so it is painted as gap.
            if (second - best < 1.1f) {
                c.Set(x, y, Hex("#1E2028"));
                continue;
            }
            Rgba p = Shade(Hex("#444956"), (Rand01(id, 0, 37) - 0.5f) * 0.25f);
            // Lit toward the top-left of each stone.
            const float lit = -(bx + by) / (best + 1.0f);
            // bx and by are negative up and to the left of the centre, which makes `lit` positive
            // there. At (-2, -2) it is about 1.04, so the pixel is lightened by about 0.125 before
            // the grain.
            p = Shade(p, std::clamp(lit * 0.12f, -0.15f, 0.15f) + Grain(x, y, 39, 0.04f));
            c.Set(x, y, p);
        }
    return c;
}

// Warm clay tiles in a checker with gold inlay at the corners: the door room reads as a hall.
Canvas DoorRoomFloor(bool alt) {
    Canvas c(kCell, kCell);
    const Rgba mortar = Hex("#2E2020"), a = Hex("#6C4A3A"), b = Hex("#5C4034"),
               gold = Hex("#D8A84C"), goldDark = Hex("#8C6430");
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Splits the tile into four quarters of 8 pixels, each with mortar along its top and
            // left edges.
            const int tx = x / 8, ty = y / 8, lx = x % 8, ly = y % 8;
            if (lx == 0 || ly == 0) {
                c.Set(x, y, mortar);
                continue;
            }
            Rgba p = (tx + ty) % 2 ? a : b;
            // The two tests are separate, so the top-right and bottom-left corners of a quarter
            // are lightened first and then darkened.
            if (ly == 1 || lx == 1) p = Shade(p, 0.12f);
            if (ly == 7 || lx == 7) p = Shade(p, -0.18f);
            c.Set(x, y, Shade(p, Grain(x, y, 31, 0.06f)));
        }
    // Diamond inlays on the mortar crossings (quarters at the corners join across tiles).
    auto diamond = [&](int cx, int cy) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int d = std::abs(dx) + std::abs(dy);
                if (d > 2) continue;
                // Wrapping lets one diamond centred on (0, 0) paint all four corners: dx = -1
                // lands on x = 15.
                const int x = ((cx + dx) % kCell + kCell) % kCell,
                          y = ((cy + dy) % kCell + kCell) % kCell;
                // The outermost pixels are mixed half and half with what is already there, which
                // softens the edge. The floor must therefore be painted first.
                if (d == 2)
                    c.Set(x, y, Mix(c.At(x, y), goldDark, 0.5f));
                else
                    c.Set(x, y, d == 0 ? Shade(gold, 0.2f) : goldDark);
            }
    };
    diamond(0, 0);
    diamond(8, 8);
    if (alt) {
        // A rune ring in the two plain quarters.
        for (int i = 0; i < 2; ++i) {
            // The top-right quarter, then the bottom-left one. The four sides leave out their
            // corner pixels, so the square looks round, and it stays inside the mortar.
            const int ox = i == 0 ? 9 : 1, oy = i == 0 ? 1 : 9;
            c.Line(ox + 2, oy + 1, ox + 4, oy + 1, goldDark);
            c.Line(ox + 1, oy + 2, ox + 1, oy + 4, goldDark);
            c.Line(ox + 5, oy + 2, ox + 5, oy + 4, goldDark);
            c.Line(ox + 2, oy + 5, ox + 4, oy + 5, goldDark);
            c.Set(ox + 3, oy + 3, gold);
        }
    }
    return c;
}

// Rough earth with pebbles; the moss variant adds green patches.
Canvas CaveFloor(bool alt) {
    Canvas c(kCell, kCell);
    const Rgba low = Hex("#2E2822"), mid = Hex("#463D33"), high = Hex("#5A4E40");
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // 16 pixels over 4 is 4 noise steps, the same as the period passed, so the large
            // shapes meet across tiles. The moss below does likewise with 5.33 and 3.
            const float n =
                ValueNoise(x / 4.0f, y / 4.0f, 4, alt ? 57 : 41) * 0.7f + Rand01(x, y, 43) * 0.3f;
            // Cuts the noise into three flat earth colours instead of a smooth blend.
            Rgba p = n < 0.3f ? low : n < 0.68f ? mid : high;
            if (alt) {
                const float m = ValueNoise(x / 5.33f, y / 5.33f, 3, 59);
                // Moss has two strengths: a value of 0.7 mixes in 45 percent green, 0.8 mixes in
                // 80 percent.
                if (m > 0.62f) p = Mix(p, Hex("#3E5C34"), m > 0.75f ? 0.8f : 0.45f);
            }
            c.Set(x, y, p);
        }
    const int pebbles[][2] = {{3, 4}, {11, 2}, {7, 11}, {13, 13}};
    // The mossy variant keeps just the first two pebbles. Each covers 2 x 2 pixels, lightest at
    // the top left and darkest at the bottom right, which suggests a shadow.
    for (int i = 0; i < (alt ? 2 : 4); ++i) {
        const int px = pebbles[i][0], py = pebbles[i][1];
        c.Set(px, py, Hex("#7A6C5C"));
        c.Set(px + 1, py, Hex("#6A5C4C"));
        c.Set(px, py + 1, Hex("#5A4E42"));
        c.Set(px + 1, py + 1, Hex("#241E1A"));
    }
    return c;
}

// A wall seen from above: the cap lit along its top edge, a dark line where it turns, then the
// shadowed brick face down to the floor.
Canvas Wall() {
    Canvas c(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            Rgba p;
            // From the top: one bright row, five rows of cap that get darker downwards, one dark
            // line at y = 6, then nine rows of brick.
            if (y == 0)
                p = Hex("#8C92A8");
            else if (y < 6)
                p = Shade(Hex("#4E5466"), Grain(x, y, 61, 0.08f) - (y - 1) * 0.03f);
            else if (y == 6)
                p = Hex("#121218");
            else {
                // Three courses of three rows, the first row of each being mortar. Odd courses
                // move by half a brick, so at y = 11 the joints are at x = 4 and 12.
                const int row = (y - 7) / 3, ly = (y - 7) % 3;
                const int bx = (x + (row % 2) * 4) % 8;
                if (ly == 0 || bx == 0)
                    p = Hex("#121219");
                else
                    p = Shade(row % 2 ? Hex("#2C2E3C") : Hex("#272936"),
                              Grain(x, y, 67, 0.06f) - row * 0.05f);
            }
            c.Set(x, y, p);
        }
    return c;
}

// The top of a wall with wall below: dark cap stone without a face.
Canvas WallInner() {
    Canvas c(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            Rgba p = Shade(Hex("#373A48"), Grain(x, y, 71, 0.08f));
            // Short joints in rows 0 to 3 and 8 to 11; the breaks between them keep the cap from
            // looking like a grid.
            if ((x == 7 || x == 15) && (y / 4) % 2 == 0) p = Hex("#2A2C38");
            c.Set(x, y, p);
        }
    return c;
}

// A soft glowing ring on a transparent cell.
Canvas Ring(Rgba core, Rgba halo, int haloAlpha, bool runes) {
    Canvas c(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Measured from the middle of the pixel to the middle of the tile, so the ring is
            // symmetrical.
            const float d = std::hypot(x + 0.5f - 8, y + 0.5f - 8);
            // Distance from a circle of radius 5.2. Under 0.75 is the solid ring; from there to
            // 2.2 the halo fades out. With a haloAlpha of 150, a distance of 1.475 is halfway and
            // gives about 75.
            const float ring = std::fabs(d - 5.2f);
            if (ring < 0.75f)
                c.Set(x, y, core);
            else if (ring < 2.2f)
                c.Set(x, y,
                      WithAlpha(halo, static_cast<int>(haloAlpha * (1 - (ring - 0.75f) / 1.45f))));
        }
    if (runes)
        for (int i = 0; i < 4; ++i) {
            // Four dots around the middle, in the order left, up, right, down.
            const int dx = i % 2 ? 0 : (i == 0 ? -2 : 2), dy = i % 2 ? (i == 1 ? -2 : 2) : 0;
            c.Set(8 + dx, 8 + dy, core);
        }
    return c;
}

// One 48-pixel frame of the door: a 6-pixel stone border around a 36-pixel opening, which shows a
// closed hatch or, when `lit`, glowing stairs.
Canvas Door(bool lit) {
    const int S = 48;
    Canvas c(S, S);
    const Rgba frameDark = Hex("#1A1A22"), frame = Hex("#5C6274"), frameLight = Hex("#8A90A4"),
               gold = Hex("#D8A84C");
    // Stone frame.
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Distance to the nearest side. Pixels from 6 inwards are skipped here and painted by
            // one of the two branches below.
            const int edge = std::min(std::min(x, y), std::min(S - 1 - x, S - 1 - y));
            if (edge >= 6) continue;
            // The diagonal divides the frame into a lighter upper-right half and a darker
            // lower-left one.
            Rgba p = edge == 0 ? frameDark : (x < y ? frame : frameLight);
            if (edge > 0) p = Shade(p, Grain(x, y, 81, 0.1f));
            // Comes after the grain so that the inner outline stays an even dark.
            if (edge == 5) p = frameDark;
            c.Set(x, y, p);
        }
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks left or right and i / 2 picks top or bottom, so i = 2 is the stud at the
        // bottom left.
        const int cx = i % 2 ? S - 4 : 3, cy = i / 2 ? S - 4 : 3;
        c.FillRect(cx - 1, cy - 1, 2, 2, gold);
    }
    if (!lit) {
        // Wooden hatch with iron bands.
        for (int y = 6; y < S - 6; ++y)
            for (int x = 6; x < S - 6; ++x) {
                // Six planks of 6 pixels, each starting with a dark gap. The plank number goes
                // into the seed, so neighbours have different grain.
                const int plank = (x - 6) / 6;
                Rgba p = plank % 2 ? Hex("#6A4A30") : Hex("#5A3E28");
                if ((x - 6) % 6 == 0) p = Hex("#2A1C14");
                c.Set(x, y, Shade(p, Grain(x, y, 83 + plank, 0.08f)));
            }
        for (int band : {13, 33}) {
            c.FillRect(6, band, S - 12, 3, Hex("#3C404C"));
            // Painted over the first row of the band as its highlight, so it must follow the dark
            // fill.
            c.FillRect(6, band, S - 12, 1, Hex("#6E7488"));
        }
        // The gold goes on top of a larger dark shape, which leaves a rim around it.
        c.FillEllipse(21, 21, 6, 6, Hex("#2A2A30"));
        c.FillEllipse(22, 22, 4, 4, gold);
    } else {
        // Stairs going down into a warm glow.
        for (int y = 6; y < S - 6; ++y) {
            const int step = (y - 6) / 5;
            const float t = (y - 6) / static_cast<float>(S - 12);
            // Squaring t keeps the top dark for longer and gathers the glow at the bottom: halfway
            // down, just a quarter of the light is mixed in.
            Rgba p = Mix(Hex("#2A2030"), Hex("#F2C060"), t * t);
            // The first row of each step is a bright edge that gets stronger on the way down: 0.35
            // on step 0, 0.65 on step 3.
            if ((y - 6) % 5 == 0) p = Mix(p, Hex("#FFF0C0"), 0.35f + 0.1f * step);
            for (int x = 6; x < S - 6; ++x) c.Set(x, y, p);
        }
        // Drawn after the steps, which fill the full width, to give the stairwell its dark sides.
        for (int y = 6; y < S - 6; ++y) {
            c.Set(6, y, frameDark);
            c.Set(S - 7, y, frameDark);
        }
    }
    return c;
}

// Writes the small JSON that ties a tile name to one frame of the sheet. `cell` is the frame
// number, counted row by row from the top left.
void TileAsset(FileSet& files, const std::string& name, int cell) {
    AddText(files, "Map/Tiles/" + name + ".asset.json",
            "{\"type\": \"TileAsset\", \"sprite\": \"sprites/tiles#" + std::to_string(cell) +
                "\", \"color\": \"#FFFFFFFF\"}");
}

}  // namespace

void GenerateTiles(FileSet& files) {
    constexpr int kColumns = 4;
    // The position in this array is the frame number and must agree with `names` below. A new tile
    // goes into both at the same place, and moving one changes the frames of those after it.
    const Canvas cells[] = {PlainFloor(false),
                            PlainFloor(true),
                            DoorRoomFloor(false),
                            DoorRoomFloor(true),
                            CaveFloor(false),
                            CaveFloor(true),
                            Wall(),
                            WallInner(),
                            Ring(Hex("#FFD870"), Hex("#E0A030"), 150, true),
                            Ring(Hex("#C0404880"), Hex("#90203080"), 90, false),
                            CorridorFloor(),
                            Canvas(kCell, kCell)};
    constexpr int count = sizeof cells / sizeof cells[0];
    // Rounds the number of rows up: 12 cells in 4 columns give 3 rows, a sheet of 64 x 48 pixels.
    Canvas sheet(kColumns * kCell, (count + kColumns - 1) / kColumns * kCell);
    // Cell 10, the corridor floor, lands in column 2 of row 2, at pixel (32, 32).
    for (int i = 0; i < count; ++i)
        sheet.Paste(cells[i], (i % kColumns) * kCell, (i / kColumns) * kCell);
    AddSprite(files, "sprites/tiles", sheet, {kCell, kCell});
    const char* names[] = {"Floor",      "FloorAlt",     "FloorDoorRoom", "FloorDoorRoomAlt",
                           "FloorCave",  "FloorCaveAlt", "Wall",          "WallInner",
                           "DoorMarker", "SpawnMarker",  "FloorCorridor"};
    // Stops before the twelfth cell, which is blank and fills up the last row, so it gets no
    // asset.
    for (int i = 0; i < 11; ++i) TileAsset(files, names[i], i);

    Canvas door(96, 48);
    // Frame 0 is the closed hatch and frame 1 the lit stairs; the room preview shows the latter as
    // "sprites/Door#1".
    door.Paste(Door(false), 0, 0);
    door.Paste(Door(true), 48, 0);
    AddSprite(files, "sprites/Door", door, {48, 48, 1.0f / 3, 1.0f / 3});
}

}  // namespace art
