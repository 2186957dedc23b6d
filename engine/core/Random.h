#pragma once
#include <cstdint>

namespace engine {

// The engine's global random generator (xoshiro128**), seedable for reproducible runs.
// Separate from any generator the game keeps itself.
class Random {
public:
    // Reseeds; the same seed gives the same sequence.
    static void InitState(uint32_t seed);
    // Float in [0, 1], both ends included.
    static float Value();
    // Integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max], both ends included.
    static float Range(float min, float max);
    // Raw 32 random bits.
    static uint32_t NextUInt();
};

}  // namespace engine
