#pragma once
#include <memory>

#include "map/ICharacter.h"

struct EnemyTableEntry;

// What a spawn point needs of the enemy it creates: take the attribute copy, initialise.
class IMonster : public ICharacter {
public:
    virtual void SetCharacterAttributes(std::shared_ptr<CharacterAttributes> attributes) = 0;
    // The same values as a private copy; a pooled enemy refills the record it already owns
    // alone instead of making another.
    virtual void CopyCharacterAttributes(const CharacterAttributes& values) = 0;
    // False when the enemy cannot be set up (bad attributes or template); the spawner then
    // gives no enemy.
    virtual bool Init() = 0;
    // Where the enemy table filed the enemy, for its leaving; an enemy may ignore it.
    virtual void SetEnemyTableEntry(const EnemyTableEntry&) {}
};
