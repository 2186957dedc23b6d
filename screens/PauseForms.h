#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "ui/BaseUIForms.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// Whether the form `name` has been loaded and is showing now.
bool FormShowing(const std::string& name);

// The pause form over a run: "Stop" true while it shows. Resume raises "Stop" false; give up
// ends the run the way death does, so "Over" and the reset follow.
class Pause : public Quorvel::BaseUIForms {
public:
    // Binds the buttons once and pauses the game.
    void Init() override;
    void Resume();
    void OpenSettings();
    void GiveUp();
    // Opens the pause form over a run in play: never without the HUD, nor over the level-up or
    // game-over forms, nor twice. True when it opened.
    static bool TryOpen();
    static void Reflect(engine::Fields<Pause>& f);

    engine::ui::Button* ResumeButton = nullptr;
    engine::ui::Button* SettingsButton = nullptr;
    engine::ui::Button* GiveUpButton = nullptr;
};

// The HUD's pause button; Escape, P and a pad's Start open the pause form (and close it again),
// and so does the window losing the focus or the app going to the background.
class PauseButton : public engine::Component {
public:
    // Binds the click once.
    void Init();
    void OnUpdate() override;
    static void Reflect(engine::Fields<PauseButton>&) {}

    engine::ui::Button* button = nullptr;
};

// Music and effects volumes, hit flashes and the joystick's side, saved at every change and
// applied at once. Opens from the start screen and from the pause form.
class Settings : public Quorvel::BaseUIForms {
public:
    // Binds the buttons once and shows the settings in force.
    void Init() override;
    // Escape (or a pad's Start) goes back where there is no HUD to take it.
    void OnUpdate() override;
    // Closes the form, back to the form below.
    void Back();
    // Moves a volume by `step` (clamped to 0..1), then saves and applies.
    void StepMusic(float step);
    void StepEffects(float step);
    void ToggleFlashes();
    void ToggleJoystickSide();
    // The form closed during this frame (its Escape must not reach anyone else).
    static bool ClosedThisFrame() { return closedFrame_ == CurrentFrame(); }
    static void Reflect(engine::Fields<Settings>& f);

private:
    // Saves, applies and shows the settings in force.
    void Changed();
    void Refresh();
    static int64_t CurrentFrame();
    static constexpr float kStep = 0.1f;
    bool bound_ = false;
    static inline int64_t closedFrame_ = -1;
};
