#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Renderer.h"

namespace engine {

// Pixels kept in memory and uploaded to each renderer that draws them, on first use.
class Texture {
public:
    explicit Texture(Image image, std::string path = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    // The file it came from ("" for textures made in code).
    const std::string& path() const { return path_; }
    // The texture's id in a renderer, uploading it the first time (and what Paste changed since
    // the last upload, keeping the id); 0 when the upload fails.
    TextureId Upload(Renderer& renderer) const;
    // Copies an image's pixels in at (x, y), clipped to the texture.
    void Paste(const Image& image, int x, int y);

    // A PNG file as a texture, shared per file; none, with the reason logged, when it cannot
    // be read.
    static std::shared_ptr<Texture> LoadPng(const std::string& file);

private:
    Image image_;
    std::string path_;
    mutable uint64_t renderer_ = 0;
    mutable TextureId id_ = 0;
    // Texels pasted since the last upload (w == 0: none).
    mutable RectI changed_;
};

}  // namespace engine
