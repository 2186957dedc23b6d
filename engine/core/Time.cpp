/*
 * Advances the shared scaled and unscaled clocks frame by frame.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(float unscaledSeconds) {
    unscaledDelta_ = unscaledSeconds;
    delta_ = unscaledSeconds * timeScale_;
    unscaledTime_ += unscaledSeconds;
    // At a timeScale_ of 0 this stands still while unscaledTime_ runs on.
    time_ += delta_;
    ++frameCount_;
}

void Time::Reset() {
    delta_ = unscaledDelta_ = 0;
    time_ = unscaledTime_ = 0;
    frameCount_ = 0;
    timeScale_ = 1;
}

}  // namespace engine
