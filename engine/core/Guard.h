#pragma once
#include <exception>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

// Runs one engine callback; an exception is logged at error level and the frame goes on.
template <class F>
void Guard(const char* what, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        Log::Error("{}: {}", what, e.what());
    } catch (...) {
        Log::Error("{}: unknown exception", what);
    }
}

}  // namespace engine
