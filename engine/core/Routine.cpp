#include "engine/core/Routine.h"

#include <array>
#include <new>

namespace engine {

namespace {

// Frames are kept by size in steps of kStep bytes up to kLargest; larger ones are not kept.
// A sanitizer build takes every frame from the heap, so it still sees a frame used after its
// routine ended.
constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 2048;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif

struct FreeFrame {
    FreeFrame* next;
};

std::array<FreeFrame*, kLargest / kStep + 1>& FreeFrames() {
    // Never destroyed: a routine may end during static destruction.
    static auto* lists = new std::array<FreeFrame*, kLargest / kStep + 1>{};
    return *lists;
}

std::size_t SizeClass(std::size_t size) {
    return (size + kStep - 1) / kStep;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = SizeClass(size);
    if (!kKeepFrames || c >= FreeFrames().size()) return ::operator new(size);
    if (FreeFrame* f = FreeFrames()[c]) {
        FreeFrames()[c] = f->next;
        return f;
    }
    return ::operator new(c* kStep);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = SizeClass(size);
    if (!kKeepFrames || c >= FreeFrames().size()) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = FreeFrames()[c];
    FreeFrames()[c] = f;
}

bool Routine::Resume() {
    if (Done()) return false;
    handle_.resume();
    if (auto error = std::exchange(handle_.promise().error, nullptr)) std::rethrow_exception(error);
    return !handle_.done();
}

}  // namespace engine
