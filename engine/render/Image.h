#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// RGBA pixels, 8 bits per channel, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at (x, y); transparent black outside the image.
    Color At(int x, int y) const;
    bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
