// The SDL backend of the renderer: SDL_Renderer on a window or on a software surface.
#include <SDL.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"

namespace engine {
namespace {

// Clamps before scaling, so the cast gets at most 255.5, which truncates to 255. The added half
// rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 0.25 gives 64.25, cut to 64.
Uint8 Channel(float v) {
    if (v <= 0) return 0;
    if (v >= 1) return 255;
    return static_cast<Uint8>(v * 255.0f + 0.5f);
}

SDL_BlendMode ToSdl(BlendMode blend) {
    switch (blend) {
        case BlendMode::None: return SDL_BLENDMODE_NONE;
        case BlendMode::Blend: return SDL_BLENDMODE_BLEND;
        case BlendMode::Add: return SDL_BLENDMODE_ADD;
        // MOD multiplies the target's colour by the source's and leaves the target's alpha as it
        // was.
        case BlendMode::Multiply: return SDL_BLENDMODE_MOD;
    }
    return SDL_BLENDMODE_BLEND;
}

// Works in two modes: with a surface it draws offscreen in software and Present does nothing;
// without one it draws through a window's SDL_Renderer that somebody else owns. Textures are
// handed out as ids into textures_, and target_ mirrors the target set in SDL, so target changes
// must go through SetTarget or be undone before returning.
class SdlBackend final : public Renderer {
public:
    SdlBackend(SDL_Renderer* renderer, SDL_Surface* surface, bool owns)
        : renderer_(renderer), surface_(surface), owns_(owns) {}

    ~SdlBackend() override {
        // Textures go first, because destroying an SDL renderer also frees its textures and would
        // leave these pointers dangling. The surface goes last, since the software renderer draws
        // into it. A renderer that is not owned must still be alive here, as its textures are
        // released through it.
        for (SDL_Texture* t : textures_)
            if (t) SDL_DestroyTexture(t);
        if (owns_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    TextureId CreateTexture(const Image& image) override {
        if (image.empty()) return 0;
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width,
                                           image.height);
        if (!t) return Failed("texture");
        // The pitch is in bytes: four per pixel, with no padding between rows.
        SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
        return Keep(t);
    }

    TextureId CreateRenderTarget(int width, int height) override {
        if (width <= 0 || height <= 0) return 0;
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) return Failed("render target");
        // Clearing needs the new texture as SDL's target, so the current one is put back
        // afterwards. This bypasses SetTarget, which keeps target_ true and the switch out of the
        // stats.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, t);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        // A new target's pixels are undefined until they are written.
        SDL_RenderClear(renderer_);
        SDL_SetRenderTarget(renderer_, previous);
        return Keep(t);
    }

    void UpdateTexture(TextureId texture, const RectI& region, const Image& image) override {
        SDL_Texture* t = Find(texture);
        // A region that is empty or reaches outside the image is ignored whole, not trimmed,
        // because the upload below reads straight from the image's memory.
        if (!t || region.w <= 0 || region.h <= 0 || region.x < 0 || region.y < 0 ||
            region.x + region.w > image.width || region.y + region.h > image.height)
            return;
        const SDL_Rect r{region.x, region.y, region.w, region.h};
        // Byte offset of the region's first pixel. In an image 10 wide, a region at (2, 3) starts
        // at (3 * 10 + 2) * 4 = 128; the pitch stays the full row of 40 bytes, so each following
        // row begins below the last.
        const size_t at = (static_cast<size_t>(region.y) * static_cast<size_t>(image.width) +
                           static_cast<size_t>(region.x)) *
                          4;
        SDL_UpdateTexture(t, &r, image.rgba.data() + at, image.width * 4);
    }

    void DestroyTexture(TextureId texture) override {
        SDL_Texture* t = Find(texture);
        if (!t) return;
        // Drawing goes back to the window or surface before the texture disappears, so target_
        // never names a destroyed one.
        if (target_ == texture) SetTarget(0);
        SDL_DestroyTexture(t);
        // The slot is emptied but not reused, so an old id finds nothing instead of a newer
        // texture.
        textures_[texture - 1] = nullptr;
    }

    Vec2i TextureSize(TextureId texture) const override {
        SDL_Texture* t = Find(texture);
        if (!t) return {0, 0};
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        return {w, h};
    }

    void SetTarget(TextureId target) override {
        if (target == target_) return;
        SDL_Texture* t = Find(target);
        // An id that finds no texture falls back to 0; `t` is then null, which SDL takes as its
        // default target.
        if (target && !t) target = 0;
        SDL_SetRenderTarget(renderer_, t);
        target_ = target;
        ++stats_.targetSwitches;
    }
    TextureId target() const override { return target_; }

    Vec2i OutputSize() const override {
        if (target_) return TextureSize(target_);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        return {w, h};
    }

    void SetClip(const RectI& clip) override {
        if (clip.w <= 0) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        const SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(renderer_, &r);
    }

    // Leaves SDL's draw colour and blend mode changed; DrawBatch and DrawQuad set what they need
    // again before drawing.
    void Clear(const Color& color) override {
        SDL_SetRenderDrawColor(renderer_, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        if (SDL_RenderIsClipEnabled(renderer_)) {
            // RenderClear ignores the clip rectangle; a filled rectangle honours it.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(renderer_, &clip);
            return;
        }
        SDL_RenderClear(renderer_);
    }

    void DrawBatch(const Quad* quads, size_t count, BlendMode blend) override {
        if (count == 0) return;
        stats_.quads += count;
        // One call counts as one batch, though each quad becomes its own SDL call.
        ++stats_.batches;
        const SDL_BlendMode mode = ToSdl(blend);
        // Applies to the plain fills in DrawQuad; textures carry a blend mode of their own, set
        // there.
        SDL_SetRenderDrawBlendMode(renderer_, mode);
        for (size_t i = 0; i < count; ++i) DrawQuad(quads[i], mode);
    }

    bool ReadPixels(Image& out) override {
        const Vec2i size = OutputSize();
        out.width = size.x;
        out.height = size.y;
        // Sized before the read, so on failure `out` holds transparent black at the target's size.
        out.rgba.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 0);
        return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), size.x * 4) == 0;
    }

    void Present() override {
        if (!surface_) SDL_RenderPresent(renderer_);
    }

private:
    // Expects DrawBatch to have set the draw blend mode.
    void DrawQuad(const Quad& q, SDL_BlendMode mode) {
        const SDL_FRect dst{q.dest.x, q.dest.y, q.dest.w, q.dest.h};
        SDL_Texture* t = Find(q.texture);
        // Texture 0, or an id no longer in the table, draws a rectangle of the tint; flips and
        // rotation do not apply to it.
        if (!t) {
            SDL_SetRenderDrawColor(renderer_, Channel(q.tint.r), Channel(q.tint.g), Channel(q.tint.b), Channel(q.tint.a));
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        // SDL keeps blend mode, colour and alpha on the texture itself, so they are set for every
        // quad; otherwise one would inherit the tint of the last quad that used the same texture.
        SDL_SetTextureBlendMode(t, mode);
        SDL_SetTextureColorMod(t, Channel(q.tint.r), Channel(q.tint.g), Channel(q.tint.b));
        SDL_SetTextureAlphaMod(t, Channel(q.tint.a));
        const SDL_Rect src{q.source.x, q.source.y, q.source.w, q.source.h};
        // A source without width means the whole texture.
        const SDL_Rect* srcp = q.source.w > 0 ? &src : nullptr;
        const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
        if (q.rotation == 0 && flip == 0) {
            SDL_RenderCopyF(renderer_, t, srcp, &dst);
            return;
        }
        // SDL measures this point from the top-left corner of `dst` and turns clockwise by degrees
        // around it.
        const SDL_FPoint centre{q.pivot.x, q.pivot.y};
        SDL_RenderCopyExF(renderer_, t, srcp, &dst, q.rotation, &centre, static_cast<SDL_RendererFlip>(flip));
    }

    // Ids are slot + 1, which keeps 0 free to mean no texture: the first one kept gets id 1 and
    // sits in slot 0. Gives null for 0, an id past the end or a destroyed texture.
    SDL_Texture* Find(TextureId id) const {
        if (id == 0 || id > textures_.size()) return nullptr;
        return textures_[id - 1];
    }
    TextureId Keep(SDL_Texture* t) {
        textures_.push_back(t);
        return static_cast<TextureId>(textures_.size());
    }
    TextureId Failed(const char* what) {
        Log::Error("renderer: cannot make a {}: {}", what, SDL_GetError());
        return 0;
    }

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    bool owns_;
    std::vector<SDL_Texture*> textures_;
    TextureId target_ = 0;
};

}  // namespace

// Throws when SDL cannot make the surface or its renderer. On success the backend owns both and
// frees them in its destructor.
std::unique_ptr<Renderer> SdlRenderer::Offscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
    return std::make_unique<SdlBackend>(r, surface, true);
}

// Borrows the window's SDL_Renderer, which must outlive the result; null in gives null out.
std::unique_ptr<Renderer> SdlRenderer::ForWindow(void* sdlRenderer) {
    if (!sdlRenderer) return nullptr;
    return std::make_unique<SdlBackend>(static_cast<SDL_Renderer*>(sdlRenderer), nullptr, false);
}

}  // namespace engine
