#pragma once
#include <cstdint>

namespace engine {

class Scene;

// The frame, in order: input and UI events; first-frame and per-frame steps; routines and
// tweens; physics in fixed steps; animators and late per-frame steps; drawing and deferred
// destroys. The platform calls Tick once per frame.
class FrameLoop {
public:
    explicit FrameLoop(Scene& scene) : scene_(scene) {}

    // Runs one frame of `seconds` unscaled time. Long frames are clamped to maxFrameTime so
    // that physics cannot spiral.
    void Tick(float seconds);

    float maxFrameTime = 0.25f;
    // Physics steps at most this many times per frame; the rest of the backlog is dropped.
    int maxFixedSteps = 8;
    Scene& scene() { return scene_; }

private:
    Scene& scene_;
    float accumulator_ = 0;
};

}  // namespace engine
