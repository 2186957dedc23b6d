#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "skills/SkillData.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine
class SkillDeployer;
class ICharacter;

using TargetList = std::vector<engine::Weak<engine::SceneObject>>;

class IAttackSelector {
public:
    virtual ~IAttackSelector() = default;
    virtual TargetList SelectTarget(SkillData& data, SkillDeployer& deployer) = 0;
    // The same into `out`, which keeps its room from one selection to the next.
    virtual void SelectTargetInto(SkillData& data, SkillDeployer& deployer, TargetList& out) {
        out = SelectTarget(data, deployer);
    }
};

class IImapactEffect {
public:
    virtual ~IImapactEffect() = default;
    virtual void Execute(SkillDeployer& deployer) = 0;
};

class IFinshEffect {
public:
    virtual ~IFinshEffect() = default;
    virtual void Execute(SkillData& data, ICharacter* character) = 0;
};

// Everything whose colliders overlap a circle around the character's fire point.
class CircleAttackSelector : public IAttackSelector {
public:
    TargetList SelectTarget(SkillData& data, SkillDeployer& deployer) override;
    void SelectTargetInto(SkillData& data, SkillDeployer& deployer, TargetList& out) override;
    // Appends the object of every collider overlapping the circle on the mask's layers, in
    // query order (an object with two colliders inside comes twice).
    static void GetCircleTarget(engine::Vec2 pos, float radius, uint32_t layerMask,
                                TargetList& list);

    TargetList ts;

private:
    // Fills ts.
    void Select(SkillData& data, SkillDeployer& deployer);
};

// The circle's colliders whose object lies within half the fan angle of the aim.
class FanAttackSelector : public IAttackSelector {
public:
    TargetList SelectTarget(SkillData& data, SkillDeployer& deployer) override;
    void SelectTargetInto(SkillData& data, SkillDeployer& deployer, TargetList& out) override;
    // Whether `target` lies within half of `fanAngle` degrees of the aim `startAngle` from o.
    static bool InFan(engine::Vec2 o, float startAngle, float fanAngle, engine::Vec3 target);

    TargetList ts;

private:
    // Fills ts.
    void Select(SkillData& data, SkillDeployer& deployer);
};

// Takes the record's damage from every target's health.
class TestDealDameageImapactEffect : public IImapactEffect {
public:
    void Execute(SkillDeployer& deployer) override;
};

// Damage falling off linearly to zero at fanRadius, never below minDamage.
class TestDealDameageOnDistanceImapactEffect : public IImapactEffect {
public:
    void Execute(SkillDeployer& deployer) override;
    static float DamageAt(float distance, float fanRadius, float damage, float minDamage);
};

// Tells an enemy its attack finished, so its attack state can start the next one.
class FsmWorkFinshEffect : public IFinshEffect {
public:
    void Execute(SkillData& data, ICharacter* character) override;
};

// Damage through the health interface of an object's components; ignored without one.
void DealDamage(engine::SceneObject* target, float damage);
