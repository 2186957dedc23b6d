/*
 * Carries out skills: one deployer fires a single bullet, one turns a ring of bullets around a
 * centre, one strikes once and one strikes repeatedly for a while. DeloySkill starts a use, and
 * OnUpdate handles whatever lasts longer than that call. Bullets are taken from the object pool,
 * armed with the deployer's shared record through Bollet::Init, and later collected again. The
 * ring and the repeated strike also listen for Stop and stand still while it is set.
 */
#include "skills/Deployers.h"

#include <cmath>

#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Light2D.h"
#include "map/ICharacter.h"
#include "skills/Bollet.h"

ENGINE_REGISTER_COMPONENT(CreateBolletSkillDeployer, "CreateBolletSkillDeployer");
ENGINE_REGISTER_COMPONENT(OrbitTargetSkillDeployer, "OrbitTargetSkillDeployer");
ENGINE_REGISTER_COMPONENT(TestEnemyAttackDeployer, "TestEnemyAttackDeployer");
ENGINE_REGISTER_COMPONENT(TestSkillDeployer, "TestSkillDeployer");

namespace {
constexpr float kMinLightSize = 0.3f;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

void CreateBolletSkillDeployer::Reflect(engine::Fields<CreateBolletSkillDeployer>& f) {
    f.Field("changeBolletLight", &CreateBolletSkillDeployer::changeBolletLight)
        .Field("changeBolletLightSize", &CreateBolletSkillDeployer::changeBolletLightSize)
        .Field("LightSize", &CreateBolletSkillDeployer::LightSize)
        .Field("ChangeShootAngle", &CreateBolletSkillDeployer::ChangeShootAngle)
        .Field("collectAfterDeploy", &CreateBolletSkillDeployer::collectAfterDeploy);
}

void CreateBolletSkillDeployer::DeloySkill() {
    if (!skillData) return;
    auto* setting = GlobalSetting::Instance();
    engine::SceneObject* object = Common::ObjectPool::Instance()->CreateObject(
        skillData->bollet.name, transform().position(), {0, 0, 0}, setting->BulletNode);
    // UseObject places at z 0; the bullet starts where the deployer stands.
    object->transform().SetPosition(transform().position());
    if (LightSize <= kMinLightSize) LightSize = kMinLightSize;
    // changeBolletLightSize is a one-time growth: it is added to LightSize, which persists, and
    // then zeroed. From LightSize 0 and a change of 0.2, the first shot uses 0.3 + 0.2 = 0.5 and
    // the next one 0.5 again. Light and collider get the same value, so the visible size matches
    // the size that hits.
    if (changeBolletLight) {
        LightSize += changeBolletLightSize;
        if (auto* light = object->GetComponent<engine::Light2D>()) light->size = LightSize;
        changeBolletLightSize = 0;
        if (auto* circle = object->GetComponent<engine::CircleCollider2D>())
            circle->radius = LightSize;
    }
    // The angle must be in the record before Init below, because BolletFly copies it there.
    // Bullets already in flight keep their own copy and do not turn.
    if (ChangeShootAngle)
        skillData->bollet.shootAngle = Changeforword;
    else if (character)
        skillData->bollet.shootAngle = character->GetShootForword();
    if (auto* bollet = object->GetComponent<Bollet>()) bollet->Init(skillData);
    ImapactTargets();
    // Kept last, since it gives this deployer's own object back to the pool.
    if (collectAfterDeploy) Common::ObjectPool::Instance()->CollectObject(&sceneObject());
}

void OrbitTargetSkillDeployer::Reflect(engine::Fields<OrbitTargetSkillDeployer>& f) {
    f.Field("LightSize", &OrbitTargetSkillDeployer::LightSize);
}

void OrbitTargetSkillDeployer::CollectRing() {
    auto* pool = Common::ObjectPool::Instance();
    for (auto& o : orbitingObjects) {
        engine::SceneObject* object = o.get();
        // An object the pool already took back (and may have handed to another ring) is not
        // this ring's any more.
        if (object && object->activeSelf() && object->transform().parent() == &transform())
            pool->CollectObject(object);
    }
    // With the list empty, further calls do nothing, so OnUpdate can call this on each frame after
    // the ring has expired.
    orbitingObjects.clear();
}

void OrbitTargetSkillDeployer::DeloySkill() {
    if (!skillData) return;
    // Without a character the ring turns around the deployer itself.
    centerObject = character ? &character->GetSceneObject().transform() : nullptr;
    durationTime = 0;
    LightSize = kMinLightSize;
    // A ring still turning when the next one is laid out goes back to the pool first: it
    // would otherwise never be collected.
    CollectRing();
    const int n = skillData->bollet.shotGunBolletNum;
    const engine::Vec3 centre = centerObject ? centerObject->position() : transform().position();
    auto* pool = Common::ObjectPool::Instance();
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* object =
            pool->CreateObject(skillData->bollet.name, {0, 0, 0}, {0, 0, 0}, &transform());
        if (auto* bollet = object->GetComponent<Bollet>()) bollet->Init(skillData);
        if (auto* light = object->GetComponent<engine::Light2D>()) light->size = LightSize;
        orbitingObjects.emplace_back(object);
        // Spreads the objects evenly over the circle. With n = 4 they stand at 0, 90, 180 and 270
        // degrees; for radius 2 the second one sits 2 above the centre. When n is 0 or less the
        // loop does not run, so there is no division by zero.
        const float theta = 360.0f / static_cast<float>(n) * static_cast<float>(i) * kDegToRad;
        object->transform().SetPosition({centre.x + skillData->fanRadius * std::cos(theta),
                                         centre.y + skillData->fanRadius * std::sin(theta),
                                         centre.z});
    }
    // Deploying again must not add a second listener, so the subscription is made once per
    // component.
    if (!stopEventInit) {
        Listen(GameEvents::Stop, this, &OrbitTargetSkillDeployer::OnStop);
        stopEventInit = true;
    }
}

void OrbitTargetSkillDeployer::OnStop(const bool& paused) {
    stop = paused;
}

void OrbitTargetSkillDeployer::OnUpdate() {
    if (stop || !skillData) return;
    if (durationTime >= skillData->durationTime) {
        CollectRing();
        return;
    }
    const float dt = engine::Time::deltaTime();
    durationTime += dt;
    // Read anew on each frame because the character moves while the ring turns.
    const engine::Vec3 centre = centerObject ? centerObject->position() : transform().position();
    // For a ring, speed means degrees per second, not distance as for a flying bullet: 180 at dt
    // 0.02 turns it by 3.6 degrees.
    const float degrees = skillData->bollet.speed * dt;
    for (auto& o : orbitingObjects)
        if (engine::SceneObject* object = o.get())
            object->transform().RotateAround(centre, {0, 0, 1}, degrees);
}

void TestEnemyAttackDeployer::Reflect(engine::Fields<TestEnemyAttackDeployer>& f) {
    f.Field("showTime", &TestEnemyAttackDeployer::showTime);
}

// The strike happens in full here, targets first and then the impacts on them. showLeftTime merely
// decides how long the object stays switched on afterwards.
void TestEnemyAttackDeployer::DeloySkill() {
    CalculateTargets();
    ImapactTargets();
    showLeftTime = showTime;
}

void TestEnemyAttackDeployer::OnUpdate() {
    // Tested before the subtraction, so the object goes off on the update after the time reaches
    // zero: with showTime 0.5 and dt 0.25, on the third one.
    if (showLeftTime <= 0) sceneObject().SetActive(false);
    showLeftTime -= engine::Time::deltaTime();
}

void TestSkillDeployer::Reflect(engine::Fields<TestSkillDeployer>& f) {
    f.Field("onAttackCD", &TestSkillDeployer::onAttackCD);
}

// Opens the attack window; the damage itself is dealt in OnUpdate. Deploying during an open window
// restores its full length but leaves damegeCD alone, so the rhythm of the hits is kept.
void TestSkillDeployer::DeloySkill() {
    onAttack = true;
    OnAttackLeaveCD = onAttackCD;
    sceneObject().SetActive(true);
    if (!stopEventInit) {
        Listen(GameEvents::Stop, this, &TestSkillDeployer::OnStop);
        stopEventInit = true;
    }
}

void TestSkillDeployer::OnStop(const bool& paused) {
    stop = paused;
}

void TestSkillDeployer::OnUpdate() {
    if (stop || !onAttack) return;
    const float dt = engine::Time::deltaTime();
    // The pause between hits is read from the record after each hit, so a changed damegeCD takes
    // effect from the next pause on.
    if (damegeCD <= 0) {
        CalculateTargets();
        ImapactTargets();
        damegeCD = skillData ? skillData->damegeCD : 0;
    }
    damegeCD -= dt;
    // The window closes one update after its time is used up: with onAttackCD 0.5 and dt 0.25,
    // three updates run and the third clears onAttack. A hit that falls due in that last update is
    // still dealt.
    if (OnAttackLeaveCD <= 0) onAttack = false;
    OnAttackLeaveCD -= dt;
}
