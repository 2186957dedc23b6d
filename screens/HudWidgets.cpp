/*
 * These HUD widgets show a starting value and then follow game events, each event's payload
 * passing through one handler into an engine text or image. Bars and text labels get their first
 * value and their listener from Init, which may be called again to refresh the display, while the
 * remaining widgets register in OnStart. Only the reload marker also works per frame: its event
 * sets up a slide that OnUpdate then advances until the time is used up.
 */
#include "screens/HudWidgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(HpBar, "HpBar");
ENGINE_REGISTER_COMPONENT(ExpBar, "ExpBar");
ENGINE_REGISTER_COMPONENT(LevelText, "LevelText");
ENGINE_REGISTER_COMPONENT(FloorNumber, "FloorNumber");
ENGINE_REGISTER_COMPONENT(Timepass, "Timepass");
ENGINE_REGISTER_COMPONENT(PlayeGunNum, "PlayeGunNum");
ENGINE_REGISTER_COMPONENT(PlayerGunReload, "PlayerGunReload");
ENGINE_REGISTER_COMPONENT(PlayerAndBossBloodUI, "PlayerAndBossBloodUI");

namespace {
// Prefers a component on the widget's own object and searches its children only when there is
// none.
template <class T>
T* OwnOrChild(const engine::Component& c) {
    if (T* own = c.GetComponent<T>()) return own;
    return c.GetComponentInChildren<T>(true);
}
}  // namespace

void HpBar::Reflect(engine::Fields<HpBar>& f) {
    f.Field("text", &HpBar::text).Field("Hpbar", &HpBar::Hpbar);
}

void ExpBar::Reflect(engine::Fields<ExpBar>& f) {
    f.Field("text", &ExpBar::text).Field("Hpbar", &ExpBar::Hpbar);
}

void BarWidget::Init(float max, float hp) {
    // Templates cannot name an image's fill type, so the bar sets it.
    if (Hpbar) Hpbar->type = engine::ui::ImageType::Filled;
    Show(max, hp);
    // The flag stops a second Init from adding another OnBar listener; the values have already
    // been shown by then, so a repeated call still refreshes the bar.
    if (init) return;
    Listen(Event(), this, &BarWidget::OnBar);
    init = true;
}

void BarWidget::OnBar(const Bar& bar) {
    Show(bar.max, bar.now);
}

// Only the fill is clamped. With max 100, now 25 fills 0.25, while now 120 fills 1 and the text
// still gives 120 over 100.
void BarWidget::Show(float max, float now) {
    // A bar without a maximum shows empty instead of dividing by zero.
    if (Hpbar) Hpbar->fillAmount = max > 0 ? std::clamp(now / max, 0.0f, 1.0f) : 0.0f;
    if (!text) return;
    buffer_.clear();
    fmt::format_to(std::back_inserter(buffer_), "{}/{}", now, max);
    if (text->text != buffer_) text->text = buffer_;
}

void LevelText::Reflect(engine::Fields<LevelText>& f) {
    f.Field("text", &LevelText::text);
}

void FloorNumber::Reflect(engine::Fields<FloorNumber>& f) {
    f.Field("text", &FloorNumber::text);
}

void Timepass::Reflect(engine::Fields<Timepass>& f) {
    f.Field("text", &Timepass::text);
}

void TextWidget::Init(const std::string& pass) {
    // A label already set is kept; the search is only for a missing one.
    if (!text) text = OwnOrChild<engine::ui::Text>(*this);
    OnText(pass);
    // This is a reference to the subclass's own flag, so setting it below marks that widget as
    // registered.
    bool& registered = Registered();
    if (registered) return;
    // The listener outlives this call, so it captures its own copy of the event rather than a
    // reference to the local.
    const GameEvent<std::string> event = Event();
    event_manager::Instance()->add_event_listener(
        std::string(event.name),
        on_event_handler(this, [this, event](const std::string&, const std::any& udata) {
            OnText(PayloadOf(event, udata));
        }));
    registered = true;
}

void TextWidget::OnText(const std::string& pass) {
    if (text && text->text != pass) text->text = pass;
}

void PlayeGunNum::Reflect(engine::Fields<PlayeGunNum>& f) {
    f.Field("textMesh", &PlayeGunNum::textMesh);
}

void PlayeGunNum::OnStart() {
    if (!textMesh) textMesh = GetComponent<engine::ui::Text>();
    Listen(GameEvents::PlayerGunNum, this, &PlayeGunNum::OnGunNum);
}

void PlayeGunNum::OnGunNum(const std::string& num) {
    if (textMesh) textMesh->text = "X" + num;
}

void PlayerGunReload::Reflect(engine::Fields<PlayerGunReload>& f) {
    f.Field("startpos", &PlayerGunReload::startpos).Field("arrivepos", &PlayerGunReload::arrivepos);
}

// The marker is the first child, or null when there is none, which MoveMarker accepts. The object
// then hides itself until a reload event shows it.
void PlayerGunReload::OnStart() {
    reload = false;
    reloadmove = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    Listen(GameEvents::PlayerGunReload, this, &PlayerGunReload::OnReload);
    sceneObject().SetActive(false);
}

void PlayerGunReload::MoveMarker(float x) {
    if (!reloadmove) return;
    const engine::Vec3 p = reloadmove->localPosition();
    reloadmove->SetLocalPosition({x, p.y, 0});
}

// A reload arriving during a slide restarts it from startpos. With the default ends and a duration
// of 2, the speed is 75 / 2 = 37.5 per second, so after one second the marker is at -443.5.
void PlayerGunReload::OnReload(const float& duration) {
    MoveMarker(startpos);
    reloadtime = duration;
    reloadpasstime = 0;
    // An instant reload has no speed to divide out: the marker arrives and the bar hides.
    if (!(duration > 0)) {
        reloadspeed = 0;
        MoveMarker(arrivepos);
        reload = false;
        sceneObject().SetActive(false);
        return;
    }
    reloadspeed = (arrivepos - startpos) / duration;
    sceneObject().SetActive(true);
    reload = true;
}

void PlayerGunReload::OnUpdate() {
    if (!reload) return;
    // The position is worked out from the total elapsed time, not added to the last position. The
    // final step may pass arrivepos slightly, but the bar is hidden in the same call.
    reloadpasstime += engine::Time::deltaTime();
    MoveMarker(startpos + reloadpasstime * reloadspeed);
    if (reloadpasstime > reloadtime) {
        sceneObject().SetActive(false);
        reload = false;
    }
}

void PlayerAndBossBloodUI::Reflect(engine::Fields<PlayerAndBossBloodUI>& f) {
    f.Base<Quorvel::BaseUIForms>().Field("frameID_label", &PlayerAndBossBloodUI::frameID_label);
}

void PlayerAndBossBloodUI::OnStart() {
    Listen(GameEvents::update_frameID, this, &PlayerAndBossBloodUI::OnFrameID);
}

void PlayerAndBossBloodUI::OnFrameID(const int& frame) {
    if (frameID_label) frameID_label->text = fmt::format("Frame:{}", frame);
}
