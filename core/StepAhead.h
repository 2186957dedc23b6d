#pragma once
#include <array>
#include <cstddef>

#include "engine/core/Prefetch.h"

// Thousands of objects of one kind step one after another every frame, each reading parts of
// its own that lie apart on the heap, so each step would wait on memory in turn. An owner's
// StepAhead remembers the memory the two owners that stepped right after it read the frame
// before, and asks for it as the owner starts its step: the waits overlap with the step before.
// Only plain addresses are kept and nothing is read through them, so an owner that changed or
// went away costs nothing but the wasted asking. One chain per Owner type, main thread only.
template <class Owner, size_t N>
class StepAhead {
public:
    using Lines = std::array<const void*, N>;

    StepAhead() = default;
    StepAhead(const StepAhead&) = delete;
    StepAhead& operator=(const StepAhead&) = delete;
    ~StepAhead() {
        if (last_ == this) last_ = nullptr;
        if (beforeLast_ == this) beforeLast_ = nullptr;
    }

    // At the start of the owner's step, with the memory this step reads.
    void Step(const Lines& own) {
        for (const void* p : next_) engine::Prefetch(p);
        for (const void* p : afterNext_) engine::Prefetch(p);
        if (last_) last_->next_ = own;
        if (beforeLast_) beforeLast_->afterNext_ = own;
        beforeLast_ = last_;
        last_ = this;
    }

private:
    Lines next_{};
    Lines afterNext_{};
    static inline StepAhead* last_ = nullptr;
    static inline StepAhead* beforeLast_ = nullptr;
};
