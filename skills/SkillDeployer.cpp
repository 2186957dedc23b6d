/*
 * Gives a deployer its private record, builds the selector and effects that record names, and runs
 * them. SetSkillData has to come first: CalculateTargets then writes the record's attackTargets,
 * which impact effects read in ImapactTargets. Records still shared when a new one is needed wait
 * in a ring until OwnCopyOf can refill them.
 */
#include "skills/SkillDeployer.h"

#include <algorithm>

#include "skills/DeployerConfigFactory.h"

void SkillDeployer::SetSkillData(std::shared_ptr<SkillData> data) {
    skillData = std::move(data);
    InlitDeplopyer();
}

// A use count of 1 means only the deployer holds the record, so overwriting it disturbs nobody.
// The member may be moved out and left null, so the caller must store the result. When skillData
// is the source itself, it is neither refilled nor set aside.
std::shared_ptr<SkillData> SkillDeployer::OwnCopyOf(const std::shared_ptr<SkillData>& source) {
    if (skillData && skillData != source) {
        if (skillData.use_count() == 1) {
            skillData->CopyFrom(*source);
            return std::move(skillData);
        }
        PushSpare(std::move(skillData));
    }
    // One still read goes behind the others, so the next look starts at the next oldest.
    for (size_t looked = 0, n = spareCount_; looked < n; ++looked) {
        std::shared_ptr<SkillData> record = PopSpare();
        if (record.use_count() == 1) {
            record->CopyFrom(*source);
            return record;
        }
        PushSpare(std::move(record));
    }
    return std::make_shared<SkillData>(*source);
}

void SkillDeployer::ReserveSpareRecords(const SkillData& source, size_t count) {
    for (size_t i = 0; i < count; ++i) PushSpare(std::make_shared<SkillData>(source));
}

void SkillDeployer::PushSpare(std::shared_ptr<SkillData> record) {
    if (spareCount_ == spareRecords_.size()) {
        // Full: laid out again oldest first with room to grow.
        std::vector<std::shared_ptr<SkillData>> grown;
        grown.reserve(std::max<size_t>(8, spareRecords_.size() * 2));
        for (size_t i = 0; i < spareCount_; ++i)
            grown.push_back(std::move(spareRecords_[(spareHead_ + i) % spareRecords_.size()]));
        // The ring wraps at size(), so spare capacity becomes usable only as null slots.
        grown.resize(grown.capacity());
        spareRecords_ = std::move(grown);
        spareHead_ = 0;
    }
    // With 8 slots, head 6 and 3 records, the new one lands in slot (6 + 3) % 8 = 1.
    spareRecords_[(spareHead_ + spareCount_) % spareRecords_.size()] = std::move(record);
    ++spareCount_;
}

// Needs spareCount_ above zero; an empty ring has no slot to read.
std::shared_ptr<SkillData> SkillDeployer::PopSpare() {
    std::shared_ptr<SkillData> record = std::move(spareRecords_[spareHead_]);
    spareHead_ = (spareHead_ + 1) % spareRecords_.size();
    --spareCount_;
    return record;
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
