#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "skills/SelectorsAndEffects.h"
#include "skills/SkillData.h"

// A pooled bullet that reads damage, timing and flight from its deployer's record (shared, so
// upgrades reach bullets in flight) and pauses on "Stop".
class Bollet : public engine::Component {
public:
    virtual void Init(std::shared_ptr<SkillData> data);
    void OnStop(const bool& paused);
    // Back to the pool; a bullet already out of play is not collected again.
    void Collect();
    // A bullet switched off itself (back in the pool) lets its record go, so the deployer can
    // refill that record for a later shot; one switched off with its parent keeps it.
    void OnDisable() override;
    static void Reflect(engine::Fields<Bollet>&) {}

    std::shared_ptr<SkillData> skillData;
    bool stop = false;
    bool stopInit = false;
};

// Flies straight along shootAngle for the record's duration and hurts whatever it touches,
// passing through; a wall ends its flight. It moves its own transform: a bullet needs none of
// a character's movement state.
class BolletFly : public Bollet {
public:
    void Init(std::shared_ptr<SkillData> data) override;
    void OnUpdate() override;
    void OnTriggerBegin(engine::Collider& other) override;
    static void Reflect(engine::Fields<BolletFly>&) {}

    engine::Vec2 shootAngle{1, 0};
    float durationTime = 0;

private:
    int wallLayer = -1;
};

// Stays in place and hurts everything within fanRadius on its layer every damegeCD seconds.
class ContinuouslyDamageBullet : public Bollet {
public:
    void Init(std::shared_ptr<SkillData> data) override;
    void OnUpdate() override;
    static void Reflect(engine::Fields<ContinuouslyDamageBullet>&) {}

    float durationTime = 0;
    float damegecd = 0;
    uint32_t layerMask = 0;
    TargetList Target;
};
