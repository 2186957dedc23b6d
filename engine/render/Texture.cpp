#include "engine/render/Texture.h"
#include "engine/render/ImageFile.h"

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

TextureId Texture::Upload(Renderer& renderer) const {
    if (renderer_ == renderer.serial() && id_) return id_;
    id_ = renderer.CreateTexture(image_);
    renderer_ = renderer.serial();
    return id_;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::string& file) {
    auto& cache = PngCache();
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
