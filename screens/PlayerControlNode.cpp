/*
 * Opening the HUD fills its widgets from the live player and the game flow, after which the
 * widgets follow their own events. Init finds each widget that is not already set, hands the
 * joystick to the player and passes starting values on. A missing player, flow or widget is
 * tolerated, with zeros standing in for absent numbers. The joystick's side is applied last and
 * can be changed later from the settings form.
 */
#include "screens/PlayerControlNode.h"

#include <fmt/format.h>

#include "characters/CharacterAttributes.h"
#include "characters/Joystick.h"
#include "characters/Player.h"
#include "core/GlobalSetting.h"
#include "core/PlayerSettings.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "screens/HudWidgets.h"
#include "screens/IGameFlow.h"
#include "screens/InteractiveButton.h"
#include "screens/PauseForms.h"

ENGINE_REGISTER_COMPONENT(PlayerControlNode, "PlayerControlNode");

namespace {
template <class T>
void Find(const PlayerControlNode& hud, T*& field) {
    // Searches only when the field is empty, so a reference that is already set wins.
    if (!field) field = hud.sceneObject().GetComponentInChildren<T>(true);
}
}  // namespace

void PlayerControlNode::Reflect(engine::Fields<PlayerControlNode>& f) {
    f.Base<Quorvel::BaseUIForms>()
        .Field("button", &PlayerControlNode::button)
        .Field("joystick", &PlayerControlNode::joystick)
        .Field("hpBar", &PlayerControlNode::hpBar)
        .Field("expBar", &PlayerControlNode::expBar)
        .Field("levelText", &PlayerControlNode::levelText)
        .Field("floorNumber", &PlayerControlNode::floorNumber)
        .Field("timepass", &PlayerControlNode::timepass)
        .Field("pauseButton", &PlayerControlNode::pauseButton);
}

void PlayerControlNode::Init() {
    BaseUIForms::Init();
    Player* p = GlobalSetting::Instance()->PlayerInstance.get();
    const CharacterAttributes* a = p ? p->characterAttributes.get() : nullptr;
    Find(*this, button);
    if (button) button->Init();
    Find(*this, joystick);
    if (p) p->joystick = joystick;
    Find(*this, hpBar);
    // Without attributes both numbers are 0, which the bar shows as empty.
    if (hpBar) hpBar->Init(a ? a->MaxHealth : 0, a ? a->Health : 0);
    const int level = a ? a->Level : 0;
    Find(*this, expBar);
    // The bar's maximum is the experience figure for the current level, and its fill is what the
    // player holds now.
    if (expBar)
        expBar->Init(static_cast<float>(CharacterAttributes::GetLevelExp(level)), p ? p->Exp() : 0);
    Find(*this, levelText);
    if (levelText) levelText->Init(fmt::format("当前等级:{}", level));
    Find(*this, floorNumber);
    const IGameFlow* flow = IGameFlow::Installed();
    if (floorNumber) floorNumber->Init(fmt::format("当前层数:{}", flow ? flow->FloorNumber() : 0));
    Find(*this, timepass);
    if (timepass) timepass->Init("0:0:0");
    Find(*this, pauseButton);
    if (pauseButton) pauseButton->Init();
    // Called for its effect, so that the pause keys are handled in this scene.
    sceneObject().scene().GetSystem<PauseControl>();
    ApplyJoystickSide(PlayerSettings::Current().joystickLeft);
}

void PlayerControlNode::ApplyJoystickSide(bool left) {
    // Mirroring twice would put the widgets back, so the flip runs only when the side really
    // changes, and joystickLeft_ has to match where they stand now.
    if (left == joystickLeft_) return;
    joystickLeft_ = left;
    // The widgets along the bottom change sides; the bars and the clock at the top stay.
    for (const char* name : {"Joystick", "Interact", "GunNum", "GunReload"}) {
        engine::Transform* t = transform().Find(name);
        auto* rect = t ? t->sceneObject().GetComponent<engine::ui::RectTransform>() : nullptr;
        if (!rect) continue;
        // Each value is reflected about the parent's middle: an anchor at 0.1 moves to 0.9 and an
        // offset of 120 becomes -120, which keeps the same distance from the opposite edge.
        rect->anchorMin.x = 1 - rect->anchorMin.x;
        rect->anchorMax.x = 1 - rect->anchorMax.x;
        rect->pivot.x = 1 - rect->pivot.x;
        rect->anchoredPosition.x = -rect->anchoredPosition.x;
    }
}
