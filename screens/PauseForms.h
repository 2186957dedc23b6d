#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneSystem.h"
#include "ui/BaseUIForms.h"

namespace engine {
class Scene;
namespace ui {
class Button;
}  // namespace ui
}  // namespace engine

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

// The HUD's pause button.
class PauseButton : public engine::Component {
public:
    // Binds the click once.
    void Init();
    static void Reflect(engine::Fields<PauseButton>&) {}

    engine::ui::Button* button = nullptr;
};

// The keys of the forms around a run: during a run Escape, P and a pad's Start open the pause
// form and close it again, and so does the window losing the focus or the app going to the
// background (which never closes it); over the settings form Escape and Start go back. A scene
// system rather than a component, so the game's per-frame component lists stay as they were.
class PauseControl : public engine::SceneSystem {
public:
    explicit PauseControl(engine::Scene& scene) : scene_(scene) {}
    // After every other system: one made while the systems run joins at the end.
    int order() const override { return 1000; }
    void OnUpdate() override;

private:
    engine::Scene& scene_;
};

// Music and effects volumes, hit flashes and the joystick's side, saved at every change and
// applied at once. Opens from the start screen and from the pause form.
class Settings : public Quorvel::BaseUIForms {
public:
    // Binds the buttons once and shows the settings in force.
    void Init() override;
    // Closes the form, back to the form below.
    void Back();
    // Moves a volume by `step` (clamped to 0..1), then saves and applies.
    void StepMusic(float step);
    void StepEffects(float step);
    void ToggleFlashes();
    void ToggleJoystickSide();
    static void Reflect(engine::Fields<Settings>& f);

private:
    // Saves, applies and shows the settings in force.
    void Changed();
    void Refresh();
    static constexpr float kStep = 0.1f;
    bool bound_ = false;
};
