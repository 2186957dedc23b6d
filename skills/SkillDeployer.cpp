#include "skills/SkillDeployer.h"

#include "skills/DeployerConfigFactory.h"

void SkillDeployer::SetSkillData(std::shared_ptr<SkillData> data) {
    skillData = std::move(data);
    InlitDeplopyer();
}

void SkillDeployer::InlitDeplopyer() {
    selector = nullptr;
    imapactArray.clear();
    hasImapactArray = false;
    if (!skillData) return;
    selector = DeployerConfigFactory::CreateAttackSelector(0, *skillData);
    DeployerConfigFactory::FillImactEffects(*skillData, imapactArray, &hasImapactArray);
}

void SkillDeployer::CalculateTargets() {
    if (selector && skillData)
        selector->SelectTargetInto(*skillData, *this, skillData->attackTargets);
}

void SkillDeployer::ImapactTargets() {
    if (!hasImapactArray) return;
    for (IImapactEffect* effect : imapactArray)
        if (effect) effect->Execute(*this);
}
