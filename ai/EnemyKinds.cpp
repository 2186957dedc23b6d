/*
 * Picks an enemy's template name from its model: the six listed halberd and mace models share the
 * melee template, and a model not listed falls to the default.
 */
#include "ai/EnemyKinds.h"

#include "characters/CharacterAttributes.h"

namespace AI::SFM {

const char* EnemyTemplateFor(const CharacterAttributes& attributes) {
    switch (attributes.Model) {
        case HeroModel::HumanHalberd1:
        case HeroModel::HumanHalberd2:
        case HeroModel::HumanHalberd3:
        case HeroModel::HumanKnightMace1:
        case HeroModel::HumanKnightMace2:
        case HeroModel::HumanKnightMace3:
            return "TestEnemyMeleeTemplate";
        default:
            return "TestEnemyTemplate";
    }
}

}  // namespace AI::SFM
