/*
 * Runs a pooled enemy from set-up through movement and hits to its death. The attributes must be
 * supplied before Init, which resolves the parts and returns the object to the pool if something
 * it needs is missing. Updates work at two rates: the state machine ticks at a fixed interval,
 * while movement and animation run every frame from the direction left in the controller. A
 * killing SetHealth calls Die, which pools the object, drops a coin and takes the enemy out of the
 * global table, so code that follows must check whether the enemy is still active.
 */
#include "characters/TestEnemy.h"

#include <algorithm>
#include <stdexcept>

#include "characters/AnimationController.h"
#include "characters/CharacterLookup.h"
#include "characters/Coin.h"
#include "characters/DamagePopup.h"
#include "characters/ISkillSystem.h"
#include "characters/IStateMachine.h"
#include "characters/MoveAroundPoint.h"
#include "characters/MovementController.h"
#include "core/ComponentByName.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "core/ObjectPool.h"
#include "core/PlayerSettings.h"
#include "core/RunStats.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "map/PathFinder.h"

ENGINE_REGISTER_COMPONENT(TestEnemy, "TestEnemy");

namespace {
// Children an enemy and its fire point make room for at their first set-up.
constexpr size_t kChildRoom = 16;
}  // namespace

void TestEnemy::Reflect(engine::Fields<TestEnemy>& f) {
    f.Field("controller", &TestEnemy::controller)
        .Field("aroundPoint", &TestEnemy::aroundPoint)
        .Field("animationController", &TestEnemy::animationController)
        .Field("skillDatas", &TestEnemy::skillDatas);
}

void TestEnemy::CopyCharacterAttributes(const CharacterAttributes& values) {
    // Overwrites in place only as the sole owner, which spares an allocation on respawn. If anyone
    // else holds the object, a fresh copy is made so that their values do not change under them.
    if (characterAttributes && characterAttributes.use_count() == 1)
        *characterAttributes = values;
    else
        characterAttributes = values.DeepCopy();
}

bool TestEnemy::Init() {
    // Only a failure names the enemy, so a respawn builds no text.
    const auto where = [this] { return "the enemy \"" + sceneObject().name() + "\""; };
    // An enemy that cannot be set up goes back to the pool, so the wave skips it.
    auto fail = [this] {
        Common::ObjectPool::Instance()->CollectObject(&sceneObject());
        return false;
    };
    // Unlike the player, an enemy loads no attributes of its own; CopyCharacterAttributes or
    // another caller must have supplied them by now.
    if (!characterAttributes) {
        engine::Log::Error("{} was given no attributes; the character is not created", where());
        return fail();
    }
    CharacterAttributes& a = *characterAttributes;
    if (std::string problem = a.Problem(); !problem.empty()) {
        engine::Log::Error("TestEnemy: the attributes \"{}\" are unusable: {}", a.assetName,
                           problem);
        return fail();
    }
    auto animatorController = CharacterParts::ControllerFor(a);
    if (!controller) controller = GetComponent<MovementController>();
    // Missing reports the part and returns false, so the || goes on to run fail(), which pools the
    // object and supplies the false result.
    if (!controller) return CharacterParts::Missing(where(), "MovementController") || fail();
    if (!animationController) animationController = GetComponent<AnimationController>();
    if (!animationController)
        return CharacterParts::Missing(where(), "AnimationController") || fail();
    if (!aroundPoint) aroundPoint = GetComponentInChildren<MoveAroundPoint>(true);
    if (!aroundPoint) return CharacterParts::Missing(where(), "MoveAroundPoint") || fail();
    // Looked up again at every set-up, so a respawn meets the sprite the enemy has now.
    engine::SpriteRenderer* sprite = FindFlashSprite();
    if (!sprite) return CharacterParts::Missing(where(), "SpriteRenderer") || fail();

    finsh = true;
    controller->Init();
    controller->moveSpeed = a.MoveSpeed;
    animationController->Init();
    if (animationController->animator && animatorController)
        animationController->animator->SetController(animatorController);
    // Black is the resting colour that HitFlash returns to. Setting it here also clears a tint
    // left over when an earlier life ended during a flash.
    sprite->color = {0, 0, 0, 1};
    a.CharacterStatus = CharacterStatus::Walk;
    if (!skillSystem) skillSystem = GetComponent<ISkillSystem>();
    if (!skillSystem && CharacterParts::Registered("SkillSystem", skillWarned_, sceneObject()))
        skillSystem = GetOrAddComponentByName<ISkillSystem>(sceneObject(), "SkillSystem");
    // An empty skill list is passed as null, so InitSkills receives either a list with entries or
    // none.
    if (skillSystem) skillSystem->InitSkills(skillDatas.empty() ? nullptr : &skillDatas);
    if (!iDHolder) iDHolder = GetComponent<IDHolder>();
    if (!iDHolder) iDHolder = sceneObject().AddComponent<IDHolder>();
    // A new identifier for each spawn keeps a reused object apart from its earlier life; Die uses
    // it to remove the enemy from the table.
    iDHolder->UniqueID = IDFactory::GetUniqueID();
    if (!childRoomMade_) {
        // Damage numbers and skill objects come and go as children; room for the most at once.
        transform().ReserveChildren(kChildRoom);
        if (engine::Transform* fire = transform().Find("FirePos"))
            fire->ReserveChildren(kChildRoom);
        childRoomMade_ = true;
    }
    // The pivot can still fail here for want of a fire point, and then the enemy goes back to the
    // pool like any other failed one.
    if (!aroundPoint->Init()) return fail();
    if (!pathFinder) pathFinder = GetComponent<PathFinder>();
    logicupdate_updatetime = 0.066f;
    if (!machine) machine = GetComponent<IStateMachine>();
    // A respawned enemy keeps its machine, so one that has already been initialised is not set up
    // again.
    if (machine && !machine->IsInitComplete()) machine->InitMachine();
    // The object outlives a single spawn, so the flag keeps later set-ups from registering the
    // handler again.
    if (!stopEventInit) {
        Listen(GameEvents::Stop, this, &TestEnemy::OnStop);
        stopEventInit = true;
    }
    return true;
}

void TestEnemy::OnUpdate() {
    if (stop || !controller) return;
    // Thinking is limited to ticks; between them the enemy carries on in the direction last
    // chosen.
    if (logicupdate_lefttime <= 0) {
        if (machine) {
            machine->Logicupdate();
        } else if (!machineWarned_) {
            engine::Log::Warning("the enemy \"{}\" has no state machine and does not think",
                                 sceneObject().name());
            // Remembered so that an enemy without a machine logs the warning once and not at every
            // tick.
            machineWarned_ = true;
        }
        // The tick may have killed the enemy.
        if (!sceneObject().activeInHierarchy()) return;
        // Runs after the tick so that the aim follows the direction as the tick left it. A zero
        // direction keeps the previous aim.
        if (aroundPoint) aroundPoint->UpdatePointPos(controller->moveDirection);
        // Restarts from the full interval. At 60 frames per second, 0.066 falls below zero after
        // four frames of 0.0167, so a tick comes on every fourth frame.
        logicupdate_lefttime = logicupdate_updatetime;
    }
    logicupdate_lefttime -= engine::Time::deltaTime();
    // Runs every frame, not only on ticks, so movement stays smooth. The stored direction is
    // passed back in and comes out as a unit vector again.
    controller->CharacterMoveOntransform(controller->moveDirection);
    if (animationController && characterAttributes)
        animationController->AnimationUpdate(characterAttributes->CharacterStatus,
                                             characterAttributes->FaceTo, true);
}

void TestEnemy::StopMove() {
    // Clearing the direction is enough to stop, because OnUpdate takes each frame's movement from
    // it.
    if (controller) controller->moveDirection = {0, 0};
}

void TestEnemy::on_stop_event_handler(const std::string&, const std::any& udata) {
    // The payload must hold a bool, or any_cast throws std::bad_any_cast.
    stop = std::any_cast<bool>(udata);
}

void TestEnemy::OnStop(const bool& paused) {
    stop = paused;
}

void TestEnemy::SetHealth(float value) {
    if (!characterAttributes) return;
    CharacterAttributes& a = *characterAttributes;
    const float old = a.Health;
    if (value <= 0) {
        // A dead enemy is back in the pool; a second killing blow must not drop another coin.
        if (!sceneObject().activeInHierarchy()) return;
        Die();
        a.Health = 0;
    } else {
        a.Health = std::min(value, a.MaxHealth);
    }
    // Die has already returned a killed enemy to the pool, so this check keeps a killing blow from
    // starting a flash on it.
    if (sceneObject().activeInHierarchy() && PlayerSettings::Current().flashes) HitFlash();
    static const std::string popupKey = "Damage";
    engine::SceneObject* go = Common::ObjectPool::Instance()->CreateObject(
        popupKey, transform().position(), {0, 0, 0}, &transform());
    // Shows the change that was asked for, before clamping: a blow of 15 at health 10 shows 15.
    // The popup is skipped when the pool supplies no object or the object has no DamagePopup.
    if (DamagePopup* popup = go ? go->GetComponent<DamagePopup>() : nullptr)
        popup->ShowDamage(old - value);
}

void TestEnemy::Die() {
    engine::Log::Info("id:{}死亡", ID());
    RunStats::Kill();
    // Position and identifier are saved before the object goes back to the pool, so the coin and
    // the table removal do not depend on what pooling does to it.
    const engine::Vec3 at = transform().position();
    const int id = ID();
    Common::ObjectPool::Instance()->CollectObject(&sceneObject());
    static const std::string coinKey = "Coin";
    engine::SceneObject* coin = Common::ObjectPool::Instance()->CreateObject(
        coinKey, at, {0, 0, 0}, GlobalSetting::Instance()->CoinNode);
    if (Coin* c = coin ? coin->GetComponent<Coin>() : nullptr) c->Init(engine::Random::Range(0, 3));
    // Passes the saved identifier together with the entry stored by SetEnemyTableEntry, so that
    // entry has to be kept up to date.
    GlobalSetting::Instance()->RemoveEnemy(id, tableEntry_);
}

void TestEnemy::SetEnemyTableEntry(const EnemyTableEntry& entry) {
    tableEntry_ = entry;
}

// Asks the processor to load memory that a coming hit will read, such as the attributes, the tag,
// the world transform and the flash sprite. It changes no game state and helps only when called
// shortly before the hit.
void TestEnemy::PrefetchHit() const {
    engine::Prefetch(characterAttributes.get());
    const engine::SceneObject& self = sceneObject();
    engine::Prefetch(&self.tag());
    self.transform().PrefetchWorld();
    engine::Prefetch(flashSprite_.token().get());
    engine::Prefetch(flashSpriteAddress_);
    if (const engine::SceneObject* o = flashObjectAddress_) {
        engine::Prefetch(&o->tag());
        engine::Prefetch(&o->transform());
    }
}

// Refreshes the handle and both plain addresses together, so they describe the same sprite or are
// all empty. FlashSprite reads the handle, PrefetchHit the addresses.
engine::SpriteRenderer* TestEnemy::FindFlashSprite() {
    engine::SpriteRenderer* sprite = GetComponentInChildren<engine::SpriteRenderer>();
    flashSprite_ = sprite;
    flashSpriteAddress_ = sprite;
    flashObjectAddress_ = sprite ? &sprite->sceneObject() : nullptr;
    return sprite;
}

engine::SpriteRenderer* TestEnemy::FlashSprite() {
    // The sprite found last while it is still a shown part of this enemy; else searched for
    // again, so a removed, replaced, hidden or moved-away sprite is never flashed.
    engine::SpriteRenderer* sprite = flashSprite_.get();
    // The null test has to come first, as the others use the sprite. While all of them pass,
    // repeated hits skip the search through the children.
    if (sprite && !sprite->destroyPending() && sprite->sceneObject().activeInHierarchy() &&
        sprite->transform().IsChildOf(&transform()))
        return sprite;
    return FindFlashSprite();
}

// Fades to red and back to black, a tenth of a second each way. The return colour is fixed, the
// one Init sets, so a hit during a flash needs no remembered colour.
void TestEnemy::HitFlash() {
    engine::SpriteRenderer* sprite = FlashSprite();
    if (!sprite) {
        engine::Log::Warning("没有找到SpriteRenderer组件！");
        return;
    }
    // A tween completes only while its renderer lives, so the callback may hold it plainly
    // (small enough for the callback to need no heap block).
    engine::Tweens::Color(*sprite, {1, 0, 0, 1}, 0.1f).OnComplete([sprite] {
        engine::Tweens::Color(*sprite, {0, 0, 0, 1}, 0.1f);
    });
}

int TestEnemy::ID() const {
    // -1 stands for an enemy that has no IDHolder yet, which Init finds or adds.
    return iDHolder ? iDHolder->UniqueID : -1;
}

void TestEnemy::SetID(int id) {
    if (iDHolder) iDHolder->UniqueID = id;
}

engine::Vec2 TestEnemy::GetShootPositon() {
    // Without a fire point, shots start at the enemy's own position.
    const engine::Transform* at =
        aroundPoint && aroundPoint->firePos ? aroundPoint->firePos : &transform();
    return engine::Vec2(at->position());
}

int TestEnemy::GetShootAngle() {
    // The angle is already a whole number, so the cast loses nothing; -90, straight down, is the
    // fallback without a pivot.
    return aroundPoint ? static_cast<int>(aroundPoint->lastAngle) : -90;
}

engine::Vec2 TestEnemy::GetShootForword() {
    return aroundPoint ? aroundPoint->lastForword : engine::Vec2(0, -1);
}

bool TestEnemy::Died() const {
    throw std::logic_error("TestEnemy::Died is not implemented");
}
void TestEnemy::SetDied(bool) {
    throw std::logic_error("TestEnemy::Died is not implemented");
}
engine::Transform* TestEnemy::DamagePos() const {
    throw std::logic_error("TestEnemy::DamagePos is not implemented");
}
void TestEnemy::SetDamagePos(engine::Transform*) {
    throw std::logic_error("TestEnemy::DamagePos is not implemented");
}
SkillSystem* TestEnemy::GetSkillSystem() {
    throw std::logic_error("TestEnemy::GetSkillSystem is not implemented");
}
std::map<int, int>& TestEnemy::damageCD() {
    throw std::logic_error("TestEnemy::damageCD is not implemented");
}
void TestEnemy::SetdamageCD(const std::map<int, int>&) {
    throw std::logic_error("TestEnemy::damageCD is not implemented");
}

void TestEnemy::UpdateCharacterStatus(CharacterStatus status) {
    // Stores the status it is given, whereas the player derives its own from the facing direction.
    if (characterAttributes) characterAttributes->CharacterStatus = status;
}

engine::Vec2i TestEnemy::GetNodePos() {
    PathFinder* finder = GetPathFinder();
    // (0, 0) is also the answer when the enemy has no PathFinder, so it does not prove that the
    // enemy stands in that area.
    return finder ? finder->Pos : engine::Vec2i{0, 0};
}

void TestEnemy::SetNodePos(engine::Vec2i nodePos, int outorder, engine::Vec2i lastNode,
                           WayPos wayPos) {
    // The area is kept by the PathFinder, not here; without one the report is dropped.
    if (PathFinder* finder = GetPathFinder())
        finder->SetNodePos(nodePos, outorder, lastNode, wayPos);
}

PathFinder* TestEnemy::GetPathFinder() {
    // Triggers may report an enemy that has not been set up yet.
    if (!pathFinder) pathFinder = GetComponent<PathFinder>();
    // May be null when the object has no such component; the lookup is then repeated on the next
    // call, and callers must test the result.
    return pathFinder;
}
