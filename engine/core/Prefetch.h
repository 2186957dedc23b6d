#pragma once

namespace engine {

// Hints for passes over thousands of objects spread over the heap: ask for memory a few steps
// before it is read, so the waits overlap. Nothing is read; a wrong address costs only speed.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Every cache line of [begin, end).
inline void Prefetch(const void* begin, const void* end) {
    const char* p = static_cast<const char*>(begin);
    const char* last = static_cast<const char*>(end) - 1;
    for (; p < last; p += 64) Prefetch(p);
    Prefetch(last);
}

}  // namespace engine
