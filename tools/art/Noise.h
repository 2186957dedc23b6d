#pragma once
#include <cmath>
#include <cstdint>

namespace art {

// Integer hashing for every random-looking detail: no library generator, so the pictures are the
// same on every platform.
inline uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
inline uint32_t Hash(int x, int y, uint32_t seed) {
    return Hash(static_cast<uint32_t>(x) * 0x9E3779B1U ^
                Hash(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
}
// 0..1 from a cell.
inline float Rand01(int x, int y, uint32_t seed) {
    return (Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}

// Value noise that wraps every `period` cells (0..1), for tiles that repeat without seams.
inline float ValueNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) {
        return Rand01(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

}  // namespace art
