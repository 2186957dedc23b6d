/*
 * Composes pictures for judging the generated art by eye, straight from the PNG data held in a
 * FileSet. Each public function decodes sprites by path, cuts cells out of them by index, lays
 * them out on a small canvas at native pixel size and enlarges that as the last step. Many cell
 * indices and sizes are literals that must agree with the layout of the sheets, so a change there
 * has to be repeated here.
 */
#include "tools/art/Preview.h"

#include <algorithm>
#include <string>

#include "tools/art/Characters.h"

namespace art {
namespace {

Canvas Picture(const FileSet& files, const std::string& path) {
    Canvas c;
    // A path missing from the set raises no error; the canvas stays as its default constructor
    // made it.
    if (auto it = files.find(path + ".png"); it != files.end()) DecodePng(it->second, c);
    return c;
}

Canvas Cell(const Canvas& sheet, int cell, int index) {
    // Cells are counted row by row: with 21 columns, index 47 is column 5 of row 2. The sheet must
    // be at least one cell wide, as this count is a divisor.
    const int columns = sheet.width() / cell;
    return sheet.Crop((index % columns) * cell, (index / columns) * cell, cell, cell);
}

// The light map's effect: each channel multiplied.
Canvas Tint(const Canvas& c, float r, float g, float b) {
    Canvas out(c.width(), c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const Rgba p = c.At(x, y);
            out.Set(x, y,
                    {static_cast<uint8_t>(p.r * r), static_cast<uint8_t>(p.g * g),
                     static_cast<uint8_t>(p.b * b), p.a});
        }
    return out;
}

}  // namespace

Canvas ContactSheet(const FileSet& files, int scale, int first, int count) {
    constexpr int kSlot = 52;
    const auto& all = Models();
    first = std::clamp(first, 0, static_cast<int>(all.size()) - 1);
    // A count of zero or less takes every model from first onward; one that is too large stops at
    // the end of the list.
    const int last = count > 0 ? std::min(static_cast<int>(all.size()), first + count)
                               : static_cast<int>(all.size());
    const std::vector<ModelInfo> models(all.begin() + first, all.begin() + last);
    const int rows = 6;
    const Canvas tiles = Picture(files, "sprites/tiles");
    const Canvas floor = Cell(tiles, 16, 0);
    Canvas world(kSlot * static_cast<int>(models.size()), kSlot * rows);
    for (int y = 0; y < world.height(); y += 16)
        for (int x = 0; x < world.width(); x += 16) world.Paste(floor, x, y);
    // Strike frame of the down-right row, the walk of the right row.
    const int looks[4] = {0, 2 * kSheetColumns + 5, 4 * kSheetColumns,
                          1 * kSheetColumns + 16 + kStrikeFrame};
    for (size_t m = 0; m < models.size(); ++m) {
        const Canvas sheet = Picture(files, "sprites/characters/" + models[m].name);
        const int cell = models[m].cell;
        const int ox = static_cast<int>(m) * kSlot + (kSlot - cell) / 2;
        for (int r = 0; r < rows; ++r) {
            // Rows 0 to 3 show the idle facing down, the second walk frame facing right, the idle
            // facing up and the strike frame. Rows 4 and 5 reuse the first look, for the red tint
            // and the darkening below.
            Canvas pic = Cell(sheet, cell, looks[r < 4 ? r : 0]);
            if (r == 4) pic = Tint(pic, 1.0f, 0.25f, 0.25f);
            // Cells rest on the bottom of their slot, so models of different sizes share a ground
            // line.
            world.Draw(pic, ox, r * kSlot + (kSlot - cell));
        }
    }
    // The last row as the ambient light leaves it.
    for (int y = 5 * kSlot; y < world.height(); ++y)
        for (int x = 0; x < world.width(); ++x) {
            // Darkens floor and figures together, so it has to follow all the drawing. White
            // becomes 79, 86, 112.
            const Rgba p = world.At(x, y);
            world.Set(x, y,
                      {static_cast<uint8_t>(p.r * 0.31f), static_cast<uint8_t>(p.g * 0.34f),
                       static_cast<uint8_t>(p.b * 0.44f), 255});
        }
    Canvas out(world.width() * scale, world.height() * scale);
    out.DrawScaled(world, 0, 0, scale);
    return out;
}

Canvas TilesPreview(const FileSet& files, int scale) {
    const Canvas tiles = Picture(files, "sprites/tiles");
    const Canvas door = Picture(files, "sprites/Door");
    constexpr int W = 30, H = 16;
    // 0 floor, 1 door room, 2 cave, 3 corridor, 9 wall.
    int map[H][W];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Each cell starts as wall, and later tests override earlier ones. The modulo leaves
            // holes in the cave: at x = 14, y = 11 the sum 25 keeps the wall.
            int v = 9;
            if (y >= 2 && y < 14 && x >= 1 && x < 11) v = 0;
            if (y >= 2 && y < 14 && x >= 19 && x < 29) v = 1;
            if (y >= 7 && y < 9 && x >= 11 && x < 19) v = 3;
            if (y >= 11 && y < 15 && x >= 12 && x < 18 && (x + y) % 5 != 0) v = 2;
            if (y == 10 && x >= 14 && x < 16) v = 2;
            map[y][x] = v;
        }
    Canvas world(W * 16, H * 16);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = map[y][x];
            // Picks one cell in five along each row, such as x = 0, 5, 10 in row 0.
            const bool alt = (x * 7 + y * 3) % 5 == 0;
            int cell = 0;
            if (v == 0)
                cell = alt ? 1 : 0;
            else if (v == 1)
                cell = alt ? 3 : 2;
            else if (v == 2)
                cell = alt ? 5 : 4;
            else if (v == 3)
                cell = 10;
            else
                cell = (y + 1 < H && map[y + 1][x] == 9) ? 7 : 6;
            // Walls with another wall below use tile 7. Walls above open ground use 6, as does the
            // bottom row, where the bounds test stops a read past the map.
            world.Paste(Cell(tiles, 16, cell), x * 16, y * 16);
        }
    world.Draw(Cell(tiles, 16, 8), 23 * 16, 7 * 16);
    world.Draw(Cell(tiles, 16, 9), 5 * 16, 7 * 16);
    world.Draw(Cell(door, 48, 0), 20 * 16, 3 * 16);
    world.Draw(Cell(door, 48, 1), 25 * 16, 3 * 16);
    Canvas out(world.width() * scale, world.height() * scale);
    out.DrawScaled(world, 0, 0, scale);
    return out;
}

Canvas UiPreview(const FileSet& files) {
    // The kit at a quarter of the canvas, then scaled by 4 like the game's canvas does.
    Canvas kit(480, 270);
    kit.Paste(Picture(files, "sprites/ui/StartBackground"), 0, 0);
    const Canvas panel = Picture(files, "sprites/ui/Panel"),
                 card = Picture(files, "sprites/ui/PanelTall");
    const Canvas icons = Picture(files, "sprites/ui/Icons");
    kit.Draw(panel, 20, 20);
    const char* buttons[] = {"sprites/ui/ButtonNormal", "sprites/ui/ButtonPressed",
                             "sprites/ui/ButtonDisabled"};
    for (int i = 0; i < 3; ++i) kit.Draw(Picture(files, buttons[i]), 48, 30 + i * 22);
    for (int i = 0; i < 3; ++i) {
        kit.Draw(card, 160 + i * 72, 20);
        kit.Draw(Cell(icons, 32, 5 + i), 176 + i * 72, 34);
        kit.Draw(Cell(icons, 32, 8 + i), 176 + i * 72, 70);
    }
    // Together with the card icons above and the single one after this row, cells 0 to 11 each
    // appear once.
    for (int i = 0; i < 5; ++i) kit.Draw(Cell(icons, 32, i), 20 + i * 36, 120);
    kit.Draw(Cell(icons, 32, 11), 200, 120);
    const Canvas back = Picture(files, "sprites/ui/BarBack");
    const Canvas hp = Picture(files, "sprites/ui/BarHealthFill"),
                 xp = Picture(files, "sprites/ui/BarExpFill");
    kit.Draw(back, 20, 170);
    kit.Draw(hp.Crop(0, 0, 44, 8), 20, 170);
    kit.Draw(back, 20, 182);
    kit.Draw(xp.Crop(0, 0, 20, 8), 20, 182);
    kit.Draw(Picture(files, "sprites/ui/JoystickBase"), 30, 196);
    kit.Draw(Picture(files, "sprites/ui/JoystickKnob"), 52, 212);
    kit.Draw(Picture(files, "sprites/ui/MiniFrame"), 400, 10);
    kit.Draw(Picture(files, "sprites/ui/Arrow"), 430, 70);
    // Exactly four times the 480 by 270 kit, so the two sizes and the scale must change together.
    Canvas out(1920, 1080);
    out.DrawScaled(kit, 0, 0, 4);
    return out;
}

}  // namespace art
