#pragma once
#include <utility>
#include <vector>

#include "characters/IEquipmentSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

class EquipmentBase;

// The player's equipment, at most one item per name, in the order obtained. Registered as
// "EquipmentSystem".
class EquipmentSystem : public engine::Component, public IEquipmentSystem {
public:
    void Init() override {}
    bool HasEquipment() const override { return !Equipments.empty(); }
    void ResetEquipment() override;
    void ClearEquipment() override { Equipments.clear(); }
    // Takes the equipment object from the pool and starts it; a name already held keeps its
    // first item.
    void AddEquip(ICharacter& owner, EquipMentName name) override;
    void Attack(ICharacter& owner) override;
    void TakeStartingEquipment(EquipMentName name) override;
    // The item held under that name, or nullptr.
    EquipmentBase* GetEquip(EquipMentName name) const;

    static void Reflect(engine::Fields<EquipmentSystem>&) {}

    std::vector<std::pair<EquipMentName, engine::Weak<EquipmentBase>>> Equipments;
};
