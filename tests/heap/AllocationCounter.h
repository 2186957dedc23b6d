#pragma once
#include <cstddef>

// Allocations made so far by this test program through the global allocation functions
// (replaced in AllocationCounter.cpp to count them; linked only into the suites that ask).
size_t AllocationCount();

// The allocations made while it is alive.
class CountAllocations {
public:
    CountAllocations() : start_(AllocationCount()) {}
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    size_t count() const { return AllocationCount() - start_; }

private:
    size_t start_;
};
