/*
 * Turns an asset name into a stat record that a character can be built from. Load fetches the
 * shared record, stamps it with its name and lets Problem judge it, so a caller gets either a
 * usable record or null. Reflect ties the field names of the asset to the members, and
 * RandomPlayer picks one of the assets.
 */
#include "characters/CharacterAttributes.h"

#include <fmt/format.h>

#include "config/ResourceManager.h"
#include "core/XorShiftRandom.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_RECORD(CharacterAttributes, "CharacterAttributes");

CharacterAttributesData CharacterAttributes::RandomPlayer() {
    XorShiftRandom random = XorShiftRandom::FromClock();
    // Enumerators count from zero: a draw of 0 becomes 3, CharacterAttributes_4, and a draw of 11
    // becomes 14, the last one. A larger sum would cast to a value without a name.
    return static_cast<CharacterAttributesData>(random.NextInt(12) + 3);
}

std::shared_ptr<CharacterAttributes> CharacterAttributes::Load(const std::string& name) {
    std::shared_ptr<CharacterAttributes> asset = ResourceManager::Load<CharacterAttributes>(name);
    if (!asset) {
        engine::Log::Error("CharacterAttributes: no usable attribute asset \"{}\"", name);
        return nullptr;
    }
    // Written into the shared record itself, so a later DeepCopy carries the name along to
    // messages such as the one in ControllerFor.
    asset->assetName = name;
    if (std::string problem = asset->Problem(); !problem.empty()) {
        engine::Log::Error("CharacterAttributes: the asset \"{}\" is unusable: {}", name, problem);
        return nullptr;
    }
    return asset;
}

std::string CharacterAttributes::Problem() const {
    std::string out;
    // A missing field reads as 0, so "not positive" covers missing and negative values.
    if (!(MaxHealth > 0))
        out += fmt::format("MaxHealth is missing or not positive ({})", MaxHealth);
    // The negated comparison also rejects NaN, which a test for <= 0 would let through.
    if (!(MoveSpeed > 0)) {
        if (!out.empty()) out += "; ";
        out += fmt::format("MoveSpeed is missing or not positive ({})", MoveSpeed);
    }
    return out;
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
