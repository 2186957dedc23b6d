/*
 * Moves pooled bullets and deals their damage until their time runs out. Init arms a bullet for
 * one use: the derived versions copy what they count down or resolve once, then hand the shared
 * record to Bollet::Init. Speed, damage and radius are read from that record as they are needed.
 * Collect sends the object back to the pool, and without a record the update and trigger code does
 * nothing.
 */
#include "skills/Bollet.h"

#include <cmath>

#include "core/GameEvents.h"
#include "core/ObjectPool.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

ENGINE_REGISTER_COMPONENT(Bollet, "Bollet");
ENGINE_REGISTER_COMPONENT(BolletFly, "BolletFly");
ENGINE_REGISTER_COMPONENT(ContinuouslyDamageBullet, "ContinuouslyDamageBullet");

void Bollet::Init(std::shared_ptr<SkillData> data) {
    skillData = std::move(data);
    // The flag outlives a trip through the pool, so a reused bullet does not subscribe a second
    // time.
    if (!stopInit) {
        Listen(GameEvents::Stop, this, &Bollet::OnStop);
        stopInit = true;
    }
}

void Bollet::OnStop(const bool& paused) {
    stop = paused;
}

void Bollet::OnDisable() {
    if (!sceneObject().activeSelf()) skillData.reset();
}

void Bollet::Collect() {
    if (!sceneObject().activeSelf()) return;
    Common::ObjectPool::Instance()->CollectObject(&sceneObject());
}

void BolletFly::Init(std::shared_ptr<SkillData> data) {
    if (data) {
        const int layer = engine::Layers::NameToLayer(engine::EnumName(data->bollet.Layer));
        if (layer >= 0) sceneObject().SetLayer(layer);
        // Angle and time are copied because they belong to this one bullet: the time is counted
        // down here, and the deployer may write a new angle into the shared record for its next
        // shot.
        shootAngle = data->bollet.shootAngle;
        durationTime = data->durationTime;
    }
    wallLayer = engine::Layers::NameToLayer("Wall");
    Bollet::Init(std::move(data));
}

void BolletFly::OnUpdate() {
    if (stop || !skillData || !skillData->bollet.move) return;
    const float dt = engine::Time::deltaTime();
    durationTime -= dt;
    const float len = std::sqrt(shootAngle.x * shootAngle.x + shootAngle.y * shootAngle.y);
    // Dividing by the length makes the pace independent of how long shootAngle is. With (3, 4),
    // speed 10 and dt 0.02, step is 0.04 and the move is (0.12, 0.16), a distance of 0.2. A zero
    // angle leaves the bullet in place while its time still runs.
    if (len > 1e-5f) {
        const float step = skillData->bollet.speed * dt / len;
        transform().Translate({shootAngle.x * step, shootAngle.y * step, 0}, engine::Space::World);
    }
    if (durationTime <= 0) Collect();
}

void BolletFly::OnTriggerBegin(engine::Collider& other) {
    // Once a first contact has collected the bullet, a further one finds it inactive and deals
    // nothing.
    if (!skillData || !sceneObject().activeSelf()) return;
    engine::SceneObject& target = other.sceneObject();
    // A flying bullet ends at a wall; a ring object (not moving by itself) turns through it.
    if (wallLayer >= 0 && target.layer() == wallLayer) {
        if (skillData->bollet.move) Collect();
        return;
    }
    DealDamage(&target, skillData->damage);
}

void ContinuouslyDamageBullet::Init(std::shared_ptr<SkillData> data) {
    damegecd = 0;
    if (data) {
        durationTime = data->durationTime;
        // Here the record's layer says whom to hurt, whereas BolletFly puts the bullet itself on
        // it.
        layerMask =
            engine::Layers::GetMask({std::string_view(engine::EnumName(data->bollet.Layer))});
    }
    Bollet::Init(std::move(data));
}

void ContinuouslyDamageBullet::OnUpdate() {
    if (stop || !skillData) return;
    const float dt = engine::Time::deltaTime();
    // Damage comes before the lifetime check and damegecd starts at 0, so even a zero duration
    // yields one hit.
    if (damegecd <= 0) {
        Target.clear();
        CircleAttackSelector::GetCircleTarget(engine::Vec2(transform().position()),
                                              skillData->fanRadius, layerMask, Target);
        for (const auto& t : Target) DealDamage(t.get(), skillData->damage);
        damegecd = skillData->damegeCD;
    }
    if (durationTime <= 0) {
        Collect();
        return;
    }
    damegecd -= dt;
    durationTime -= dt;
}
