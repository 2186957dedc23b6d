#include "characters/Player.h"

#include <algorithm>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "core/event_manager.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/tilemap/Grid.h"
#include "map/MapDemo.h"

ENGINE_REGISTER_COMPONENT(Player, "Player");

void Player::Reflect(engine::Fields<Player>& f) {
    f.Field("characterAttributes", &Player::characterAttributes).Field("nodePos", &Player::nodePos);
}

void Player::Init() {
    if (!characterAttributes) {
        const std::string name = engine::EnumName(CharacterAttributes::RandomPlayer());
        if (auto asset = ResourceManager::Load<CharacterAttributes>(name)) characterAttributes = asset->DeepCopy();
    }
    if (!iDHolder) iDHolder = GetComponent<IDHolder>();
    if (!iDHolder) iDHolder = sceneObject().AddComponent<IDHolder>();
    iDHolder->UniqueID = IDFactory::GetUniqueID();
    // A reused player starts a new floor: its first frame tracks the tile again.
    LastCell = {INT_MIN, INT_MIN, 0};
    if (!stopEventInit) {
        event_manager::Instance()->add_event_listener("Stop", on_event_handler(this, &Player::on_stop_event_handler));
        stopEventInit = true;
    }
}

void Player::OnUpdate() {
    if (stop) return;
    UpdateNodePos();
}

void Player::on_stop_event_handler(const std::string&, const std::any& udata) { stop = std::any_cast<bool>(udata); }

void Player::SetHealth(float value) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    a.Health = std::clamp(value, 0.0f, std::max(a.MaxHealth, 0.0f));
    event_manager::Instance()->dispatch_event("HP", Bar{a.MaxHealth, a.Health});
}

void Player::UpdateNodePos() {
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    if (!map || !map->grid) return;
    const engine::Vec3 position = transform().position();
    const engine::Vec3i cell = map->grid->WorldToCell(position);
    if (cell == LastCell) return;
    const engine::Vec3i area = map->GetPositionArea(position);
    if (MapDemo::nodes.count({area.x, area.y})) nodePos = {area.x, area.y};
    LastCell = cell;
    map->UpdatePathfinding(LastCell);
}

int Player::ID() const { return iDHolder ? iDHolder->UniqueID : -1; }
