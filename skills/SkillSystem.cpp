/*
 * Carries a character's skill use from the request to its effects. A use resets the deploy
 * counter, draws an object id and stores the current record; then it either deploys at once or
 * starts an animation whose events come back through the hooks that Init installs. The hooks take
 * no arguments and read that stored state, so a use started before the last one's events arrive
 * changes what those events act on. Where the manager is needed but not yet bound, Init(nullptr)
 * runs first.
 */
#include "skills/SkillSystem.h"

#include "characters/AnimationController.h"
#include "characters/AnimationEventsHandler.h"
#include "config/ResourceManager.h"
#include "core/IDFactory.h"
#include "core/IDHolder.h"
#include "core/MyRandom.h"
#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "map/ICharacter.h"
#include "skills/DeployerConfigFactory.h"
#include "skills/SkillDeployer.h"
#include "skills/SkillManager.h"

ENGINE_REGISTER_COMPONENT(SkillSystem, "SkillSystem");

// With a null `datas` only the bindings are made and the catalogue stays as it is, which is what
// the lazy callers in this file rely on.
void SkillSystem::Init(const std::vector<std::shared_ptr<SkillData>>* datas) {
    skillManager = GetComponent<SkillManager>();
    if (!skillManager) skillManager = sceneObject().AddComponent<SkillManager>();
    if (datas) {
        // Copies the list but not the records: InitAllSkills works on the same objects the caller
        // holds.
        skillManager->skills = *datas;
        skillManager->InitAllSkills();
    }
    if (!animationEventsHandler)
        animationEventsHandler = GetComponentInChildren<AnimationEventsHandler>(true);
    if (animationEventsHandler) {
        // Both hooks capture `this`, so the handler must not call them once this component is
        // gone.
        animationEventsHandler->attackHandler = [this] { return DeploySkill(); };
        animationEventsHandler->finshHandler = [this] { return SkillFinsh(); };
    }
    character = GetComponent<ICharacter>();
}

void SkillSystem::InitSkills(const std::vector<std::string>* recordNames) {
    if (!recordNames) return Init(nullptr);
    // Clearing keeps the vector's capacity, so a later call with no more names than before needs
    // no new room.
    std::vector<std::shared_ptr<SkillData>>& records = loaded_;
    records.clear();
    records.reserve(recordNames->size());
    for (const auto& name : *recordNames) {
        auto record = ResourceManager::Load<SkillData>(name);
        if (!record) {
            engine::Log::Error("skill record \"{}\" of \"{}\" cannot be loaded; left out", name,
                               sceneObject().name());
            continue;
        }
        if (record->recordName.empty()) record->recordName = name;
        records.push_back(std::move(record));
    }
    Init(&records);
}

void SkillSystem::AddSkill(const std::shared_ptr<SkillData>& data) {
    if (!data) return;
    if (!skillManager) Init(nullptr);
    // Compares pointers, not ids: another record with an id already listed is still added, but
    // PrepareSkill keeps returning the earlier one.
    for (const auto& s : skillManager->skills)
        if (s == data) return;
    skillManager->skills.push_back(data);
    skillManager->InitSkill(*data);
}

int SkillSystem::StartUse(const std::shared_ptr<SkillData>& data, bool loop) {
    DeploySkillTimes = 0;
    SkillObjectID = IDFactory::GetUniqueID();
    skill = data;
    // A null record, such as from a failed look-up, still replaces the current one, so late
    // animation events find nothing to finish.
    if (!skill) return -1;
    if (skill->animationName == CharacterStatus::None) return DeploySkill();
    AnimationController* animation = character ? character->GetAnimationController() : nullptr;
    if (!animation) {
        // Without an animation nothing would ever raise the deploy and finish events: the use
        // happens at once instead of never.
        engine::Log::Warning(
            "skill record \"{}\" wants an animation, but \"{}\" has no animation controller",
            skill->Label(), sceneObject().name());
        const int id = DeploySkill();
        SkillFinsh();
        return id;
    }
    auto attributes = character->GetCharacterAttributes();
    animation->AnimationUpdate(skill->animationName,
                               attributes ? attributes->FaceTo : engine::Vec2{0, 0}, loop);
    // Nothing is deployed yet; the attack hook later makes the object with the id stored in
    // SkillObjectID.
    return -1;
}

int SkillSystem::AttackUseSkill(const std::shared_ptr<SkillData>& data) {
    return StartUse(data, true);
}

int SkillSystem::AttackUseSkill(int id) {
    if (!skillManager) Init(nullptr);
    // The id is drawn before the look-up, even when the use fails.
    return StartUse(skillManager->PrepareSkill(id), false);
}

// Goes round StartUse: no id is drawn and the current record stays, so the object carries the id
// of the latest use, or 0 before any.
void SkillSystem::AttackUseSkill(int id, engine::Vec2 pos, engine::Vec2 rotation) {
    if (!skillManager) Init(nullptr);
    auto data = skillManager->PrepareSkill(id);
    if (!data || data->templateName.empty()) return;
    auto tmpl = data->skillTemplate->empty() ? nullptr : (*data->skillTemplate)[0];
    auto* pool = Common::ObjectPool::Instance();
    const engine::Vec3 p{pos, 0}, r{rotation, 0};
    engine::SceneObject* object = tmpl ? pool->CreateObject(data->templateName[0], tmpl.get(), p, r)
                                       : pool->CreateObject(data->templateName[0], p, r);
    auto* holder = object->GetComponent<IDHolder>();
    if (!holder) holder = object->AddComponent<IDHolder>();
    holder->UniqueID = SkillObjectID;
    auto* deployer = object->GetComponent<SkillDeployer>();
    if (!deployer) {
        engine::Log::Error("skill record \"{}\": the object \"{}\" has no skill deployer",
                           data->Label(), data->templateName[0]);
        // Handed back to the pool, since without a deployer nothing here could run it.
        pool->CollectObject(object);
        return;
    }
    deployer->character = character;
    deployer->SetSkillData(data);
    deployer->DeloySkill();
}

int SkillSystem::DeploySkill() {
    if (!skillManager) Init(nullptr);
    return skillManager->GenerateSkill(DeploySkillTimes, skill, SkillObjectID, character);
}

int SkillSystem::SkillFinsh() {
    if (!skill) return -1;
    // One by one, so finishing a skill builds no list.
    for (const std::string& type : skill->finshType)
        if (IFinshEffect* effect = DeployerConfigFactory::FinshEffect(type))
            effect->Execute(*skill, character);
    return -1;
}

void SkillSystem::UseRandomSkill() {
    if (!skillManager) Init(nullptr);
    std::vector<int> ids;
    // An id held by two records is listed twice and so drawn twice as often.
    for (const auto& s : skillManager->skills)
        if (s && skillManager->PrepareSkill(s->skillID)) ids.push_back(s->skillID);
    if (ids.empty()) return;
    const int i = MyGame::Core::MyRandom::Instance()->Range(0, static_cast<int>(ids.size()));
    AttackUseSkill(ids[static_cast<size_t>(i)]);
}
