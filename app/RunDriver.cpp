#include "app/RunDriver.h"

#include "engine/app/Application.h"
#include "engine/app/FrameLoop.h"
#include "engine/input/Input.h"
#include "screens/PauseForms.h"
#include "screens/Screens.h"

void RunDriver::OnInput() {
    ++frame_;
    if (bot_) bot_->Step();
}

void RunDriver::OnUpdate() {
    if (!escapeQuits) return;
    const engine::Input& input = scene_.GetSystem<engine::Input>();
    if (!input.GetKeyDown(engine::Key::Escape)) return;
    // Escape over the start screen's settings only closes them (the forms' key control, which
    // runs after this, does that).
    if (scene_.FindObjectOfType<Settings>()) return;
    if (scene_.FindObjectOfType<GameStart>()) engine::Application::Quit();
}

void RunDriver::StartAutoplay(uint32_t seed) {
    bot_ = std::make_unique<AutoPlayer>(scene_, seed);
}

void RunDriver::StartRecording(InputLog& log) {
    recording_ = &log;
    scene_.GetSystem<engine::Input>().SetObserver([this](const engine::InputEvent& e) {
        recording_->events.push_back({frame_, e});
    });
}
