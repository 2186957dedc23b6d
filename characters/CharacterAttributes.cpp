#include "characters/CharacterAttributes.h"

#include "core/XorShiftRandom.h"

ENGINE_REGISTER_RECORD(CharacterAttributes, "CharacterAttributes");

CharacterAttributesData CharacterAttributes::RandomPlayer() {
    XorShiftRandom random = XorShiftRandom::FromClock();
    return static_cast<CharacterAttributesData>(random.NextInt(12) + 3);
}

void CharacterAttributes::Reflect(engine::Fields<CharacterAttributes>& f) {
    using C = CharacterAttributes;
    f.Field("CharacterStatus", &C::CharacterStatus)
        .Field("FaceTo", &C::FaceTo)
        .Field("attackDistance", &C::attackDistance)
        .Field("AttackSpeed", &C::AttackSpeed)
        .Field("AttackPower", &C::AttackPower)
        .Field("MoveSpeed", &C::MoveSpeed)
        .Field("maxAttackDistance", &C::maxAttackDistance)
        .Field("ShootAttackCD", &C::ShootAttackCD)
        .Field("ShootAttackLeftCD", &C::ShootAttackLeftCD)
        .Field("Health", &C::Health)
        .Field("MaxHealth", &C::MaxHealth)
        .Field("Exp", &C::Exp)
        .Field("ExpMax", &C::ExpMax)
        .Field("PickDistance", &C::PickDistance)
        .Field("Level", &C::Level)
        .Field("RewardExp", &C::RewardExp)
        .Field("Model", &C::Model)
        .Field("EquipMentName", &C::EquipMentName)
        .Field("Speed", &C::Speed);
}
