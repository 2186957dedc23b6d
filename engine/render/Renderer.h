#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A texture or render target owned by one renderer; 0 is none (a quad without a texture is a
// filled rectangle of its tint).
using TextureId = uint32_t;

// How a quad's colour combines with what is under it.
enum class BlendMode {
    None,      // replaces
    Blend,     // alpha blending (sprites)
    Add,       // adds colour times alpha (lights into the light map)
    Multiply,  // multiplies by the colour (the light map over the world)
};

// A rectangle in pixels, y down, origin at the top-left of the target.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};
struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
};

// RGBA pixels, 8 bits per channel, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at (x, y); transparent black outside the image.
    Color At(int x, int y) const;
    bool empty() const { return width <= 0 || height <= 0; }
};

// One textured or coloured quad in target pixels.
struct Quad {
    TextureId texture = 0;
    RectI source;   // texel region; w == 0 means the whole texture
    RectF dest;     // before rotation
    Color tint = Color::White();
    float rotation = 0;  // degrees, clockwise on screen, about `pivot`
    Vec2 pivot{0, 0};    // rotation centre, in pixels from dest's top-left
    bool flipX = false, flipY = false;
};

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

// Draws nothing; keeps texture sizes and counts the work (tests, headless runs, benchmarks).
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 1280, int height = 720) : width_(width), height_(height) {}

    TextureId CreateTexture(const Image& image) override;
    TextureId CreateRenderTarget(int width, int height) override;
    void DestroyTexture(TextureId texture) override;
    Vec2i TextureSize(TextureId texture) const override;
    void SetTarget(TextureId target) override;
    TextureId target() const override { return target_; }
    Vec2i OutputSize() const override;
    void SetClip(const RectI&) override {}
    void Clear(const Color&) override {}
    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override;
    bool ReadPixels(Image&) override { return false; }
    void Present() override {}
    size_t textureCount() const;

private:
    int width_, height_;
    TextureId target_ = 0;
    std::vector<Vec2i> sizes_;  // by id - 1; (0, 0) once destroyed
};

// Makes SDL renderers; the only place that knows SDL's renderer API.
class SdlRenderer {
public:
    // A renderer drawing into an offscreen surface of the given size (SDL's software renderer;
    // needs no display). Throws std::runtime_error when SDL cannot make it.
    static std::unique_ptr<Renderer> Offscreen(int width, int height);
    // Wraps the SDL_Renderer of a window (engine::Window::nativeRenderer()); the window keeps
    // owning it. Nullptr for a null handle.
    static std::unique_ptr<Renderer> ForWindow(void* sdlRenderer);
};

}  // namespace engine
