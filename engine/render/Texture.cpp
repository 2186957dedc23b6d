/*
 * Keeps a texture's pixels in memory and brings a renderer's copy up to date on demand. Paste
 * edits the memory copy and widens one changed rectangle; the next Upload sends that rectangle, or
 * the full image if the renderer has no copy yet. PNG files are shared through a cache that does
 * not keep them alive.
 */
#include "engine/render/Texture.h"
#include "engine/render/ImageFile.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::unordered_map<std::string, std::weak_ptr<Texture>>& PngCache() {
    static std::unordered_map<std::string, std::weak_ptr<Texture>> cache;
    return cache;
}
}  // namespace

Texture::Texture(Image image, std::string path) : image_(std::move(image)), path_(std::move(path)) {}
Texture::~Texture() = default;

// One id is remembered, with the serial of the renderer it belongs to; a different serial leads to
// a full upload. A failed upload leaves the id at 0, so the next call tries again.
TextureId Texture::Upload(Renderer& renderer) const {
    if (renderer_ == renderer.serial() && id_) {
        if (changed_.w > 0) renderer.UpdateTexture(id_, changed_, image_);
        changed_ = {};
        return id_;
    }
    id_ = renderer.CreateTexture(image_);
    renderer_ = renderer.serial();
    // The full image just sent already includes earlier pastes.
    changed_ = {};
    return id_;
}

void Texture::Paste(const Image& image, int x, int y) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(image_.width, x + image.width),
              y1 = std::min(image_.height, y + image.height);
    // Nothing overlaps, or the image is empty: leave before `changed_` takes a zero or negative
    // size.
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        const uint8_t* from =
            &image.rgba[(static_cast<size_t>(row - y) * static_cast<size_t>(image.width) +
                         static_cast<size_t>(x0 - x)) *
                        4];
        std::copy(from, from + static_cast<size_t>(x1 - x0) * 4,
                  &image_.rgba[(static_cast<size_t>(row) * static_cast<size_t>(image_.width) +
                                static_cast<size_t>(x0)) *
                               4]);
    }
    if (changed_.w == 0) {
        changed_ = {x0, y0, x1 - x0, y1 - y0};
        return;
    }
    // Grows the rectangle to enclose both areas. Pastes covering x 0 to 20 and x 100 to 120 give a
    // width of 120; the texels between are sent again unchanged. The far edges are computed first
    // because they need the old x and y.
    const int cx1 = std::max(changed_.x + changed_.w, x1),
              cy1 = std::max(changed_.y + changed_.h, y1);
    changed_.x = std::min(changed_.x, x0);
    changed_.y = std::min(changed_.y, y0);
    changed_.w = cx1 - changed_.x;
    changed_.h = cy1 - changed_.y;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& file) {
    auto& cache = PngCache();
    // An entry whose texture has been released fails to lock, and the file is then read again and
    // the entry replaced.
    if (auto it = cache.find(file); it != cache.end())
        if (auto t = it->second.lock()) return t;
    Image image;
    std::string error;
    if (!ImageFile::Load(file, image, &error)) {
        Log::Error("{}: cannot read the image: {}", file, error);
        return nullptr;
    }
    auto t = std::make_shared<Texture>(std::move(image), file);
    cache[file] = t;
    return t;
}


}  // namespace engine
