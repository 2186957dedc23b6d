/*
 * Reads single pixels of an image as float colours.
 */
#include "engine/render/Image.h"

namespace engine {

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Four bytes per pixel: at width 10, (2, 1) starts at byte 48.
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

}  // namespace engine
