/*
 * Resolves the player's parts, resets them for a run and then drives them each frame from the
 * joystick. Init must succeed before the frame step is relied on. OnUpdate feeds one stick reading
 * to the aim, the body and the animation, then looks for coins in reach. A collected coin adds
 * experience through SetExp, which counts pending level-ups that the frame step spends one at a
 * time. Health, experience and level live in characterAttributes, and changes made through the
 * setters are announced as events.
 */
#include "characters/Player.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "characters/AnimationController.h"
#include "characters/CharacterLookup.h"
#include "characters/Coin.h"
#include "characters/DamagePopup.h"
#include "characters/IEquipmentSystem.h"
#include "characters/ISkillSystem.h"
#include "characters/Joystick.h"
#include "characters/MoveAroundPoint.h"
#include "characters/MovementController.h"
#include "core/ComponentByName.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "core/IFormService.h"
#include "core/ObjectPool.h"
#include "core/PlayerSettings.h"
#include "core/RunStats.h"
#include "core/event_manager.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tilemap/Grid.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "map/MapDemo.h"

ENGINE_REGISTER_COMPONENT(Player, "Player");

void Player::Reflect(engine::Fields<Player>& f) {
    f.Field("controller", &Player::controller)
        .Field("animationController", &Player::animationController)
        .Field("aroundPoint", &Player::aroundPoint)
        .Field("firepos", &Player::firepos)
        .Field("staticfirepos", &Player::staticfirepos)
        .Field("characterAttributes", &Player::characterAttributes)
        .Field("nodePos", &Player::nodePos);
}

// A component already on the object wins. Otherwise one is added by name, but only if that type is
// registered, so the result may be null and callers must test it.
IEquipmentSystem* Player::FindEquipmentSystem() {
    if (IEquipmentSystem* found = GetComponent<IEquipmentSystem>()) return found;
    if (CharacterParts::Registered("EquipmentSystem", equipmentWarned_, sceneObject()))
        return GetOrAddComponentByName<IEquipmentSystem>(sceneObject(), "EquipmentSystem");
    return nullptr;
}

bool Player::Init() {
    const std::string where = "the player \"" + sceneObject().name() + "\"";
    // References that are already set are kept, so a repeated Init on a reused player looks up
    // only what is still missing.
    if (!controller) controller = GetComponent<MovementController>();
    if (!controller) return CharacterParts::Missing(where, "MovementController");
    controller->Init();
    if (!controller->rb) return CharacterParts::Missing(where, "Rigidbody2D");
    // The loaded asset is deep-copied because set-up and play write health, level and experience
    // into these attributes; the asset itself must keep its starting values.
    if (!characterAttributes) {
        auto asset =
            CharacterAttributes::Load(engine::EnumName(CharacterAttributes::RandomPlayer()));
        if (!asset) return false;
        characterAttributes = asset->DeepCopy();
    }
    CharacterAttributes& a = *characterAttributes;
    // An empty text means the attributes are usable. The check stands before MaxHealth, MoveSpeed
    // and the other values are put to use.
    if (std::string problem = a.Problem(); !problem.empty()) {
        engine::Log::Error("Player: the attributes \"{}\" are unusable: {}", a.assetName, problem);
        return false;
    }
    auto animatorController = CharacterParts::ControllerFor(a);
    if (!aroundPoint) aroundPoint = GetComponentInChildren<MoveAroundPoint>(true);
    if (!aroundPoint) return CharacterParts::Missing(where, "MoveAroundPoint");
    if (!animationController) animationController = GetComponent<AnimationController>();
    if (!animationController) return CharacterParts::Missing(where, "AnimationController");

    if (a.EquipMentName == EquipMentName::None) a.EquipMentName = EquipMentName::lantern;
    // Goes through SetHealth instead of writing the field, so the full value is also announced by
    // the HP event.
    SetHealth(a.MaxHealth);
    a.Exp = 0;
    a.Level = 1;
    // Level-ups still pending from an earlier run must not open the form in this one.
    levelUpcount = 0;
    controller->moveSpeed = a.MoveSpeed;
    animationController->Init();
    if (animationController->animator && animatorController)
        animationController->animator->SetController(animatorController);
    // Equipment is optional while the progression layer is not linked in.
    equipmentSystem = FindEquipmentSystem();
    if (equipmentSystem) {
        equipmentSystem->Init();
        // A reused player may still carry the last run's equipment. Its objects under both fire
        // nodes go back to the pool before the list is cleared and the starting equipment is added
        // further down.
        if (equipmentSystem->HasEquipment()) {
            equipmentSystem->ResetEquipment();
            for (engine::Transform* node : {firepos, staticfirepos}) {
                if (!node) continue;
                // Walks a copy of the child list, because collecting an object may take it off the
                // node and change the list during the loop.
                const std::vector<engine::Transform*> children = node->children();
                for (engine::Transform* child : children)
                    Common::ObjectPool::Instance()->CollectObject(&child->sceneObject());
            }
            equipmentSystem->ClearEquipment();
        }
    }
    if (!skillSystem) skillSystem = GetComponent<ISkillSystem>();
    if (!skillSystem && CharacterParts::Registered("SkillSystem", skillWarned_, sceneObject()))
        skillSystem = GetOrAddComponentByName<ISkillSystem>(sceneObject(), "SkillSystem");
    if (skillSystem) skillSystem->InitSkills(nullptr);
    if (!aroundPoint->Init()) return false;
    if (!iDHolder) iDHolder = GetComponent<IDHolder>();
    if (!iDHolder) iDHolder = sceneObject().AddComponent<IDHolder>();
    // Each set-up takes a new identifier, so a reused player is not confused with its earlier run.
    iDHolder->UniqueID = IDFactory::GetUniqueID();
    if (equipmentSystem) {
        equipmentSystem->AddEquip(*this, a.EquipMentName);
        equipmentSystem->TakeStartingEquipment(a.EquipMentName);
    }
    // A reused player starts a new floor: its first frame tracks the tile again.
    LastCell = {INT_MIN, INT_MIN, 0};
    // The flag keeps a repeated Init from registering the handler again on the same object.
    if (!stopEventInit) {
        Listen(GameEvents::Stop, this, &Player::OnStop);
        stopEventInit = true;
    }
    return true;
}

void Player::OnUpdate() {
    if (stop || !characterAttributes || !controller) return;
    CharacterAttributes& a = *characterAttributes;
    UpdateNodePos();
    // Without a joystick the stick reads as zero: the player stands still and keeps its last aim.
    const engine::Vec2 stick = joystick ? joystick->direction() : engine::Vec2(0, 0);
    a.FaceTo = joystick ? joystick->eight_direction() : engine::Vec2(0, 0);
    // The aim turns before the equipment attacks, so an attack that asks for the shoot angle or
    // position gets this frame's direction.
    if (aroundPoint) aroundPoint->UpdatePointPos(stick);
    if (equipmentSystem) equipmentSystem->Attack(*this);
    a.CharacterStatus =
        (a.FaceTo.x != 0 || a.FaceTo.y != 0) ? CharacterStatus::Walk : CharacterStatus::Idle;
    controller->CharacterMoveOnRigidbody(stick);
    if (animationController)
        animationController->AnimationUpdate(a.CharacterStatus, a.FaceTo, true);
    CheckCoinInPickUpDistance();
    // Spends at most one pending level per step, so a coin worth three levels opens the form on
    // three separate steps.
    if (levelUpcount >= 1) {
        LeveLUp();
        // Halts the body at once; otherwise it would keep its last velocity if the form stops the
        // frame step.
        controller->CharacterMoveOnRigidbody({0, 0});
        levelUpcount -= 1;
    }
}

void Player::on_stop_event_handler(const std::string&, const std::any& udata) {
    // The payload must hold exactly a bool; any other type makes any_cast throw std::bad_any_cast.
    stop = std::any_cast<bool>(udata);
}

void Player::OnStop(const bool& paused) {
    // Only stores the flag; OnUpdate reads it at its next call and skips the whole step while it
    // is set.
    stop = paused;
}

void Player::SetHealth(float value) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    const float old = a.Health;
    if (value <= 0) {
        // Counts a death only when health falls from above 0, so further blows at 0 health do not
        // raise the statistic again.
        if (old > 0) RunStats::Death();
        Die();
        a.Health = 0;
    } else {
        // Healing stops at the maximum: 130 requested with MaxHealth 100 stores 100.
        a.Health = std::min(value, a.MaxHealth);
    }
    Dispatch(GameEvents::HP, Bar{a.MaxHealth, a.Health});
    if (sceneObject().activeInHierarchy() && PlayerSettings::Current().flashes) HitFlash();
    // Uses the requested value, not the clamped one: a blow of 15 at health 10 shows 15, and
    // healing shows as a negative amount.
    ShowPopup(old - value);
}

void Player::SetExp(float value) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    int level = a.Level;
    // Loops because one gain can cross several levels; each one crossed adds a pending level-up
    // for OnUpdate.
    while (value >= CharacterAttributes::GetLevelExp(level)) {
        level += 1;
        levelUpcount += 1;
        // The requirement of the level just reached, as the curve is read.
        value -= CharacterAttributes::GetLevelExp(level);
    }
    a.Level = level;
    RunStats::Level(level);
    // The loop subtracts the higher level's requirement and can end below zero. If level 1 needed
    // 5 and level 2 needed 8, a value of 6 would reach level 2 with 6 - 8 = -2, stored as 0.
    const float now = std::max(value, 0.0f);
    Dispatch(GameEvents::Exp,
             Bar{static_cast<float>(CharacterAttributes::GetLevelExp(level)), now});
    *std::any_cast<std::string>(&levelHeld_) = fmt::format("当前等级:{}", level);
    DispatchHeld(GameEvents::Level, levelHeld_);
    // Written after both events, so a handler that runs during the dispatch and calls Exp() reads
    // the previous amount; the new one is in the payload.
    a.Exp = now;
}

void Player::Die() {
    engine::Log::Info("id:{}死亡", ID());
    Forms::Show("Over");
}

void Player::LeveLUp() {
    engine::Log::Info("升级");
    // With MaxHealth 100 this adds 20, and SetHealth caps the sum: 70 becomes 90, while 90 becomes
    // 100.
    SetHealth(Health() + characterAttributes->MaxHealth / 10 * 2);
    Forms::Show("LeveLUPNode");
}

void Player::UpdateNodePos() {
    MapDemo* map = GlobalSetting::Instance()->mapDemo;
    if (!map || !map->grid) return;
    const engine::Vec3 position = transform().position();
    const engine::Vec3i cell = map->grid->WorldToCell(position);
    // Rebuilding the pathfinding data is tied to a change of tile, so standing still or moving
    // inside one tile ends here.
    if (cell == LastCell) return;
    const engine::Vec3i area = map->GetPositionArea(position);
    // Only an area known to the map is taken over; elsewhere nodePos keeps the last known one.
    if (MapDemo::nodes.count({area.x, area.y})) nodePos = {area.x, area.y};
    LastCell = cell;
    map->UpdatePathfinding(LastCell);
}

void Player::CheckCoinInPickUpDistance() {
    CoinList.clear();
    // The layer mask is built on the first call and reused by later ones.
    static const uint32_t mask = engine::Layers::GetMask({"Coin"});
    const engine::Vec3 p = transform().position();
    engine::Physics2D::OverlapCircleAll({p.x, p.y}, characterAttributes->PickDistance, mask,
                                        coinHits_);
    for (engine::Collider* hit : coinHits_) {
        CoinList.push_back(&hit->transform());
        // The Coin may sit on a parent of the collider that was hit. Setting the flag only starts
        // the flight; the experience is added separately in GetCoin.
        if (Coin* coin = hit->GetComponentInParent<Coin>()) coin->flyToPlayer = true;
    }
}

void Player::GetCoin(Coin& coin) {
    RunStats::Coin();
    // Goes through SetExp so that level-ups and events follow. The log line then reads what is
    // left after any levels were paid for.
    SetExp(Exp() + coin.value);
    engine::Log::Info("Player获得Coin:{}经验值现在为:{}", coin.value, Exp());
}

void Player::HitFlash() {
    engine::SpriteRenderer* sprite = GetComponentInChildren<engine::SpriteRenderer>();
    if (!sprite) {
        engine::Log::Warning("没有找到SpriteRenderer组件！");
        return;
    }
    // A hit during a flash returns to the colour before the first flash, not to a tint the
    // first flash was passing through.
    if (!flashing_) flashBase_ = sprite->color;
    flashing_ = true;
    // Stops the tweens already running on the sprite first, so that an old and a new flash do not
    // both drive its colour.
    engine::Tweens::Kill(*sprite);
    // A tween completes only while its renderer lives, and flashBase_ stays while a flash is
    // under way (a new hit kills the old tweens), so the callback holds just two pointers,
    // small enough to need no heap block.
    engine::Tweens::Color(*sprite, {1, 1, 1, 1}, 0.1f).OnComplete([this, sprite] {
        engine::Tweens::Color(*sprite, flashBase_, 0.1f).OnComplete([this] { flashing_ = false; });
    });
}

void Player::ShowPopup(float amount) {
    engine::SceneObject* go = Common::ObjectPool::Instance()->CreateObject(
        "Damage", transform().position(), {0, 0, 0}, &transform());
    DamagePopup* popup = go ? go->GetComponent<DamagePopup>() : nullptr;
    if (!popup) return;
    popup->ShowDamage(amount);
    engine::Tweens::MoveY(go->transform(), go->transform().position().y + 1, 0.5f);
    engine::ui::CanvasGroup* group = go->GetComponentInChildren<engine::ui::CanvasGroup>(true);
    if (!group) return;
    // The fade lasts as long as the rise, half a second, and its end hands the popup back to the
    // pool for reuse.
    engine::Tweens::Float(*group, group->alpha, 0, 0.5f).OnComplete([go] {
        Common::ObjectPool::Instance()->CollectObject(go);
    });
}

int Player::ID() const {
    return iDHolder ? iDHolder->UniqueID : -1;
}

void Player::SetID(int id) {
    if (iDHolder) iDHolder->UniqueID = id;
}

engine::Vec2 Player::GetShootPositon() {
    // Without a fire point, shots start at the player's own position.
    const engine::Transform* at =
        aroundPoint && aroundPoint->firePos ? aroundPoint->firePos : &transform();
    return engine::Vec2(at->position());
}

int Player::GetShootAngle() {
    // lastAngle is already rounded to a whole number, so the cast drops nothing. The fallback of
    // -90 means straight down, the same aim that MoveAroundPoint::Init sets.
    return aroundPoint ? static_cast<int>(aroundPoint->lastAngle) : -90;
}

engine::Vec2 Player::GetShootForword() {
    return aroundPoint ? aroundPoint->lastForword : engine::Vec2(0, -1);
}

SkillSystem* Player::GetSkillSystem() {
    // Optional like the equipment: null when the player has no skill system, so callers must test
    // the result.
    return skillSystem ? skillSystem->AsSkillSystem() : nullptr;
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

void Player::UpdateCharacterStatus(CharacterStatus) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    // Derived from FaceTo by the same rule as in OnUpdate, so both agree on when the player walks.
    a.CharacterStatus =
        (a.FaceTo.x != 0 || a.FaceTo.y != 0) ? CharacterStatus::Walk : CharacterStatus::Idle;
}
