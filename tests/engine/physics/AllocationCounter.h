#pragma once
#include <cstddef>

// Counts the heap allocations this test program makes while it is alive (the global allocation
// functions are replaced in AllocationCounter.cpp).
class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    size_t count() const;
};
