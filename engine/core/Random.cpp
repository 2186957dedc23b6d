/*
 * Draws random numbers from four words of shared state: Value and both Range functions go through
 * NextUInt, so each draw moves the sequence on for all callers until InitState restarts it.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

uint32_t state[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x7F4A7C15u};

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// splitmix32 spreads one seed over the four words of state.
uint32_t SplitMix(uint32_t& x) {
    uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

}  // namespace

void Random::InitState(uint32_t seed) {
    for (auto& word : state) word = SplitMix(seed);
    // An all-zero state would produce zeros forever.
    if ((state[0] | state[1] | state[2] | state[3]) == 0) state[0] = 1;
}

uint32_t Random::NextUInt() {
    const uint32_t result = Rotl(state[1] * 5, 7) * 9;
    const uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits over 2^24 - 1 reaches both 0 and 1.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales 32 random bits to the span without a division: for Range(0, 6), a draw of 0x80000000
    // gives 3 and the largest draw gives 5.
    return static_cast<int>(min + static_cast<int64_t>((NextUInt() * span) >> 32));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine
