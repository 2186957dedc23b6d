/*
 * Holds the player's equipment and passes resets and attacks to the items that still exist.
 * AddEquip creates an item under its enum name, runs OnEquip and then lists it; Attack drives the
 * listed items from then on. The list keeps weak references, so an item destroyed elsewhere is
 * skipped. TakeStartingEquipment adds no item itself: it only updates the upgrade pool in
 * LevelUPBase.
 */
#include "progression/EquipmentSystem.h"

#include <exception>

#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "map/ICharacter.h"
#include "progression/EquipmentBase.h"
#include "progression/LevelUPBase.h"

ENGINE_REGISTER_COMPONENT(EquipmentSystem, "EquipmentSystem");

void EquipmentSystem::ResetEquipment() {
    for (auto& [name, item] : Equipments)
        if (EquipmentBase* e = item.get()) e->Reset();
}

void EquipmentSystem::AddEquip(ICharacter& owner, EquipMentName name) {
    const std::string key = engine::EnumName(name);
    // The enum name doubles as the pool key, so None and nameless values stop here.
    if (name == EquipMentName::None || key.empty()) return;
    engine::SceneObject* object = nullptr;
    try {
        object = Common::ObjectPool::Instance()->CreateObject(key, {0, 0, 0}, {0, 0, 0});
    } catch (const std::exception& e) {
        engine::Log::Error("equipment \"{}\" cannot be made: {}", key, e.what());
        return;
    }
    object->SetActive(false);
    auto* item = object->GetComponent<EquipmentBase>();
    if (!item) {
        engine::Log::Error("equipment template \"{}\" carries no equipment class; not equipped",
                           key);
        return;
    }
    item->OnEquip(owner);
    if (GetEquip(name)) return;
    Equipments.emplace_back(name, engine::Weak<EquipmentBase>(item));
}

void EquipmentSystem::Attack(ICharacter& owner) {
    for (auto& [name, item] : Equipments)
        if (EquipmentBase* e = item.get()) e->Attack(owner);
}

EquipmentBase* EquipmentSystem::GetEquip(EquipMentName name) const {
    for (const auto& [n, item] : Equipments)
        if (n == name) return item.get();
    return nullptr;
}

void EquipmentSystem::TakeStartingEquipment(EquipMentName name) {
    // The record list must be filled before the walk. GetDataInPool is called for that effect, and
    // the record it draws is ignored.
    if (LevelUPBase::AlllevelBases.empty()) LevelUPBase::GetDataInPool();
    // A copy: CheckChangePool leaves AlllevelBases alone, but the walk should not depend on it.
    const auto all = LevelUPBase::AlllevelBases;
    // For each match, CheckChangePool withdraws the Equip offer and opens the upgrades for that
    // equipment.
    for (const auto& record : all)
        if (record && record->EquipMentname == name && record->upgradeType == UpgradeType::Equip)
            LevelUPBase::CheckChangePool(record);
}
