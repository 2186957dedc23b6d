/*
 * Hands out texture ids as positions in a size list plus one, and counts quads, batches and target
 * switches instead of drawing. A destroyed texture leaves (0, 0) in its place, so ids are not
 * reused and the others keep their meaning.
 */
#include "engine/render/NullRenderer.h"

namespace engine {

TextureId NullRenderer::CreateTexture(const Image& image) {
    if (image.empty()) return 0;
    sizes_.push_back({image.width, image.height});
    return static_cast<TextureId>(sizes_.size());
}

TextureId NullRenderer::CreateRenderTarget(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    sizes_.push_back({width, height});
    return static_cast<TextureId>(sizes_.size());
}

void NullRenderer::DestroyTexture(TextureId texture) {
    if (texture == 0 || texture > sizes_.size()) return;
    sizes_[texture - 1] = {0, 0};
    if (target_ == texture) target_ = 0;
}

Vec2i NullRenderer::TextureSize(TextureId texture) const {
    if (texture == 0 || texture > sizes_.size()) return {0, 0};
    return sizes_[texture - 1];
}

void NullRenderer::SetTarget(TextureId target) {
    if (target == target_) return;
    // An unknown or destroyed id has the size (0, 0) and selects target 0 instead; the switch is
    // counted either way.
    target_ = TextureSize(target) == Vec2i{0, 0} ? 0 : target;
    ++stats_.targetSwitches;
}

Vec2i NullRenderer::OutputSize() const {
    return target_ ? TextureSize(target_) : Vec2i{width_, height_};
}

void NullRenderer::DrawBatch(const Quad*, size_t count, BlendMode) {
    if (count == 0) return;
    stats_.quads += count;
    ++stats_.batches;
}

size_t NullRenderer::textureCount() const {
    size_t n = 0;
    for (const Vec2i& s : sizes_)
        if (s.x > 0) ++n;
    return n;
}

}  // namespace engine
