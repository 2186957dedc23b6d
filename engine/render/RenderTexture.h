#pragma once
#include <memory>
#include <string>

#include "engine/core/FieldsFwd.h"
#include "engine/core/ReadContext.h"
#include "engine/render/Texture.h"

namespace engine {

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
