#include "skills/SkillDeployer.h"

#include "skills/DeployerConfigFactory.h"

void SkillDeployer::SetSkillData(std::shared_ptr<SkillData> data) {
    skillData = std::move(data);
    InlitDeplopyer();
}

std::shared_ptr<SkillData> SkillDeployer::OwnCopyOf(const std::shared_ptr<SkillData>& source) {
    if (skillData && skillData != source) {
        if (skillData.use_count() == 1) {
            skillData->CopyFrom(*source);
            return std::move(skillData);
        }
        spareRecords_.push_back(std::move(skillData));
    }
    for (auto& spare : spareRecords_) {
        if (spare.use_count() != 1) continue;
        std::shared_ptr<SkillData> record = std::move(spare);
        spare = std::move(spareRecords_.back());
        spareRecords_.pop_back();
        record->CopyFrom(*source);
        return record;
    }
    return std::make_shared<SkillData>(*source);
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
