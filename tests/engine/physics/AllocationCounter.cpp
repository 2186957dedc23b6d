// Replaces the global allocation functions of this test program to count what a stretch of code
// allocates; counting is off unless a CountAllocations is alive.
#include "engine/physics/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Atomic because other threads may allocate while a count is running.
std::atomic<bool> gCounting{false};
std::atomic<size_t> gCount{0};

// Returns null on failure instead of throwing, so that the nothrow forms can pass it on and plain
// operator new can turn it into bad_alloc.
void* Allocate(std::size_t n) noexcept {
    if (gCounting.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure.
    return std::malloc(n ? n : 1);
}

}  // namespace

CountAllocations::CountAllocations() {
    // The switch and the count are shared by all instances, so keep one alive at a time: a second
    // would zero the first one's count, and its end would stop the counting.
    gCount = 0;
    gCounting = true;
}
CountAllocations::~CountAllocations() {
    gCounting = false;
}
size_t CountAllocations::count() const {
    return gCount.load();
}

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
