#pragma once
#include <cstdint>
#include <cstring>

// The game's own 32-bit xorshift generator (shifts 13, 17, 5), held by value. Each output uses
// the state before the advance; a seed of 0 yields 0 for ever.
class XorShiftRandom {
public:
    // Seeds with s; the seed itself is never an output.
    explicit XorShiftRandom(uint32_t s) : state(Step(s)) {}

    // A generator seeded with the low 32 bits of the clock's local date-time ticks.
    static XorShiftRandom FromClock();

    // One xorshift step.
    static constexpr uint32_t Step(uint32_t x) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    // The current state, then advances.
    uint32_t NextState() {
        const uint32_t s = state;
        state = Step(state);
        return s;
    }

    // An integer in [0, max); a negative max counts as 0 and gives 0.
    int NextInt(int max) {
        const uint64_t bound = max > 0 ? static_cast<uint64_t>(max) : 0;
        const uint64_t v = (static_cast<uint64_t>(NextState()) * bound) >> 32;
        return static_cast<int>(v);
    }

    // A float in [0, 1) with the 23 highest state bits as its mantissa.
    float NextFloat() {
        const uint32_t bits = 0x3F800000u | (NextState() >> 9);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f - 1.0f;
    }

    uint32_t state = 0;
};
