/*
 * Replaces the global allocation functions with versions over malloc and free that bump an atomic
 * counter, which AllocationCount reads.
 */
#include "heap/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gAllocations{0};

void* CountedAlloc(std::size_t n) noexcept {
    // Counted before malloc runs, so a failed request counts too.
    ++gAllocations;
    // malloc(0) may return null, which would look like a failure, so zero asks for one byte.
    return std::malloc(n ? n : 1);
}
}  // namespace

size_t AllocationCount() {
    return gAllocations.load();
}

void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    // Forwarding counts an array once, inside the scalar form.
    return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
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
