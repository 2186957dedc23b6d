/*
 * Looks up a character's skill records, checks them, warms up their pooled objects and deploys
 * them. InitSkill loads a record's templates and has it checked; GenerateSkill then takes an
 * object from the pool, places it, hands it a private copy of the record and starts its deployer.
 * The check result is kept in the record itself, so a faulty one is logged once and refused from
 * then on. PrimePooledObjects does part of the deployment's work in advance on objects waiting in
 * the pool.
 */
#include "skills/SkillManager.h"

#include <fmt/format.h>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/IDHolder.h"
#include "core/Logger.h"
#include "core/ObjectPool.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/ICharacter.h"
#include "skills/DeployerConfigFactory.h"
#include "skills/Deployers.h"
#include "skills/SkillDeployer.h"

ENGINE_REGISTER_COMPONENT(SkillManager, "SkillManager");

namespace {

std::string CharacterName(ICharacter* character) {
    return character ? character->GetSceneObject().name() : std::string("(no character)");
}

// Whether the template's root carries a component derived from SkillDeployer.
bool CarriesDeployer(const engine::ObjectTemplate& tmpl) {
    for (const auto& entry : tmpl.root().components) {
        if (!entry.type || !entry.type->isComponent) continue;
        // A throwaway instance is made because the cast needs a real object to tell whether the
        // type derives from SkillDeployer.
        auto probe = entry.type->makeComponent();
        if (dynamic_cast<SkillDeployer*>(probe.get())) return true;
    }
    return false;
}

// An empty result means the template is fine; otherwise the text is a fragment that Usable puts
// after the record's label.
std::string CheckTemplate(const std::string& name, bool needDeployer) {
    auto tmpl = ResourceManager::Load<engine::ObjectTemplate>(name);
    if (!tmpl) return fmt::format("the template \"{}\" cannot be loaded", name);
    if (needDeployer && !CarriesDeployer(*tmpl))
        return fmt::format("the template \"{}\" carries no skill deployer", name);
    return {};
}

}  // namespace

// Returns the stored record itself, not a copy. Null entries are skipped, and when two records
// share an id the earlier one wins.
std::shared_ptr<SkillData> SkillManager::PrepareSkill(int id) const {
    for (const auto& s : skills)
        if (s && s->skillID == id) return s;
    return nullptr;
}

std::shared_ptr<SkillData> SkillManager::Find(
    const std::function<bool(const SkillData&)>& predicate) const {
    for (const auto& s : skills)
        if (s && predicate(*s)) return s;
    return nullptr;
}

void SkillManager::InitAllSkills() {
    for (const auto& s : skills)
        if (s) InitSkill(*s);
}

// Stops at the first fault and returns it, or an empty string when there is none. Class names are
// built from the authored word plus a suffix: "Fan" is looked up as "FanAttackSelector". Only the
// first selector entry is checked, and an empty one passes as having no selector.
std::string SkillManager::CheckRecord(SkillData& data) {
    if (data.templateName.empty()) return "it names no template";
    for (const auto& name : data.templateName)
        if (auto e = CheckTemplate(name, true); !e.empty()) return e;
    if (!data.selectorType.empty() && !data.selectorType[0].empty() &&
        !DeployerConfigFactory::CreateObject<IAttackSelector>(data.selectorType[0] +
                                                              "AttackSelector"))
        return fmt::format("unknown selector class \"{}AttackSelector\"", data.selectorType[0]);
    for (const auto& t : data.imapactType)
        if (!DeployerConfigFactory::CreateObject<IImapactEffect>(t + "ImapactEffect"))
            return fmt::format("unknown impact effect class \"{}ImapactEffect\"", t);
    for (const auto& t : data.finshType)
        if (!DeployerConfigFactory::CreateObject<IFinshEffect>(t + "FinshEffect"))
            return fmt::format("unknown finish effect class \"{}FinshEffect\"", t);
    for (const auto& layer : *data.attackColiderSelectLayers)
        if (engine::Layers::NameToLayer(layer) < 0)
            return fmt::format("the layer \"{}\" does not exist", layer);
    // A bullet is optional. Its template is checked for loading only, since a bullet needs no
    // deployer of its own.
    if (!data.bollet.name.empty()) {
        if (auto e = CheckTemplate(data.bollet.name, false); !e.empty()) return "its bullet: " + e;
        const std::string layer = engine::EnumName(data.bollet.Layer);
        if (engine::Layers::NameToLayer(layer) < 0)
            return fmt::format("the bullet layer \"{}\" does not exist", layer);
    }
    return {};
}

namespace {
// Checks a record once and reports a fault once; true when the record is usable.
bool Usable(SkillData& data) {
    // The flag makes later calls a plain read of configError, so a change made to the record after
    // its first check is not examined.
    if (!data.checked) {
        data.checked = true;
        data.configError = SkillManager::CheckRecord(data);
        if (!data.configError.empty())
            engine::Log::Error("skill record \"{}\": {}; the skill does nothing", data.Label(),
                               data.configError);
    }
    return data.configError.empty();
}
}  // namespace

void SkillManager::InitSkill(SkillData& data) {
    // Grows the shared list and never shrinks it. Copies hold the same list, so they see the
    // loaded templates as well.
    if (data.skillTemplate->size() < data.templateName.size())
        data.skillTemplate->resize(data.templateName.size());
    for (size_t i = 0; i < data.templateName.size(); ++i)
        (*data.skillTemplate)[i] =
            ResourceManager::Load<engine::ObjectTemplate>(data.templateName[i]);
    // The result is ignored here; the call brings a fault to the log at initialisation instead of
    // at the first deployment.
    Usable(data);
}

namespace {
// Targets one deployment usually meets (a melee hit or a shot finds the player).
constexpr size_t kTargetRoom = 8;
}  // namespace

// Gives idle pooled objects their id holder, record, effects and target room before first use, so
// GenerateSkill can refill them instead of creating these parts.
void SkillManager::PrimePooledObjects(const std::shared_ptr<SkillData>& data) {
    if (!data) return;
    auto* pool = Common::ObjectPool::Instance();
    for (const std::string& key : data->templateName) {
        const std::vector<engine::SceneObject*> objects = pool->ObjectsOf(key);
        size_t added = 0;
        for (engine::SceneObject* object : objects) {
            auto* deployer = object->GetComponent<SkillDeployer>();
            if (!deployer) continue;
            // One in use keeps the record of its use; a use that met no target has left that
            // record without room for the targets of its next use.
            if (object->activeInHierarchy()) {
                if (deployer->skillData) deployer->skillData->attackTargets.reserve(kTargetRoom);
                continue;
            }
            if (!object->GetComponent<IDHolder>()) {
                object->AddComponent<IDHolder>();
                ++added;
            }
            // An idle object that already has a record keeps it, since GenerateSkill refills it or
            // sets it aside on the next use.
            if (!deployer->skillData) {
                deployer->skillData = deployer->OwnCopyOf(data);
                deployer->InlitDeplopyer();
            }
            deployer->skillData->attackTargets.reserve(kTargetRoom);
        }
        // The holders join their list when their object first comes out of the pool.
        IDHolder::allIDHolders.reserve(IDHolder::allIDHolders.size() + added);
        PrimeShotRecords(*data, key);
    }
}

void SkillManager::PrimeShotRecords(const SkillData& data, const std::string& key) {
    if (data.bollet.name.empty()) return;
    auto* pool = Common::ObjectPool::Instance();
    // Each shot's object goes back at once, so the oldest free one fires every shot; each
    // bullet in flight holds one record of it, so the bullets the pool holds bound how many.
    engine::SceneObject* next = pool->FindUsableObject(key);
    auto* shooter = next ? next->GetComponent<CreateBolletSkillDeployer>() : nullptr;
    if (!shooter || !shooter->collectAfterDeploy) return;
    const size_t bullets = pool->CountOf(data.bollet.name);
    // Tops up to the bullet count: with 20 pooled bullets and 3 spares, 17 are added, and a
    // repeated call with the same counts adds none.
    if (shooter->spareRecordCount() < bullets)
        shooter->ReserveSpareRecords(data, bullets - shooter->spareRecordCount());
}

// Returns objectId once the skill is deployed and -1 otherwise. The record, index and fire point
// are checked before the pool is touched, so those failures leave no object behind.
int SkillManager::GenerateSkill(int index, const std::shared_ptr<SkillData>& data, int objectId,
                                ICharacter* character) {
    if (!data || !Usable(*data)) return -1;
    const size_t i = static_cast<size_t>(index);
    if (index < 0 || i >= data->templateName.size()) {
        engine::Log::Error("skill record \"{}\" has no template number {}", data->Label(), index);
        return -1;
    }
    // A character on this manager's own object takes precedence over the argument; the owner may
    // still be null if neither exists.
    ICharacter* owner = GetComponent<ICharacter>();
    if (!owner) owner = character;

    // A fire point the character lacks: report it before anything is taken from the pool.
    const bool placed = i < data->positionType.size();
    // A positionType list shorter than templateName is allowed: with two templates and one entry,
    // index 1 is not placed at all, and the default chosen here goes unused.
    const SkillTemplatePosition placement =
        placed ? data->positionType[i] : SkillTemplatePosition::Transfrom;
    engine::Transform* firePoint = nullptr;
    if (placed && (placement == SkillTemplatePosition::FirePos ||
                   placement == SkillTemplatePosition::StatickFirePos)) {
        const std::string pointName = engine::EnumName(placement);
        if (owner) firePoint = owner->GetSceneObject().transform().Find(pointName);
        // The point must be a direct child of the character. With no owner firePoint stays null,
        // so the first test ends the condition before owner is dereferenced.
        if (!firePoint || firePoint->parent() != &owner->GetSceneObject().transform()) {
            engine::Log::Error(
                "skill record \"{}\" is placed at \"{}\", which the character \"{}\" lacks; "
                "nothing deployed",
                data->Label(), pointName, CharacterName(owner));
            return -1;
        }
    }

    // The slot is null when InitSkill has not run or the load failed; the pool is then asked by
    // name alone.
    const std::shared_ptr<const engine::ObjectTemplate> tmpl =
        i < data->skillTemplate->size() ? (*data->skillTemplate)[i] : nullptr;
    auto* pool = Common::ObjectPool::Instance();
    engine::SceneObject* object =
        tmpl ? pool->CreateObject(data->templateName[i], tmpl.get(), {0, 0, 0}, {0, 0, 0})
             : pool->CreateObject(data->templateName[i], {0, 0, 0}, {0, 0, 0});
    auto* deployer = object->GetComponent<SkillDeployer>();
    if (!deployer) {
        engine::Log::Error(
            "skill record \"{}\": the object \"{}\" has no skill deployer; nothing deployed",
            data->Label(), data->templateName[i]);
        // The object is already out of the pool, so it has to be handed back before leaving.
        pool->CollectObject(object);
        return -1;
    }
    // Set before DeloySkill because selectors and effects read the character from the deployer. A
    // reused object also loses its previous owner here, even when the new one is null.
    deployer->character = owner;

    if (placed) {
        engine::Transform& t = object->transform();
        switch (placement) {
            case SkillTemplatePosition::Transfrom: {
                // The object is turned half round when the owner's x is equal or greater: owner at
                // 5 and object at 2 gives 180 degrees about y, owner at 1 gives 0.
                const bool right =
                    owner && owner->GetSceneObject().transform().position().x >= t.position().x;
                t.SetEulerAngles(right ? engine::Vec3{0, 180, 0} : engine::Vec3{0, 0, 0});
                break;
            }
            case SkillTemplatePosition::Distance:
                t.SetLocalPosition(data->templateposition);
                break;
            case SkillTemplatePosition::FirePos:
            case SkillTemplatePosition::StatickFirePos:
                // firePoint cannot be null here, as both of these placements returned earlier
                // without one.
                t.SetParent(firePoint, false);
                break;
            default:
                break;
        }
    }

    if (data->Nodeployer) {
        engine::Log::Info("bingo?");
        return -1;
    }
    auto* holder = object->GetComponent<IDHolder>();
    if (!holder) holder = object->AddComponent<IDHolder>();
    // Written on each deployment, since a pooled object still carries the id of its previous use.
    holder->UniqueID = objectId;
    Logger::Instance()->AddLog("id:" + std::to_string(objectId));

    // The deployer's own copy of the record, refilled from one nothing else (a bullet in
    // flight) shares any more.
    deployer->SetSkillData(deployer->OwnCopyOf(data));
    deployer->DeloySkill();
    return objectId;
}
