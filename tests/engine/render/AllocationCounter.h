#pragma once
#include <cstddef>

// Allocations made so far by this test program through the global allocation functions
// (replaced in AllocationCounter.cpp to count them).
size_t AllocationCount();
