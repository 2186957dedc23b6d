#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "skills/SkillData.h"

namespace engine {
class Light2D;
}
class ICharacter;
class SkillDeployer;

// A piece of the player's equipment: started once through the player's skill system, then
// redeploying its skill every AttackCD seconds.
class EquipmentBase : public engine::Component {
public:
    virtual void LevelUp() {}
    // cd back to 0.5.
    virtual void Reset();
    // cd = 0.5, then a first use of the record through the character's skill system.
    virtual void OnEquip(ICharacter& character);
    virtual void Attack(ICharacter& character);
    // Redeploys when cd has run out (cd = AttackCD); cd always counts down by the frame time.
    void AttackOnCD(ICharacter& character);
    // The deployer's private record (upgrades change it), or nullptr before the first use.
    SkillData* WorkingRecord() const;

    static void Reflect(engine::Fields<EquipmentBase>& f);

    engine::Light2D* light2D = nullptr;
    // The authored record; never changed.
    std::shared_ptr<SkillData> skillData;
    int Level = 0;
    float damagecd = 0;
    float cd = 0;
    SkillDeployer* deployer = nullptr;

protected:
    // Takes the deployer of type D from the own object when not yet bound.
    template <class D>
    D* BindDeployer() {
        if (!deployer) deployer = GetComponent<SkillDeployer>();
        return dynamic_cast<D*>(deployer);
    }
};

// Bullets along the aim with a small scatter.
class BolletFlyEquiipment : public EquipmentBase {
public:
    void OnEquip(ICharacter& character) override;
    void Attack(ICharacter& character) override;
    void LevelUp() override;
    static void Reflect(engine::Fields<BolletFlyEquiipment>& f) { f.Base<EquipmentBase>(); }
};

// Bullets at the player whose light can grow.
class CampfireEquipment : public EquipmentBase {
public:
    void OnEquip(ICharacter& character) override;
    void Attack(ICharacter& character) override;
    void LevelUp() override;
    static void Reflect(engine::Fields<CampfireEquipment>& f);
    int levelUpCounter = 0;
};

// Periodic damage windows under a light.
class TestEquipment : public EquipmentBase {
public:
    void OnEquip(ICharacter& character) override;
    void Attack(ICharacter& character) override;
    void LevelUp() override;
    static void Reflect(engine::Fields<TestEquipment>& f) { f.Base<EquipmentBase>(); }
};

// A ring of objects orbiting the player.
class TestOrbitEquiipment : public EquipmentBase {
public:
    void OnEquip(ICharacter& character) override;
    void Attack(ICharacter& character) override;
    void LevelUp() override;
    static void Reflect(engine::Fields<TestOrbitEquiipment>& f);
    int levelUpCounter = 0;
};
