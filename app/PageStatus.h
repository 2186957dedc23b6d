#pragma once
#include <cstdint>

namespace engine {
class Scene;
}

// Tells the browser page what the game shows: the frame count and the player's place every
// frame; a few times a second the tappable buttons (form, name, screen centre), the screen
// size and whether the sound mixer is open. The page's tests read it to find the consent and start
// buttons and to see the player move. Does nothing outside a browser.
class PageStatus {
public:
    explicit PageStatus(engine::Scene& scene) : scene_(scene) {}
    // After each presented frame.
    void Publish();

private:
    void PublishButtons();
    engine::Scene& scene_;
    int64_t frame_ = 0;
};
