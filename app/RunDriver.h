#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/AutoPlayer.h"
#include "app/InputLog.h"
#include "engine/core/Scene.h"

// The parts of a run the executable adds around the game: the bot's turn before the input
// stage, the recording of every input event by frame, desktop keys. One per scene.
class RunDriver : public engine::SceneSystem {
public:
    explicit RunDriver(engine::Scene& scene) : scene_(scene) {}
    // Before the input system, so what the bot injects is read in the same frame.
    int order() const override { return -200; }
    void OnInput() override;
    void OnUpdate() override;

    // Lets the bot play.
    void StartAutoplay(uint32_t seed);
    // Records every event that reaches the game into `log`, by frame.
    void StartRecording(InputLog& log);
    // Escape on the start screen closes the game (a desktop comfort); over the settings form it
    // only closes that.
    bool escapeQuits = false;

    int64_t frame() const { return frame_; }
    AutoPlayer* bot() { return bot_.get(); }

private:
    engine::Scene& scene_;
    std::unique_ptr<AutoPlayer> bot_;
    InputLog* recording_ = nullptr;
    int64_t frame_ = 0;
};
