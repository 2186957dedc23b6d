#pragma once
#include <cstdint>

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

// One textured or coloured quad in target pixels.
struct Quad {
    TextureId texture = 0;
    RectI source;  // texel region; w == 0 means the whole texture
    RectF dest;    // before rotation
    Color tint = Color::White();
    float rotation = 0;  // degrees, clockwise on screen, about `pivot`
    Vec2 pivot{0, 0};    // rotation centre, in pixels from dest's top-left
    bool flipX = false, flipY = false;
};

}  // namespace engine
