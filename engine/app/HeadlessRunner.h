#pragma once
#include <cstdint>

#include "engine/app/FrameLoop.h"

namespace engine {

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
