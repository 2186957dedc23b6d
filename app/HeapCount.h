#pragma once
#include <atomic>
#include <cstdint>

// Heap allocations through operator new since the process started. Only an executable that
// links in app/heap/CountingNew.cpp counts them (the game and the benchmarks); a sanitizer
// build keeps the sanitizer's own operators and counts nothing.
class HeapCount {
public:
    static bool Counting() { return counting_.load(std::memory_order_relaxed); }
    static uint64_t Allocations() { return allocations_.load(std::memory_order_relaxed); }

    // For the counting operators only.
    static void Add() { allocations_.fetch_add(1, std::memory_order_relaxed); }
    static void Enable() { counting_.store(true, std::memory_order_relaxed); }

private:
    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<uint64_t> allocations_{0};
};
