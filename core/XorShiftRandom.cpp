/*
 * Seeds a generator by cutting the engine clock's ticks to 32 bits.
 */
#include "core/XorShiftRandom.h"

#include "engine/core/Clock.h"

XorShiftRandom XorShiftRandom::FromClock() {
    return XorShiftRandom(static_cast<uint32_t>(static_cast<uint64_t>(engine::Clock::NowTicks())));
}
