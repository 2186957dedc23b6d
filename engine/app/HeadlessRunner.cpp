/*
 * Drives FrameLoop with a constant frame time, checking for a quit before each frame.
 */
#include "engine/app/HeadlessRunner.h"

#include <cmath>

#include "engine/app/Application.h"

namespace engine {

int64_t HeadlessRunner::RunFrames(int64_t frames) {
    int64_t ran = 0;
    while (ran < frames && !Application::quitRequested()) {
        loop_.Tick(frameTime_);
        ++ran;
    }
    return ran;
}

int64_t HeadlessRunner::RunSeconds(double seconds) {
    if (!(seconds >= 0 && seconds <= kMaxSeconds)) return 0;
    // Rounds up: 0.6 seconds at 0.25 per frame is 2.4, so 3 frames.
    const auto frames = static_cast<int64_t>(std::ceil(seconds / frameTime_ - 1e-9));
    return RunFrames(frames);
}

}  // namespace engine
