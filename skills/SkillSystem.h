#pragma once
#include <memory>
#include <string>
#include <vector>

#include "characters/ISkillSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "skills/SkillData.h"

class ICharacter;
class SkillManager;
class AnimationEventsHandler;

// Starts a character's skill uses: plays the attack animation and, on its events, deploys the
// skill ("Shoot"/"Hit") and runs its finish effects ("Finsh"). Registered as "SkillSystem".
class SkillSystem : public engine::Component, public ISkillSystem {
public:
    // Binds the manager (added when missing), the animation events handler among the children
    // (installing its attack and finish hooks) and the character. With `datas` the catalogue
    // becomes those records and each is initialised.
    void Init(const std::vector<std::shared_ptr<SkillData>>* datas);
    // ISkillSystem: loads each record by name through the resource manager (a missing one is
    // reported and left out) and runs Init with them; nullptr runs Init with none.
    void InitSkills(const std::vector<std::string>* recordNames) override;
    SkillSystem* AsSkillSystem() override { return this; }

    // Appends a record not yet in the catalogue and initialises it.
    void AddSkill(const std::shared_ptr<SkillData>& data);
    // A use of `data`; its animation (if any) loops. Returns the live object's id when it
    // deployed at once, else -1.
    int AttackUseSkill(const std::shared_ptr<SkillData>& data);
    // A use of the catalogue record with that id; its animation (if any) plays once.
    int AttackUseSkill(int id);
    // Makes template 0 of the catalogue record `id` at `pos` turned by `rotation` and deploys
    // it with the shared record itself (no copy), without animation.
    void AttackUseSkill(int id, engine::Vec2 pos, engine::Vec2 rotation);
    // The attack hook: makes the live object of the current use.
    int DeploySkill();
    // The finish hook: runs the current record's finish effects in order; returns -1.
    int SkillFinsh();
    // A use of a random catalogue record.
    void UseRandomSkill();

    static void Reflect(engine::Fields<SkillSystem>&) {}

    SkillManager* skillManager = nullptr;
    std::shared_ptr<SkillData> skill;
    ICharacter* character = nullptr;
    int SkillObjectID = 0;
    int DeploySkillTimes = 0;
    AnimationEventsHandler* animationEventsHandler = nullptr;

private:
    // The records of the last InitSkills, kept so a respawned character reuses the room.
    std::vector<std::shared_ptr<SkillData>> loaded_;
    int StartUse(const std::shared_ptr<SkillData>& data, bool loop);
};
