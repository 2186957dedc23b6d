/*
 * Pausing, resuming and changing settings all run through forms looked up by name in the UI
 * manager. Pause stops the run with both the "Stop" event and a time scale of zero, so each way
 * out of it has to restore the time scale. PauseControl turns keys and focus loss into calls on
 * whichever form is showing, and Settings writes each change to the shared PlayerSettings before
 * saving, applying and redrawing it.
 */
#include "screens/PauseForms.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "characters/Player.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/PlayerSettings.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "screens/PlayerControlNode.h"
#include "ui/HierarchyHelper.h"
#include "ui/LauguageMgr.h"
#include "ui/UIManager.h"

ENGINE_REGISTER_COMPONENT(Pause, "Pause");
ENGINE_REGISTER_COMPONENT(PauseButton, "PauseButton");
ENGINE_REGISTER_COMPONENT(Settings, "Settings");

namespace {

// Returns null for a form that was never loaded. A loaded form may still be hidden, which is why
// FormShowing also checks that it is active.
Quorvel::BaseUIForms* LoadedForm(const std::string& name) {
    const auto& all = UIManager::GetInstance()->_DicALLUIForms;
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second.get();
}

engine::ui::Button* ButtonAt(engine::SceneObject& form, const std::string& path) {
    return Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Button>(&form, path);
}

// Binds `field` to the button at `path` once, with `click`.
template <class F>
void Bind(engine::SceneObject& form, engine::ui::Button*& field, const std::string& path, F click) {
    // A field that is already set is left alone, so running Init again does not add a second click
    // listener. A button that was not found leaves the field null and is looked for again next
    // time.
    if (field) return;
    field = ButtonAt(form, path);
    if (field) field->onClick.AddListener(click);
}

// The fallback keeps a label readable when the language manager has no text for the id.
std::string TextOr(const std::string& id, const std::string& fallback) {
    std::optional<std::string> text = Quorvel::LauguageMgr::GetInstance()->ShowText(id);
    return text ? *text : fallback;
}

void SetLabel(engine::SceneObject& form, const std::string& path, const std::string& text) {
    if (auto* label = Quorvel::HierarchyHelper::GetTheChildComponent<engine::ui::Text>(&form, path))
        label->text = text;
}

bool PauseKeyDown(const engine::Input& input) {
    return input.GetKeyDown(engine::Key::Escape) || input.GetKeyDown(engine::Key::P) ||
           input.GetKeyDown(engine::Key::PadStart);
}

}  // namespace

bool FormShowing(const std::string& name) {
    const Quorvel::BaseUIForms* form = LoadedForm(name);
    return form && form->sceneObject().activeInHierarchy();
}

void Pause::Reflect(engine::Fields<Pause>& f) {
    f.Base<Quorvel::BaseUIForms>()
        .Field("ResumeButton", &Pause::ResumeButton)
        .Field("SettingsButton", &Pause::SettingsButton)
        .Field("GiveUpButton", &Pause::GiveUpButton);
}

void Pause::Init() {
    BaseUIForms::Init();
    Bind(sceneObject(), ResumeButton, "Panel/Resume", [this] { Resume(); });
    Bind(sceneObject(), SettingsButton, "Panel/Settings", [this] { OpenSettings(); });
    Bind(sceneObject(), GiveUpButton, "Panel/GiveUp", [this] { GiveUp(); });
    Dispatch(GameEvents::Stop, true);
    // "Stop" leaves physics, routines and tweens running (the player's body would slide on);
    // stopped time holds them too, so the run goes on exactly where it stopped.
    engine::Time::SetTimeScale(0);
}

// Time runs again before "Stop" false goes out, so listeners to that event already see a time
// scale of 1.
void Pause::Resume() {
    CloseOrReturnUIForms();
    engine::Time::SetTimeScale(1);
    Dispatch(GameEvents::Stop, false);
}

void Pause::OpenSettings() {
    ShowUIForms("Settings");
}

void Pause::GiveUp() {
    CloseOrReturnUIForms();
    // The time scale is restored on both paths, since whatever follows the player's death must not
    // run in frozen time.
    engine::Time::SetTimeScale(1);
    Player* player = GlobalSetting::Instance()->PlayerInstance.get();
    if (player) {
        // Zero health hands the ending over to the player's own death handling; "Stop" false is
        // not raised here on this path.
        player->SetHealth(0);
        return;
    }
    // No player to end: nothing opens "Over", so the game must not stay paused.
    Dispatch(GameEvents::Stop, false);
}

// A showing HUD is taken as the sign of a run in play. With "LeveLUPNode" up, for example, the
// call returns false and leaves everything as it was.
bool Pause::TryOpen() {
    if (!FormShowing("PlayerControlNode")) return false;
    for (const char* blocking : {"Pause", "Settings", "LeveLUPNode", "Over"})
        if (FormShowing(blocking)) return false;
    return UIManager::GetInstance()->ShowUIForms("Pause", false, -1) != nullptr;
}

void PauseButton::Init() {
    if (button) return;
    button = GetComponent<engine::ui::Button>();
    if (button) button->onClick.AddListener([] { Pause::TryOpen(); });
}

// Settings is checked before Pause because it can be opened from there: one Escape then only goes
// back from Settings, and the return keeps the same key press from also resuming the run. P does
// nothing over Settings.
void PauseControl::OnUpdate() {
    const engine::Input& input = scene_.GetSystem<engine::Input>();
    const bool key = PauseKeyDown(input);
    if (!key && !input.suspendedThisFrame()) return;
    if (FormShowing("Settings")) {
        // The casts here and below are unchecked: they rely on the form stored under each name
        // being of that class. FormShowing has already ruled out null.
        if (input.GetKeyDown(engine::Key::Escape) || input.GetKeyDown(engine::Key::PadStart))
            static_cast<Settings*>(LoadedForm("Settings"))->Back();
        return;
    }
    if (FormShowing("Pause")) {
        // Losing the focus again leaves the pause as it is.
        if (key) static_cast<Pause*>(LoadedForm("Pause"))->Resume();
        return;
    }
    Pause::TryOpen();
}

void Settings::Reflect(engine::Fields<Settings>& f) {
    f.Base<Quorvel::BaseUIForms>();
}

void Settings::Init() {
    BaseUIForms::Init();
    // The result is dropped because the call is made for its effect: the scene then has a
    // PauseControl, so the keys also work when Settings is opened without a run.
    sceneObject().scene().GetSystem<PauseControl>();
    if (!bound_) {
        bound_ = true;
        engine::SceneObject& o = sceneObject();
        auto bind = [&](const char* path, auto action) {
            // A path with no button is skipped, so a form lacking one of these controls still
            // binds the others.
            if (engine::ui::Button* b = ButtonAt(o, path)) b->onClick.AddListener(action);
        };
        bind("Panel/MusicDown", [this] { StepMusic(-kStep); });
        bind("Panel/MusicUp", [this] { StepMusic(kStep); });
        bind("Panel/EffectsDown", [this] { StepEffects(-kStep); });
        bind("Panel/EffectsUp", [this] { StepEffects(kStep); });
        bind("Panel/Flashes", [this] { ToggleFlashes(); });
        bind("Panel/JoystickSide", [this] { ToggleJoystickSide(); });
        bind("Panel/Back", [this] { Back(); });
    }
    // Runs on every Init, outside the binding guard, so the labels show the current values each
    // time.
    Refresh();
}

void Settings::Back() {
    CloseOrReturnUIForms();
}

namespace {
// Volumes move in tenths and stay on them (no drift from adding floats).
float Stepped(float value, float step) {
    // Rounding to whole tenths comes before the clamp: 0.3 plus 0.1 becomes 4 tenths, so 0.4,
    // while 1.0 plus 0.1 gives 1.1 and is held at 1.
    return std::clamp(std::round((value + step) * 10.0f) / 10.0f, 0.0f, 1.0f);
}
}  // namespace

void Settings::StepMusic(float step) {
    PlayerSettings::Current().musicVolume = Stepped(PlayerSettings::Current().musicVolume, step);
    Changed();
}

void Settings::StepEffects(float step) {
    PlayerSettings::Current().effectsVolume =
        Stepped(PlayerSettings::Current().effectsVolume, step);
    Changed();
}

void Settings::ToggleFlashes() {
    PlayerSettings::Current().flashes = !PlayerSettings::Current().flashes;
    Changed();
}

void Settings::ToggleJoystickSide() {
    PlayerSettings::Current().joystickLeft = !PlayerSettings::Current().joystickLeft;
    Changed();
}

// The setters change the shared settings first and then call this, so saving, applying and
// redrawing all read the new values.
void Settings::Changed() {
    PlayerSettings::SaveCurrent();
    PlayerSettings::Apply();
    // The cast gives null when the HUD has not been loaded, as it may not be from the start
    // screen; the saved side is then picked up by the HUD's own Init.
    if (auto* hud = dynamic_cast<PlayerControlNode*>(LoadedForm("PlayerControlNode")))
        hud->ApplyJoystickSide(PlayerSettings::Current().joystickLeft);
    Refresh();
}

void Settings::Refresh() {
    const PlayerSettings& s = PlayerSettings::Current();
    engine::SceneObject& o = sceneObject();
    auto percent = [](float v) {
        // Rounding instead of truncating keeps a float just below a whole percent from showing one
        // too low; 0.3 shows as 30%.
        return fmt::format("{}%", static_cast<int>(std::lround(v * 100)));
    };
    SetLabel(o, "Panel/MusicValue", percent(s.musicVolume));
    SetLabel(o, "Panel/EffectsValue", percent(s.effectsVolume));
    SetLabel(o, "Panel/Flashes/Label",
             s.flashes ? TextOr("Settings_On", "开启") : TextOr("Settings_Off", "关闭"));
    SetLabel(o, "Panel/JoystickSide/Label",
             s.joystickLeft ? TextOr("Settings_Left", "左侧") : TextOr("Settings_Right", "右侧"));
}
