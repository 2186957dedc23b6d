/*
 * Answers texture and target calls from remembered sizes, so code above it can run its whole
 * drawing path without a screen, while uploads, clips, clears and presents do nothing. The output
 * size is that of the current target, or the one given to the constructor while the target is 0.
 */
#pragma once
#include <cstddef>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

// Draws nothing; keeps texture sizes and counts the work (tests, headless runs, benchmarks).
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 1280, int height = 720) : width_(width), height_(height) {}

    TextureId CreateTexture(const Image& image) override;
    TextureId CreateRenderTarget(int width, int height) override;
    void UpdateTexture(TextureId, const RectI&, const Image&) override {}
    void DestroyTexture(TextureId texture) override;
    Vec2i TextureSize(TextureId texture) const override;
    void SetTarget(TextureId target) override;
    TextureId target() const override { return target_; }
    Vec2i OutputSize() const override;
    void SetClip(const RectI&) override {}
    void Clear(const Color&) override {}
    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override;
    // There are no pixels to copy, so reading them reports failure.
    bool ReadPixels(Image&) override { return false; }
    void Present() override {}
    size_t textureCount() const;

private:
    int width_, height_;
    TextureId target_ = 0;
    std::vector<Vec2i> sizes_;  // by id - 1; (0, 0) once destroyed
};

}  // namespace engine
