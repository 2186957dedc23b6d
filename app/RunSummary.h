#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a headless run did, from the session's counters: the same seed and frame time give the
// same text, byte for byte.
std::string RunSummaryText(double gameSeconds, int64_t frames);

// A digest of the game state that a replay must reproduce at the same frame: the player's
// place, health and level, the floor, the live enemies and the run clock.
std::string StateDigest();

// Wall-clock frame times; reported beside the summary (they differ from machine to machine).
class FrameTimes {
public:
    void Add(double seconds) { samples_.push_back(seconds); }
    void Reserve(size_t frames) { samples_.reserve(frames); }
    // The sample at quantile q (0 the shortest, 1 the longest) in seconds; 0 without samples.
    double Quantile(double q) const;
    // "frame time: median X ms, p99 Y ms, max Z ms".
    std::string Text() const;

private:
    std::vector<double> samples_;
};
