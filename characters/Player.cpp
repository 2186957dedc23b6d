#include "characters/Player.h"

#include <algorithm>
#include <stdexcept>

#include "config/ResourceManager.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/IDFactory.h"
#include "core/IDHolder.h"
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
        if (auto asset = ResourceManager::Load<CharacterAttributes>(name))
            characterAttributes = asset->DeepCopy();
    }
    if (!iDHolder) iDHolder = GetComponent<IDHolder>();
    if (!iDHolder) iDHolder = sceneObject().AddComponent<IDHolder>();
    iDHolder->UniqueID = IDFactory::GetUniqueID();
    // A reused player starts a new floor: its first frame tracks the tile again.
    LastCell = {INT_MIN, INT_MIN, 0};
    if (!stopEventInit) {
        Listen(GameEvents::Stop, this, &Player::OnStop);
        stopEventInit = true;
    }
}

void Player::OnUpdate() {
    if (stop) return;
    UpdateNodePos();
}

void Player::on_stop_event_handler(const std::string&, const std::any& udata) {
    stop = std::any_cast<bool>(udata);
}

void Player::OnStop(const bool& paused) {
    stop = paused;
}

void Player::SetHealth(float value) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    a.Health = std::clamp(value, 0.0f, std::max(a.MaxHealth, 0.0f));
    Dispatch(GameEvents::HP, Bar{a.MaxHealth, a.Health});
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

int Player::ID() const {
    return iDHolder ? iDHolder->UniqueID : -1;
}

void Player::SetID(int id) {
    if (iDHolder) iDHolder->UniqueID = id;
}

bool Player::Died() const {
    throw std::logic_error("Player::Died is not implemented");
}
void Player::SetDied(bool) {
    throw std::logic_error("Player::Died is not implemented");
}
engine::Transform* Player::DamagePos() const {
    throw std::logic_error("Player::DamagePos is not implemented");
}
void Player::SetDamagePos(engine::Transform*) {
    throw std::logic_error("Player::DamagePos is not implemented");
}
std::map<int, int>& Player::damageCD() {
    throw std::logic_error("Player::damageCD is not implemented");
}
void Player::SetdamageCD(const std::map<int, int>&) {
    throw std::logic_error("Player::damageCD is not implemented");
}

void Player::UpdateCharacterStatus(CharacterStatus status) {
    if (characterAttributes) characterAttributes->CharacterStatus = status;
}
