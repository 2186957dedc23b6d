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

// Quitting the application, asked for by game code, honoured by the platform loop.
class Application {
public:
    static void Quit() { quit_ = true; }
    static bool quitRequested() { return quit_; }
    static void ResetQuit() { quit_ = false; }

private:
    static inline bool quit_ = false;
};

// Steps frames of a fixed length without a window.
class HeadlessRunner {
public:
    // The longest run RunSeconds accepts (about 11 days of game time).
    static constexpr double kMaxSeconds = 1'000'000;

    explicit HeadlessRunner(FrameLoop& loop, float frameTime = 1.0f / 60)
        : loop_(loop), frameTime_(frameTime) {}
    // Runs `frames` frames, or fewer if the application asks to quit.
    int64_t RunFrames(int64_t frames);
    // Runs frames until `seconds` of unscaled time have passed; none for a negative, non-finite
    // or larger than kMaxSeconds time.
    int64_t RunSeconds(double seconds);

private:
    FrameLoop& loop_;
    float frameTime_;
};

}  // namespace engine
