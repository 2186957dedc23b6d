#pragma once
#include <memory>
#include <string>

#include "engine/core/FieldsFwd.h"
#include "engine/core/ReadContext.h"
#include "engine/render/Texture.h"

namespace engine {

// A region of a texture placed in the world: `pivot` is the point at the object's position,
// as a fraction of the region from its bottom-left corner; `pixelsPerUnit` texels make one
// world unit. Sprites loaded from files lie on the shared atlas pages (SpriteAtlas): `texture`
// is the page and `rect` the sprite's texels on it.
class Sprite {
public:
    std::shared_ptr<Texture> texture;
    RectI rect;  // texel region, y down from the texture's top-left
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    std::string name;
    std::string path;  // resource path it was loaded from ("" when made in code)

    // Size in world units at scale 1.
    Vec2 worldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }

    // A sprite covering a whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
    // Loads by resource path, once per path: "sprites/Hero" is "sprites/Hero.png" whole;
    // "sprites/Hero#3" is cell 3 (row-major from the top-left) of the grid that
    // "sprites/Hero.sprite.json" describes ({"cell": [16, 16], "pivot": [0.5, 0.5],
    // "pixelsPerUnit": 100}; the same file also sets pivot and size of the whole sprite).
    // None, with the reason in ctx, when the file or the cell is missing.
    static std::shared_ptr<Sprite> Load(const std::string& path, ReadContext& ctx);
    // Forgets the loaded sprites, textures and atlas pages (tests).
    static void ClearCache();
};

template <>
struct AssetLoader<Sprite> {
    static std::shared_ptr<Sprite> Load(const std::string& path, ReadContext& ctx) { return Sprite::Load(path, ctx); }
    static std::string PathOf(const Sprite& s) { return s.path; }
};

}  // namespace engine
