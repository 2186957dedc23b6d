// Replaces the global operator new and delete of the executable that links this file, so that
// the stress run and the benchmarks can count heap allocations per frame. Left out of sanitizer
// builds, whose runtime brings its own operators to track every block.
#include "app/HeapCount.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

#include <cstdlib>
#include <new>

namespace {

// Routes the replaced forms of operator new through two helpers, one for default and one for
// explicit alignment, which count the call and then take the block from the C library. Both
// helpers go on asking the installed new handler for help until a block comes, the handler throws,
// or no handler is left and bad_alloc is thrown. The nothrow forms turn such an exception into
// null. The delete forms end in free, which releases memory from either helper.
void* Allocate(std::size_t size) {
    HeapCount::Add();
    // malloc may answer a request for zero bytes with null, which the loop below would take for
    // exhausted memory, while operator new owes its caller a non-null pointer.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        // Read again on each round, because the handler may have installed another one or removed
        // itself.
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    HeapCount::Add();
    // An example of the rounding below: 20 bytes at alignment 16 give (20 + 15) / 16 * 16 = 32,
    // and 0 bytes give one whole 16.
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = (size == 0 ? align : (size + align - 1) / align * align);
    for (;;) {
        if (void* p = std::aligned_alloc(align, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// Its constructor runs during static initialisation, so linking this file is enough to have
// HeapCount::Enable called.
struct Enable {
    Enable() { HeapCount::Enable(); }
} enable;

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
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
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

#endif
