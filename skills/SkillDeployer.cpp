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
    imapactArray = DeployerConfigFactory::CreateImactEffects(0, *skillData, &hasImapactArray);
}

void SkillDeployer::CalculateTargets() {
    if (selector && skillData) skillData->attackTargets = selector->SelectTarget(*skillData, *this);
}

void SkillDeployer::ImapactTargets() {
    if (!hasImapactArray) return;
    for (IImapactEffect* effect : imapactArray)
        if (effect) effect->Execute(*this);
}
