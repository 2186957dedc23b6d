#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "skills/SkillDeployer.h"

namespace engine {
class Transform;
class SceneObject;
}  // namespace engine

// Spawns one bullet under the bullet node per deployment, optionally growing its light.
class CreateBolletSkillDeployer : public SkillDeployer {
public:
    void DeloySkill() override;
    static void Reflect(engine::Fields<CreateBolletSkillDeployer>& f);

    bool changeBolletLight = false;
    // Pending growth of the bullet light, used up by the next deployment.
    float changeBolletLightSize = 0;
    float LightSize = 0.3f;
    bool ChangeShootAngle = false;
    engine::Vec2 Changeforword{1, 0};
    // Goes back to the pool once its bullet is out (a shot's object, not an equipment's), so
    // a character firing again reuses it instead of keeping one object per shot.
    bool collectAfterDeploy = false;
};

// Lays out a ring of objects around the character that turns for the record's duration.
class OrbitTargetSkillDeployer : public SkillDeployer {
public:
    void DeloySkill() override;
    void OnUpdate() override;
    void OnStop(const bool& paused);
    // Every object of the current ring back to the pool, each once; the ring is then empty.
    void CollectRing();
    static void Reflect(engine::Fields<OrbitTargetSkillDeployer>& f);

    engine::Transform* centerObject = nullptr;
    std::vector<engine::Weak<engine::SceneObject>> orbitingObjects;
    float durationTime = 0;
    bool stop = false;
    bool stopEventInit = false;
    float LightSize = 0.3f;
};

// An enemy's blow: hits the selected targets once, shows itself for a moment, then hides.
class TestEnemyAttackDeployer : public SkillDeployer {
public:
    void DeloySkill() override;
    void OnUpdate() override;
    static void Reflect(engine::Fields<TestEnemyAttackDeployer>& f);

    float showTime = 0.3f;
    float showLeftTime = 0;
};

// Opens a window during which the selected targets are hit every damegeCD seconds.
class TestSkillDeployer : public SkillDeployer {
public:
    void DeloySkill() override;
    void OnUpdate() override;
    void OnStop(const bool& paused);
    static void Reflect(engine::Fields<TestSkillDeployer>& f);

    bool onAttack = false;
    float damegeCD = 0;
    // Length of the window, authored on the template.
    float onAttackCD = 0;
    float OnAttackLeaveCD = 0;
    bool stop = false;
    bool stopEventInit = false;
};
