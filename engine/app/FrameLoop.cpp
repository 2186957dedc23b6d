/*
 * Runs one frame's scene stages in a fixed order, carrying unspent time between frames in
 * accumulator_.
 */
#include "engine/app/FrameLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

void FrameLoop::Tick(float seconds) {
    Time::BeginFrame(std::clamp(seconds, 0.0f, maxFrameTime));
    scene_.RunInput();
    scene_.RunStart();
    scene_.RunUpdate();
    scene_.RunRoutines();
    scene_.RunTweens();
    accumulator_ += Time::deltaTime();
    const float step = Time::fixedDeltaTime();
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over.
    while (accumulator_ >= step && steps < maxFixedSteps) {
        scene_.RunFixedStep(step);
        accumulator_ -= step;
        ++steps;
    }
    // At the cap, whole steps still owed are dropped.
    if (steps == maxFixedSteps) accumulator_ = std::fmod(accumulator_, step);
    scene_.RunAnimate();
    scene_.RunLateUpdate();
    scene_.RunRender();
    scene_.FlushDestroys();
}

}  // namespace engine
