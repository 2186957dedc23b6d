#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "skills/SkillData.h"

class ICharacter;
class IAttackSelector;
class IImapactEffect;

// The part of a live skill object that carries the skill out with its private record.
class SkillDeployer : public engine::Component {
public:
    const std::shared_ptr<SkillData>& GetSkillData() const { return skillData; }
    // Stores the record and rebuilds the selector and impact effects from it.
    void SetSkillData(std::shared_ptr<SkillData> data);
    void InlitDeplopyer();
    // The selector's targets become the record's attackTargets (kept without a selector).
    void CalculateTargets();
    // Every impact effect, in order, on this deployer.
    void ImapactTargets();
    virtual void DeloySkill() = 0;

    static void Reflect(engine::Fields<SkillDeployer>&) {}

    std::shared_ptr<SkillData> skillData;
    IAttackSelector* selector = nullptr;
    // Absent when the record names no impact types; entries of unknown classes are nullptr.
    bool hasImapactArray = false;
    std::vector<IImapactEffect*> imapactArray;
    ICharacter* character = nullptr;
};
