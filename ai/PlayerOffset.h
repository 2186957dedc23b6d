#pragma once
#include "engine/core/Math.h"

class Player;
class TestEnemy;

namespace AI::SFM {

// The live player, or nullptr between runs and after its death.
Player* LivePlayer();
// The player's position minus the enemy's, in the plane; false when there is no player.
bool OffsetToPlayer(const TestEnemy& enemy, engine::Vec2& offset);

}  // namespace AI::SFM
