#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Quad.h"

namespace engine {

// Counters of the work submitted since BeginFrame.
struct RenderStats {
    size_t quads = 0;
    size_t batches = 0;
    size_t targetSwitches = 0;
};

// The drawing interface the engine renders through. Implementations: the SDL renderer (a window
// or an offscreen surface) and the null renderer (counts work, draws nothing). Every texture id
// belongs to the renderer that made it.
class Renderer {
public:
    virtual ~Renderer();

    // A texture of RGBA pixels (rows top to bottom); 0 when it cannot be made.
    virtual TextureId CreateTexture(const Image& image) = 0;
    // A texture that can be drawn into and drawn; cleared to transparent black; 0 on failure.
    virtual TextureId CreateRenderTarget(int width, int height) = 0;
    // Replaces a region of a texture made by CreateTexture with the same region of `image`
    // (an image of the texture's size).
    virtual void UpdateTexture(TextureId texture, const RectI& region, const Image& image) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;
    // Size in texels; (0, 0) for an unknown id.
    virtual Vec2i TextureSize(TextureId texture) const = 0;

    // Draws into a render target from now on; 0 is the window or the offscreen surface.
    virtual void SetTarget(TextureId target) = 0;
    virtual TextureId target() const = 0;
    // Pixel size of the current target.
    virtual Vec2i OutputSize() const = 0;
    // Restricts drawing to a rectangle of the current target; w == 0 lifts the restriction.
    virtual void SetClip(const RectI& clip) = 0;
    // Fills the current target (within the clip) with a colour.
    virtual void Clear(const Color& color) = 0;
    // Draws quads that share a blend mode, in order.
    virtual void DrawBatch(const Quad* quads, size_t count, BlendMode blend) = 0;
    void Draw(const Quad& quad, BlendMode blend = BlendMode::Blend) { DrawBatch(&quad, 1, blend); }
    // Reads pixels of the current target; false when the renderer keeps no pixels.
    virtual bool ReadPixels(Image& out) = 0;
    // Shows the finished frame (window renderers); offscreen renderers do nothing.
    virtual void Present() = 0;

    // Starts counting a new frame's work.
    void BeginFrame() { stats_ = {}; }
    const RenderStats& stats() const { return stats_; }
    // Distinguishes renderers, so that a texture uploaded to one is uploaded again to another.
    uint64_t serial() const { return serial_; }

protected:
    Renderer();
    RenderStats stats_;

private:
    uint64_t serial_;
};

}  // namespace engine
