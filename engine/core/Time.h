#pragma once
#include <cstdint>

namespace engine {

// Frame time, read by everything and advanced by the frame loop.
class Time {
public:
    // Scaled seconds of the current frame.
    static float deltaTime() { return delta_; }
    // Unscaled seconds of the current frame.
    static float unscaledDeltaTime() { return unscaledDelta_; }
    // Scaled seconds since start.
    static double time() { return time_; }
    // Unscaled seconds since start.
    static double unscaledTime() { return unscaledTime_; }
    // Frames begun since start.
    static int64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // Seconds per physics step.
    static float fixedDeltaTime() { return fixedDelta_; }

    // Starts a frame of the given unscaled length (the frame loop calls this).
    static void BeginFrame(float unscaledSeconds);
    // Back to time zero (tests, a new scene).
    static void Reset();

private:
    static inline float delta_ = 0, unscaledDelta_ = 0, timeScale_ = 1, fixedDelta_ = 1.0f / 60;
    static inline double time_ = 0, unscaledTime_ = 0;
    static inline int64_t frameCount_ = 0;
};

}  // namespace engine
