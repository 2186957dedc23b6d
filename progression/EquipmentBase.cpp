/*
 * Runs equipment skills on a timer and raises their numbers on level-up. In the subclasses,
 * OnEquip binds the deployer before the base version makes the first use of skillData through the
 * character's skill system. Later Attack calls go to AttackOnCD, which redeploys directly through
 * the deployer at the interval in its working record. LevelUp edits that working record, leaving
 * the authored skillData alone.
 */
#include "progression/EquipmentBase.h"

#include <algorithm>
#include <cmath>

#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light2D.h"
#include "map/ICharacter.h"
#include "skills/Deployers.h"
#include "skills/SkillSystem.h"

ENGINE_REGISTER_COMPONENT(BolletFlyEquiipment, "BolletFlyEquiipment");
ENGINE_REGISTER_COMPONENT(CampfireEquipment, "CampfireEquipment");
ENGINE_REGISTER_COMPONENT(TestEquipment, "TestEquipment");
ENGINE_REGISTER_COMPONENT(TestOrbitEquiipment, "TestOrbitEquiipment");

namespace {
// Seconds from equipping or a reset to the first redeployment; after that the working record's
// AttackCD sets the interval.
constexpr float kFirstRedeploy = 0.5f;
}

void EquipmentBase::Reflect(engine::Fields<EquipmentBase>& f) {
    f.Field("skillData", &EquipmentBase::skillData)
        .Field("Level", &EquipmentBase::Level)
        .Field("damagecd", &EquipmentBase::damagecd);
}

void EquipmentBase::Reset() {
    cd = kFirstRedeploy;
}

void EquipmentBase::OnEquip(ICharacter& character) {
    cd = kFirstRedeploy;
    if (SkillSystem* skills = character.GetSkillSystem())
        skills->AttackUseSkill(skillData);
    else
        engine::Log::Error("equipment \"{}\": \"{}\" has no skill system", sceneObject().name(),
                           character.GetSceneObject().name());
}

// The base version uses the skill on every call, without a timer; the subclasses here override it
// with AttackOnCD.
void EquipmentBase::Attack(ICharacter& character) {
    if (SkillSystem* skills = character.GetSkillSystem()) skills->AttackUseSkill(skillData);
}

void EquipmentBase::AttackOnCD(ICharacter&) {
    // The frame time is also subtracted in the call that redeploys: AttackCD 2 with a 0.02 frame
    // leaves 1.98. Time overshot below zero is dropped, not carried over. Without a working record
    // cd keeps falling, so the first call that finds one redeploys as soon as cd is at or below
    // zero.
    if (cd <= 0 && deployer && deployer->skillData) {
        cd = deployer->skillData->AttackCD;
        deployer->DeloySkill();
    }
    cd -= engine::Time::deltaTime();
}

SkillData* EquipmentBase::WorkingRecord() const {
    return deployer ? deployer->skillData.get() : nullptr;
}

void BolletFlyEquiipment::OnEquip(ICharacter& character) {
    // The flag is set before the base call because that call makes the first use of the skill.
    if (auto* d = BindDeployer<CreateBolletSkillDeployer>()) d->ChangeShootAngle = true;
    EquipmentBase::OnEquip(character);
}

void BolletFlyEquiipment::Attack(ICharacter& character) {
    if (auto* d = dynamic_cast<CreateBolletSkillDeployer*>(deployer)) {
        engine::Vec2 f = character.GetShootForword();
        const float len = std::sqrt(f.x * f.x + f.y * f.y);
        // A near-zero aim is left undivided to avoid dividing by zero, so the scatter then decides
        // the direction. An aim of (3, 4) becomes (0.6, 0.8), and the scatter can take it up to
        // about (0.9, 1.1); it is not normalised again.
        if (len > 1e-5f) f /= len;
        // The scatter is always towards +x and +y, as the design has it.
        f.x += engine::Random::Range(0.0f, 0.3f);
        f.y += engine::Random::Range(0.0f, 0.3f);
        d->Changeforword = f;
    }
    // The direction is stored first, so a redeployment made in this call already has the current
    // aim.
    AttackOnCD(character);
}

void BolletFlyEquiipment::LevelUp() {
    // The floor is 0.5: 0.55 goes to 0.5, not 0.45.
    damagecd = std::max(damagecd - 0.1f, 0.5f);
    if (SkillData* r = WorkingRecord()) r->damage += 0.1f;
}

void CampfireEquipment::Reflect(engine::Fields<CampfireEquipment>& f) {
    f.Base<EquipmentBase>();
}

void CampfireEquipment::OnEquip(ICharacter& character) {
    BindDeployer<CreateBolletSkillDeployer>();
    EquipmentBase::OnEquip(character);
}

void CampfireEquipment::Attack(ICharacter& character) {
    AttackOnCD(character);
}

void CampfireEquipment::LevelUp() {
    if (auto* d = dynamic_cast<CreateBolletSkillDeployer*>(deployer)) {
        // The flag and the added size go to the deployer, while the radius goes to its working
        // record; either part is skipped when its object is missing.
        d->changeBolletLight = true;
        d->changeBolletLightSize += 0.2f;
    }
    if (SkillData* r = WorkingRecord()) r->fanRadius += 0.2f;
    damagecd = std::max(damagecd - 0.2f, 0.6f);
}

void TestEquipment::OnEquip(ICharacter& character) {
    BindDeployer<TestSkillDeployer>();
    if (!light2D) light2D = GetComponentInChildren<engine::Light2D>(true);
    EquipmentBase::OnEquip(character);
}

void TestEquipment::Attack(ICharacter& character) {
    AttackOnCD(character);
}

void TestEquipment::LevelUp() {
    Level += 1;
    if (SkillData* r = WorkingRecord()) {
        r->fanRadius += 0.2f;
        r->damage += 0.5f;
    }
    if (light2D) light2D->size += 0.4f;
}

void TestOrbitEquiipment::Reflect(engine::Fields<TestOrbitEquiipment>& f) {
    f.Base<EquipmentBase>();
}

void TestOrbitEquiipment::OnEquip(ICharacter& character) {
    BindDeployer<OrbitTargetSkillDeployer>();
    EquipmentBase::OnEquip(character);
    // The first ring goes straight back: the first visible ring is the redeployment's.
    const std::vector<engine::Transform*> children = transform().children();
    // The list is a copy, so the walk does not depend on what collecting an object does to the
    // children. It must follow the base OnEquip, whose first use makes that ring.
    for (engine::Transform* child : children)
        Common::ObjectPool::Instance()->CollectObject(&child->sceneObject());
    engine::Transform* point = character.GetSceneObject().transform().Find("StatickFirePos");
    if (!point) {
        engine::Log::Error("equipment \"{}\": the character \"{}\" has no \"StatickFirePos\"",
                           sceneObject().name(), character.GetSceneObject().name());
        return;
    }
    transform().SetParent(point, false);
}

void TestOrbitEquiipment::Attack(ICharacter& character) {
    AttackOnCD(character);
}

void TestOrbitEquiipment::LevelUp() {
    Level += 1;
    // The counter is read before it grows: the first level-up sees 0 and adds no object, the
    // second sees 1 and adds one. It advances even when there is no working record.
    const bool odd = levelUpCounter % 2 != 0;
    levelUpCounter += 1;
    if (SkillData* r = WorkingRecord()) {
        if (odd) r->bollet.shotGunBolletNum += 1;
        r->bollet.speed += 10;
        r->damage += 0.1f;
    }
}
