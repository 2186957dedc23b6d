/*
 * Draws a UI rectangle as one textured or plain quad. Both Populate methods get the rectangle from
 * DrawRect, work out a texel region and end in AddQuad, which drops quads without area or alpha.
 * For a filled image the rectangle is cut first and the texels follow from the cut, so the picture
 * is cropped, not squeezed.
 */
#include "engine/ui/Image.h"

#include "engine/core/Reflection.h"
#include "engine/ui/RawImage.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

ENGINE_REGISTER_COMPONENT(Image, "Image");
ENGINE_REGISTER_COMPONENT(RawImage, "RawImage");

// With x -50 and width 100, a horizontal fill of 0.25 gives width 25: x stays -50, or becomes 25
// for fillOrigin 1, keeping the right edge at 50.
Rect Image::FilledRect(const Rect& full) const {
    if (type != ImageType::Filled) return full;
    const float f = std::clamp(fillAmount, 0.0f, 1.0f);
    Rect r = full;
    if (fillMethod == FillMethod::Horizontal) {
        r.width = full.width * f;
        if (fillOrigin == 1) r.x = full.x + full.width - r.width;
    } else {
        r.height = full.height * f;
        if (fillOrigin == 1) r.y = full.y + full.height - r.height;
    }
    return r;
}

void Image::Populate(UIDrawContext& ctx) {
    const RectTransform* rt = DrawRect(ctx);
    if (!rt) return;
    const Rect full = rt->rect();
    const Rect part = FilledRect(full);
    TextureId texture = 0;
    RectI source;
    if (sprite && sprite->texture && ctx.renderer()) {
        texture = sprite->texture->Upload(*ctx.renderer());
        source = sprite->rect;
        // A sprite rectangle of zero width stands for the whole texture.
        if (source.w == 0) source = {0, 0, sprite->texture->width(), sprite->texture->height()};
        // The texel region shrinks with the rectangle; texels run y down.
        if (full.width > 0 && full.height > 0 && part.width > 0 && part.height > 0) {
            const float u0 = (part.x - full.x) / full.width, u1 = (part.x + part.width - full.x) / full.width;
            const float v0 = (part.y - full.y) / full.height, v1 = (part.y + part.height - full.y) / full.height;
            const int x0 = source.x + static_cast<int>(std::lround(u0 * source.w));
            const int x1 = source.x + static_cast<int>(std::lround(u1 * source.w));
            // The v axis is flipped: a quarter filled from the bottom of a sprite 64 texels high
            // gives rows 48 to 64.
            const int y0 = source.y + static_cast<int>(std::lround((1 - v1) * source.h));
            const int y1 = source.y + static_cast<int>(std::lround((1 - v0) * source.h));
            // A thin sliver can round to no texels at all, so at least one is kept.
            source = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
        }
    }
    ctx.AddQuad(*rt, part, texture, source, DrawColor(ctx));
}

void RawImage::Populate(UIDrawContext& ctx) {
    const RectTransform* rt = DrawRect(ctx);
    if (!rt) return;
    TextureId id = 0;
    Vec2i size{0, 0};
    if (Renderer* r = ctx.renderer()) {
        // A render texture wins over a plain one. Without a renderer the id stays 0, but the quad
        // is still added and can be counted.
        if (renderTexture) {
            id = renderTexture->Target(*r);
            size = {renderTexture->width(), renderTexture->height()};
        } else if (texture) {
            id = texture->Upload(*r);
            size = {texture->width(), texture->height()};
        }
    }
    RectI source;
    if (id) {
        const int x0 = static_cast<int>(std::lround(uvRect.x * size.x));
        const int x1 = static_cast<int>(std::lround((uvRect.x + uvRect.width) * size.x));
        // uvRect starts at the bottom: y 0.5 with height 0.5 on 100 rows selects rows 0 to 50, the
        // upper half.
        const int y0 = static_cast<int>(std::lround((1 - uvRect.y - uvRect.height) * size.y));
        const int y1 = static_cast<int>(std::lround((1 - uvRect.y) * size.y));
        source = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    }
    ctx.AddQuad(*rt, rt->rect(), id, source, DrawColor(ctx));
}

void Image::Reflect(Fields<Image>& f) {
    f.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount);
}

void RawImage::Reflect(Fields<RawImage>& f) {
    f.Base<Graphic>().Field("uvRect", &RawImage::uvRect);
}

}  // namespace engine::ui
