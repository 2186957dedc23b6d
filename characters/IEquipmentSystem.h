#pragma once
#include "characters/EquipMentName.h"

class ICharacter;

// The player's equipment as the player sees it; the progression layer implements it with
// EquipmentSystem, registered under the component name "EquipmentSystem".
class IEquipmentSystem {
public:
    virtual ~IEquipmentSystem() = default;
    virtual void Init() = 0;
    // True when the equipment map holds at least one item (a reused player).
    virtual bool HasEquipment() const = 0;
    // Reset() on every equipment item.
    virtual void ResetEquipment() = 0;
    // Empties the equipment map.
    virtual void ClearEquipment() = 0;
    virtual void AddEquip(ICharacter& owner, EquipMentName name) = 0;
    // One attack call to every equipment item (each counts its own cooldown).
    virtual void Attack(ICharacter& owner) = 0;
    // For the starting equipment: every upgrade record of that equipment whose type is Equip
    // goes through the upgrade pool's CheckChangePool.
    virtual void TakeStartingEquipment(EquipMentName name) = 0;
};
