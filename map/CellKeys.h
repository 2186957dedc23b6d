#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/tilemap/Tilemap.h"

// The integer key of a cell under fixed tile-map bounds, in 32-bit wrap-around arithmetic:
// width * (x - xMin) + (y - yMin). Unique only for cells inside bounds no taller than wide.
struct CellKeys {
    int32_t xMin = 0;
    int32_t yMin = 0;
    uint32_t width = 0;

    explicit CellKeys(const engine::BoundsInt& b) {
        const int32_t x0 = b.position.x, x1 = b.position.x + b.size.x;
        const int32_t y0 = b.position.y, y1 = b.position.y + b.size.y;
        xMin = std::min(x0, x1);
        yMin = std::min(y0, y1);
        width = static_cast<uint32_t>(std::max(x0, x1)) - static_cast<uint32_t>(xMin);
    }
    int operator()(int x, int y) const {
        const uint32_t k = width * (static_cast<uint32_t>(x) - static_cast<uint32_t>(xMin)) +
                           (static_cast<uint32_t>(y) - static_cast<uint32_t>(yMin));
        return static_cast<int32_t>(k);
    }
};
