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
    // A record nothing else holds, made what the copy constructor makes of `source`: the
    // deployer's own when nothing shares it, else an earlier one its bullets have let go,
    // else a new one; a record still read by bullets in flight is kept aside until then.
    std::shared_ptr<SkillData> OwnCopyOf(const std::shared_ptr<SkillData>& source);
    // Keeps `count` more records aside, copies of `source`, for shots whose bullets still hold
    // the earlier ones.
    void ReserveSpareRecords(const SkillData& source, size_t count);
    size_t spareRecordCount() const { return spareCount_; }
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

private:
    void PushSpare(std::shared_ptr<SkillData> record);
    std::shared_ptr<SkillData> PopSpare();

    // Records given up while bullets still shared them, for reuse once they do no longer: a
    // ring, oldest first, since bullets let their records go in about the order they took them.
    std::vector<std::shared_ptr<SkillData>> spareRecords_;
    size_t spareHead_ = 0;
    size_t spareCount_ = 0;
};
