/*
 * Keeps one set of counters for the current run and one for the session, and updates both on each
 * event; StartRun resets only the run's.
 */
#include "core/RunStats.h"

#include <algorithm>

void RunStats::StartRun() {
    current_ = RunCounters{};
    current_.runs = 1;
    ++session_.runs;
}

void RunStats::Kill() {
    ++current_.kills;
    ++session_.kills;
}

void RunStats::Coin() {
    ++current_.coins;
    ++session_.coins;
}

void RunStats::Death() {
    ++current_.deaths;
    ++session_.deaths;
}

void RunStats::Floor(int floorNumber) {
    // The caller's floor 0 is stored as 1.
    current_.floor = floorNumber + 1;
    current_.deepestFloor = std::max(current_.deepestFloor, current_.floor);
    session_.floor = current_.floor;
    // If the session reached floor 6, a new run on floor 2 leaves this at 6.
    session_.deepestFloor = std::max(session_.deepestFloor, current_.floor);
}

void RunStats::Level(int level) {
    current_.level = level;
    current_.highestLevel = std::max(current_.highestLevel, level);
    session_.level = level;
    session_.highestLevel = std::max(session_.highestLevel, level);
}

void RunStats::ResetSession() {
    current_ = RunCounters{};
    session_ = RunCounters{};
}
