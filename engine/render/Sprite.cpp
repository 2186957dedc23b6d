/*
 * Turns a resource path into a Sprite in three steps: read the optional sheet settings, place the
 * PNG on an atlas page or a texture of its own, then narrow the rectangle to one cell if the path
 * asks for it. Two caches back this: finished sprites by full path, and image placements by file,
 * so the cells of one sheet share a single decoded image. Failures enter neither cache, so a later
 * call tries again. A render texture's lazily made target is also handled here.
 */
#include "engine/render/Sprite.h"
#include "engine/render/RenderTexture.h"

#include <cstdlib>
#include <unordered_map>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/render/ImageFile.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {

// Slicing and placement of a sprite sheet, from "<path>.sprite.json".
struct SheetInfo {
    Vec2i cell{0, 0};
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
};

std::unordered_map<std::string, std::shared_ptr<Sprite>>& SpriteCache() {
    static std::unordered_map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

// Where each sprite file's image lies: on an atlas page, or on a texture of its own when it is
// too big for one.
std::unordered_map<std::string, SpriteAtlas::Placement>& SheetCache() {
    static std::unordered_map<std::string, SpriteAtlas::Placement> cache;
    return cache;
}

// Gives the placement of an image file, decoding it on the first request. The key is the PNG file
// name without any cell index, so "Hero#0" and "Hero#1" both resolve to one copy of the sheet.
bool PlaceSheet(const std::string& file, SpriteAtlas::Placement& out) {
    auto& cache = SheetCache();
    if (auto it = cache.find(file); it != cache.end()) {
        out = it->second;
        return true;
    }
    Image image;
    std::string error;
    if (!ImageFile::Load(file, image, &error)) {
        Log::Error("{}: cannot read the image: {}", file, error);
        return false;
    }
    if (!SpriteAtlas::Place(image, out)) {
        // Taken before the move below, which hands the image's contents to the texture.
        const RectI whole{0, 0, image.width, image.height};
        out.page = std::make_shared<Texture>(std::move(image), file);
        out.rect = whole;
    }
    cache[file] = out;
    return true;
}

// A missing settings file counts as success and leaves the defaults in `info`. An unknown member
// is an error, so a misspelt name is reported instead of ignored.
bool ReadSheetInfo(const std::string& file, SheetInfo& info, ReadContext& ctx) {
    if (!Files::Exists(file)) return true;
    std::string error;
    auto text = Files::ReadAll(file, &error);
    if (!text) {
        ctx.Error(file + ": cannot read: " + error);
        return false;
    }
    Json j = ParseJson(*text, &error);
    if (j.is_discarded() || !j.is_object()) {
        ctx.Error(file + ": " + (error.empty() ? "expected a JSON object" : error));
        return false;
    }
    // Errors gather in a context of their own, so `local.ok()` reflects this file alone, whatever
    // `ctx` already holds; they are then passed on with the file name in front.
    ReadContext local(file);
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(local, "." + it.key());
        if (it.key() == "cell") Codec<Vec2i>::Read(it.value(), info.cell, local);
        else if (it.key() == "pivot") Codec<Vec2>::Read(it.value(), info.pivot, local);
        else if (it.key() == "pixelsPerUnit") Codec<float>::Read(it.value(), info.pixelsPerUnit, local);
        else local.Error("unknown member");
    }
    // Sprite::worldSize divides by this value, so zero must not get through.
    if (local.ok() && info.pixelsPerUnit <= 0) local.Error(".pixelsPerUnit: must be above 0");
    if (local.ok() && (info.cell.x < 0 || info.cell.y < 0)) local.Error(".cell: must not be negative");
    for (const std::string& e : local.errors()) ctx.Error(file + ": " + e);
    return local.ok();
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    // Read while `texture` still holds the pointer; the next line moves it away.
    s->rect = {0, 0, texture->width(), texture->height()};
    s->texture = std::move(texture);
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path, ReadContext& ctx) {
    auto& cache = SpriteCache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string base = path;
    int cellIndex = -1;
    if (const size_t hash = path.rfind('#'); hash != std::string::npos) {
        base = path.substr(0, hash);
        const std::string number = path.substr(hash + 1);
        char* end = nullptr;
        const long n = std::strtol(number.c_str(), &end, 10);
        // strtol consumes nothing from an empty string and leaves `end` on the terminator, so
        // "Hero#" would pass as cell 0 without the first test. The second rejects trailing
        // characters, as in "Hero#3x".
        if (number.empty() || *end != '\0' || n < 0) {
            ctx.Error("\"" + path + "\": a sprite cell is \"<path>#<index>\"");
            return nullptr;
        }
        cellIndex = static_cast<int>(n);
    }
    const std::string file = Paths::Join(Paths::Resources(), base);
    SheetInfo info;
    if (!ReadSheetInfo(file + ".sprite.json", info, ctx)) return nullptr;
    SpriteAtlas::Placement sheet;
    if (!PlaceSheet(file + ".png", sheet)) {
        ctx.Error("\"" + path + "\": cannot read " + file + ".png");
        return nullptr;
    }
    // Create covers the whole texture, which here may be a shared page, so the rectangle is
    // narrowed to the sheet's own texels right after.
    auto sprite = Create(sheet.page, info.pivot, info.pixelsPerUnit);
    sprite->rect = sheet.rect;
    sprite->path = path;
    sprite->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (cellIndex >= 0) {
        // A zero size is accepted for a whole sprite, but here it would divide by zero below.
        if (info.cell.x <= 0 || info.cell.y <= 0) {
            ctx.Error("\"" + path + "\": " + file + ".sprite.json gives no \"cell\" size");
            return nullptr;
        }
        // Whole cells alone count: a 70 texel wide sheet with 16 texel cells has 4 columns, and
        // the 6 texels left over belong to no cell.
        const int columns = sheet.rect.w / info.cell.x;
        const int rows = sheet.rect.h / info.cell.y;
        if (cellIndex >= columns * rows) {
            ctx.Error("\"" + path + "\": the sheet has " + std::to_string(columns * rows) + " cells");
            return nullptr;
        }
        // Cell 5 of a 64x32 sheet with 16x16 cells: 4 columns, so column 1 and row 1, which is
        // (16, 16) from the sheet's corner on the page.
        sprite->rect = {sheet.rect.x + (cellIndex % columns) * info.cell.x,
                        sheet.rect.y + (cellIndex / columns) * info.cell.y, info.cell.x,
                        info.cell.y};
    }
    cache[path] = sprite;
    return sprite;
}

// The three go together: a placement left in the sheet cache would keep handing out pages the
// atlas has dropped. Sprites still held elsewhere keep their textures through their own pointers.
void Sprite::ClearCache() {
    SpriteCache().clear();
    SheetCache().clear();
    SpriteAtlas::Clear();
}

// The id belongs to one renderer, recognised by its serial; a different renderer gets a new
// target. An id of 0 is not kept as an answer, so the next call tries again.
TextureId RenderTexture::Target(Renderer& renderer) {
    if (id_ && rendererSerial_ == renderer.serial()) return id_;
    rendererSerial_ = renderer.serial();
    id_ = renderer.CreateRenderTarget(width_, height_);
    return id_;
}

}  // namespace engine
