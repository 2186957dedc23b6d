#pragma once
#include <memory>
#include <string>

#include "characters/EquipMentName.h"
#include "core/Bar.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

// Animation status; member names double as clip names. None leaves the animation alone.
ENGINE_ENUM(CharacterStatus, None, Idle, Walk, Run, Attack)

// Sprite models; member names double as animator controller names.
ENGINE_ENUM(HeroModel, HumanBow1, HumanBow2, HumanBow3, HumanHalberd1, HumanHalberd2, HumanHalberd3,
            HumanKnightMace1, HumanKnightMace2, HumanKnightMace3, HumanKnightSword1,
            HumanKnightSword2, HumanKnightSword3, HumanSwordsman1, HumanSwordsman2, HumanSwordsman3)

// The fifteen attribute assets; a member's name is the asset name.
ENGINE_ENUM(CharacterAttributesData, CharacterAttributes_1, CharacterAttributes_2,
            CharacterAttributes_3, CharacterAttributes_4, CharacterAttributes_5,
            CharacterAttributes_6, CharacterAttributes_7, CharacterAttributes_8,
            CharacterAttributes_9, CharacterAttributes_10, CharacterAttributes_11,
            CharacterAttributes_12, CharacterAttributes_13, CharacterAttributes_14,
            CharacterAttributes_15)

// A character's stats, health, experience, facing, look and starting equipment. The shipped
// assets are shared templates: every character works on its own DeepCopy.
class CharacterAttributes {
public:
    // Experience needed to leave `level`: level * 10 + 40 below 52, else 99999.
    static int GetLevelExp(int level) { return level < 52 ? level * 10 + 40 : 99999; }
    // An attribute asset name from a fresh clock-seeded xorshift draw: 3 + NextInt(12), so
    // CharacterAttributes_4 to _15; two calls in one clock tick agree.
    static CharacterAttributesData RandomPlayer();
    // The asset of that name, shared (copy it before use); none, with an error naming the
    // asset, when it is missing or unusable (see Problem).
    static std::shared_ptr<CharacterAttributes> Load(const std::string& name);
    // Why a character cannot be made from this record ("" when it can): MaxHealth and
    // MoveSpeed must be positive.
    std::string Problem() const;
    // A new record with every field copied.
    std::shared_ptr<CharacterAttributes> DeepCopy() const {
        return std::make_shared<CharacterAttributes>(*this);
    }

    static void Reflect(engine::Fields<CharacterAttributes>& f);

    ::CharacterStatus CharacterStatus = ::CharacterStatus::Idle;
    engine::Vec2 FaceTo{0, 0};
    float attackDistance = 0;
    float AttackSpeed = 0;
    float AttackPower = 0;
    float MoveSpeed = 0;
    float maxAttackDistance = 0;
    float ShootAttackCD = 0;
    float ShootAttackLeftCD = 0;
    float Health = 0;
    float MaxHealth = 0;
    float Exp = 0;
    float ExpMax = 0;
    float PickDistance = 0;
    int Level = 0;
    int RewardExp = 0;
    HeroModel Model = HeroModel::HumanBow1;
    ::EquipMentName EquipMentName = ::EquipMentName::None;
    float Speed = 0;
    // The asset the record was loaded as, for error messages; not read from the asset.
    std::string assetName;
};
