#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

// What a routine waits for before its next step.
struct Wait {
    enum class Kind { NextFrame, Seconds, SecondsRealtime };
    Kind kind = Kind::NextFrame;
    double seconds = 0;
};

// Awaitables for routines: co_await NextFrame{}; co_await WaitForSeconds{0.5f};
struct NextFrame {};
// Seconds of scaled game time.
struct WaitForSeconds {
    float seconds = 0;
};
// Seconds of unscaled time.
struct WaitForSecondsRealtime {
    float seconds = 0;
};

// A resumable piece of work spread over frames, written as a C++20 coroutine returning
// Routine. Start it on a component (Component::StartRoutine); the scene resumes it when its
// wait is over. It can also be stepped by hand (Resume), which is how routines wrap routines.
class Routine {
public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;
        // Frames come from a free list by size, so a routine started every hit allocates
        // nothing once a frame of its size has been used (main thread only, as routines are).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        coro::suspend_always await_transform(NextFrame) {
            wait = {Wait::Kind::NextFrame, 0};
            return {};
        }
        coro::suspend_always await_transform(WaitForSeconds w) {
            wait = {Wait::Kind::Seconds, w.seconds};
            return {};
        }
        coro::suspend_always await_transform(WaitForSecondsRealtime w) {
            wait = {Wait::Kind::SecondsRealtime, w.seconds};
            return {};
        }
        coro::suspend_always await_transform(Wait w) {
            wait = w;
            return {};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Runs the routine to its next wait. Returns false when it has finished; an exception
    // thrown by the routine is rethrown here (and the routine counts as finished).
    bool Resume();
    bool Done() const { return !handle_ || handle_.done(); }
    // The wait the routine is suspended on.
    Wait PendingWait() const { return handle_ ? handle_.promise().wait : Wait{}; }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_ = nullptr;
};

// Identifies a started routine; stopping a finished one does nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
