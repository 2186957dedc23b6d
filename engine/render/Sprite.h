#pragma once
#include <memory>
#include <string>

#include "engine/core/FieldsFwd.h"
#include "engine/core/ReadContext.h"
#include "engine/render/Texture.h"

namespace engine {

// A region of a texture placed in the world: `pivot` is the point at the object's position,
// as a fraction of the region from its bottom-left corner; `pixelsPerUnit` texels make one
// world unit.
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
    // Forgets the loaded sprites and textures (tests).
    static void ClearCache();
};

template <>
struct AssetLoader<Sprite> {
    static std::shared_ptr<Sprite> Load(const std::string& path, ReadContext& ctx) { return Sprite::Load(path, ctx); }
    static std::string PathOf(const Sprite& s) { return s.path; }
};

// A texture that cameras draw into and images show; made with its size, given a renderer
// target on first use.
class RenderTexture {
public:
    RenderTexture(int width, int height, int depthBits = 0, std::string name = {})
        : width_(width), height_(height), depthBits_(depthBits), name_(std::move(name)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    // Kept for callers that ask for a depth buffer; 2D drawing needs none.
    int depthBits() const { return depthBits_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // The target in a renderer, made the first time; 0 when it cannot be made.
    TextureId Target(Renderer& renderer);

private:
    int width_, height_, depthBits_;
    std::string name_;
    uint64_t rendererSerial_ = 0;
    TextureId id_ = 0;
};

}  // namespace engine
