#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

// Broken-down local date and time.
struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Local wall clock as 100-ns ticks since 0001-01-01 00:00 (the usual date-time tick count).
// Tests and reproducible runs pin it or give it a source of their own.
class Clock {
public:
    // Local date-time now, in ticks.
    static int64_t NowTicks();
    // Local date-time now, broken down.
    static DateTime Now() { return FromTicks(NowTicks()); }

    // Replaces the wall clock; nullptr goes back to the real one.
    static void SetSource(std::function<int64_t()> source);
    // Pins the clock at a fixed tick count (each call to NowTicks returns it).
    static void Pin(int64_t ticks);
    static void Unpin() { SetSource(nullptr); }
    // Starts the clock at `startTicks` and moves it with the game's unscaled time
    // (Time::unscaledTime()), so a run of fixed frames reads the same times on every replay
    // while the clock still advances from frame to frame.
    static void FollowGameTime(int64_t startTicks);
    // The start time of a seeded run: a fixed date whose low 32 bits (the game's generator
    // seeds) are the seed.
    static int64_t SeededStart(uint32_t seed);

    static int64_t ToTicks(const DateTime& t);
    static DateTime FromTicks(int64_t ticks);

    // Formats with yyyy, MM, dd, HH, mm, ss and fff; every other character is copied.
    static std::string Format(const DateTime& t, const std::string& pattern);
    static std::string FormatNow(const std::string& pattern) { return Format(Now(), pattern); }

    static constexpr int64_t kTicksPerSecond = 10'000'000;
};

}  // namespace engine
