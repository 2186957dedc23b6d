#pragma once

class CharacterAttributes;

namespace AI::SFM {

// The template an enemy with these attributes is spawned from, and so its machine: the
// halberd and mace models (attribute assets 4 to 9) fight in melee only ("TestEnemyMeleeTemplate",
// table row 2); every other model melees and shoots ("TestEnemyTemplate", row 1). Each
// machine has its own template, so a pooled enemy always comes back with a matching row.
const char* EnemyTemplateFor(const CharacterAttributes& attributes);

}  // namespace AI::SFM
