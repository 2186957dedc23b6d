/*
 * Draws level-up offers from a shared pool and applies the one the player clicks. GetDataInPool
 * loads the records and starts the pool with those of type Equip; OfferChoices puts up to three on
 * the buttons and dispatches Stop with true. A click runs Choose, which adds the equipment or
 * upgrades the held item, updates the pool through CheckChangePool and closes the form. Both
 * record lists are shared by all buttons and last until PoolReset.
 */
#include "progression/LevelUPBase.h"

#include <algorithm>

#include "config/ResourceManager.h"
#include "core/GameEvents.h"
#include "core/GlobalSetting.h"
#include "core/IFormService.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/render/Light2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/ICharacter.h"
#include "progression/EquipmentBase.h"
#include "progression/EquipmentSystem.h"
#include "skills/Deployers.h"

ENGINE_REGISTER_RECORD(LevelUPBaseData, "LevelUPBaseData");
ENGINE_REGISTER_COMPONENT(LevelUPBase, "LevelUPBase");

namespace {
using Record = std::shared_ptr<LevelUPBaseData>;

// The list must not be empty; both callers check that first. The result refers into the list, so
// copy it before the list changes.
const Record& Pick(const std::vector<Record>& from) {
    return from[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(from.size())))];
}

bool SameKind(const LevelUPBaseData& a, const LevelUPBaseData& b) {
    return a.upgradeType == b.upgradeType && a.EquipMentname == b.EquipMentname;
}
}  // namespace

void LevelUPBase::Reflect(engine::Fields<LevelUPBase>& f) {
    f.Field("description", &LevelUPBase::description).Field("Nametext", &LevelUPBase::Nametext);
}

void LevelUPBase::PoolReset() {
    AlllevelBases.clear();
    levelBasesPool.clear();
}

std::shared_ptr<LevelUPBaseData> LevelUPBase::GetDataInPool() {
    // Loading happens once; later calls only draw. If no record could be loaded the list stays
    // empty, and the next call tries again.
    if (AlllevelBases.empty()) {
        for (const auto& [value, name] : engine::EnumInfoOf<LevelUPBaseName>().members) {
            auto record = ResourceManager::Load<LevelUPBaseData>(name);
            if (!record) continue;
            AlllevelBases.push_back(record);
            // Only Equip records start in the pool. The other types act on an item already held,
            // so CheckChangePool adds them once their equipment is taken.
            if (record->upgradeType == UpgradeType::Equip) levelBasesPool.push_back(record);
        }
    }
    if (levelBasesPool.empty()) return nullptr;
    return Pick(levelBasesPool);
}

void LevelUPBase::CheckChangePool(const std::shared_ptr<LevelUPBaseData>& record) {
    // Records of other types stay in the pool after being chosen, so the same upgrade can be
    // offered again.
    if (!record || record->upgradeType != UpgradeType::Equip) return;
    // The comparison is by pointer, so record must be the loaded instance itself; a copy with
    // equal fields would not be removed.
    levelBasesPool.erase(std::remove(levelBasesPool.begin(), levelBasesPool.end(), record),
                         levelBasesPool.end());
    for (const auto& r : AlllevelBases) {
        if (!r || r->EquipMentname != record->EquipMentname || r->upgradeType == UpgradeType::Equip)
            continue;
        // The search prevents duplicates, which would raise a record's chance of being drawn.
        if (std::find(levelBasesPool.begin(), levelBasesPool.end(), r) == levelBasesPool.end())
            levelBasesPool.push_back(r);
    }
}

std::vector<std::shared_ptr<LevelUPBaseData>> LevelUPBase::DrawOffers(size_t count) {
    std::vector<Record> offers;
    if (count == 0) return offers;
    Record first = GetDataInPool();
    if (!first) return offers;
    offers.push_back(first);
    // Each further offer is drawn from the records that differ from every offer so far in
    // type or in equipment: the same choice as drawing again until one does, without the
    // endless loop when none does.
    std::vector<Record> candidates;
    while (offers.size() < count) {
        candidates.clear();
        for (const auto& r : levelBasesPool) {
            bool clash = false;
            if (offers.size() == 1) {
                clash = SameKind(*r, *offers[0]);
            } else {
                // With two offers out, a record clashes when its type and its equipment are both
                // taken, even by different offers. After Damege for A and CD for B, Damege for B
                // is refused but Radius for A passes. Only the first two offers are compared,
                // which is enough for the three that OfferChoices asks for at most.
                const bool typeTaken = r->upgradeType == offers[0]->upgradeType ||
                                       r->upgradeType == offers[1]->upgradeType;
                const bool equipTaken = r->EquipMentname == offers[0]->EquipMentname ||
                                        r->EquipMentname == offers[1]->EquipMentname;
                clash = typeTaken && equipTaken;
            }
            if (!clash) candidates.push_back(r);
        }
        // Too little variety in the pool gives fewer offers than count, not an error.
        if (candidates.empty()) break;
        offers.push_back(Pick(candidates));
    }
    return offers;
}

int LevelUPBase::OfferChoices(const std::vector<LevelUPBase*>& buttons) {
    const auto offers = DrawOffers(std::min<size_t>(3, buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) continue;
        const bool offered = i < offers.size();
        // Buttons beyond the number of offers are hidden: with two offers and three buttons, the
        // third is switched off.
        buttons[i]->sceneObject().SetActive(offered);
        if (offered) buttons[i]->Init(offers[i]);
    }
    if (offers.empty()) {
        engine::Log::Warning("level-up: the upgrade pool is empty; nothing to offer");
        // With nothing to choose, no click could close the form, so it is closed here and Stop is
        // dispatched with false.
        CloseLevelUp();
        return 0;
    }
    Dispatch(GameEvents::Stop, true);
    return static_cast<int>(offers.size());
}

void LevelUPBase::CloseLevelUp() {
    Forms::Close("LeveLUPNode");
    Dispatch(GameEvents::Stop, false);
}

void LevelUPBase::Init(std::shared_ptr<LevelUPBaseData> record) {
    data = std::move(record);
    if (!description) description = GetComponentInChildren<engine::ui::Text>(true);
    if (!button) button = GetComponent<engine::ui::Button>();
    // Init runs again for each new offer on the same button. Without clickBound every run would
    // add a listener, and one click would then apply the upgrade several times.
    if (button && !clickBound) {
        button->onClick.AddListener([this] { Choose(); });
        clickBound = true;
    }
    if (!data) return;
    if (description) description->text = data->description;
    if (Nametext) Nametext->text = engine::EnumName(data->EquipMentname);
    EquipMentname = data->EquipMentname;
    upgradeType = data->upgradeType;
    Value = data->Value;
}

void LevelUPBase::Choose() {
    ICharacter* player = GlobalSetting::Instance()->PlayerCharacter();
    auto* equipment = player ? player->GetSceneObject().GetComponent<EquipmentSystem>() : nullptr;
    // A missing player, equipment system or item only skips the upgrade. The pool update and the
    // closing below still run, so a click always ends the level-up.
    if (equipment && data) {
        if (upgradeType == UpgradeType::Equip) {
            equipment->AddEquip(*player, EquipMentname);
        } else if (EquipmentBase* item = equipment->GetEquip(EquipMentname)) {
            LeveUp(*item);
        }
    }
    CheckChangePool(data);
    CloseLevelUp();
}

void LevelUPBase::LeveUp(EquipmentBase& equipment) {
    // The record is built from the button's own fields, which Init filled, and not from data.
    LevelUPBaseData record;
    record.EquipMentname = EquipMentname;
    record.upgradeType = upgradeType;
    record.Value = Value;
    ApplyUpgrade(record, equipment);
}

void LevelUPBase::ApplyUpgrade(const LevelUPBaseData& record, EquipmentBase& equipment) {
    // Upgrades change the deployer's working record, which exists only after the equipment's first
    // use.
    SkillData* r = equipment.WorkingRecord();
    if (!r) {
        engine::Log::Warning("upgrade of \"{}\": the equipment has no working record yet",
                             equipment.sceneObject().name());
        return;
    }
    const float v = record.Value;
    switch (record.upgradeType) {
        case UpgradeType::Damege:
            r->damage += v;
            break;
        case UpgradeType::Radius: {
            if (auto* bullets = dynamic_cast<CreateBolletSkillDeployer*>(equipment.deployer)) {
                bullets->changeBolletLight = true;
                bullets->changeBolletLightSize += v;
            }
            engine::Light2D* light = equipment.light2D;
            if (!light) light = equipment.GetComponentInChildren<engine::Light2D>(true);
            // The light grows by twice the value and the radius by the value itself: 0.5 adds 1 to
            // the size and 0.5 to fanRadius.
            if (light) light->size += 2 * v;
            r->fanRadius += v;
            break;
        }
        case UpgradeType::Count:
            // Only orbiting equipment gains from Count. Setting cd to 0.5 brings the redeployment
            // with the new number to about half a second away, and the cast drops fractions, so
            // 1.9 adds one object.
            if (auto* orbit = dynamic_cast<OrbitTargetSkillDeployer*>(equipment.deployer)) {
                orbit->durationTime = r->durationTime;
                equipment.cd = 0.5f;
                r->bollet.shotGunBolletNum += static_cast<int>(v);
            }
            break;
        case UpgradeType::DurationTime:
            r->durationTime += v;
            break;
        case UpgradeType::CD:
            // The floor keeps the interval positive: 0.3 minus 0.3 gives 0.05. At zero or below,
            // AttackOnCD would redeploy on every call.
            r->AttackCD = std::max(r->AttackCD - v, 0.05f);
            break;
        // Nothing to change here: Choose handles this type through AddEquip.
        case UpgradeType::Equip:
            break;
    }
}
