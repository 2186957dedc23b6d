#pragma once
#include <map>
#include <memory>

#include "engine/core/Math.h"
#include "map/IHealth.h"
#include "map/WayPos.h"

namespace engine {
class SceneObject;
}
class CharacterAttributes;
class AnimationController;
class SkillSystem;
class PathFinder;
enum class CharacterStatus;

// A character as the map's triggers and path search, skills, bullets and the state machine see
// it, without knowing whether it is the player or an enemy. The map owns this interface so that
// its triggers reach characters without depending on them.
class ICharacter : public IHealth {
public:
    virtual engine::SceneObject& GetSceneObject() = 0;
    // The character's own copy of its attributes (never the shared asset).
    virtual std::shared_ptr<CharacterAttributes> GetCharacterAttributes() = 0;
    virtual AnimationController* GetAnimationController() = 0;
    virtual void Die() = 0;
    // World position of the character's fire point.
    virtual engine::Vec2 GetShootPositon() = 0;
    // The last aiming angle in whole degrees.
    virtual int GetShootAngle() = 0;
    // The last non-zero aiming direction (not normalised).
    virtual engine::Vec2 GetShootForword() = 0;
    virtual SkillSystem* GetSkillSystem() = 0;
    // Not implemented by either character; nothing calls them.
    virtual std::map<int, int>& damageCD() = 0;
    virtual void SetdamageCD(const std::map<int, int>& value) = 0;
    virtual void UpdateCharacterStatus(CharacterStatus status) = 0;
    // The area (grid position) the character is in.
    virtual engine::Vec2i GetNodePos() = 0;
    // Told by room and corridor triggers that the character entered an area; outorder -1 keeps
    // the recorded exit side.
    virtual void SetNodePos(engine::Vec2i nodePos, int outorder, engine::Vec2i lastNode,
                            WayPos wayPos) = 0;
    // The character's area route finder, or nullptr.
    virtual PathFinder* GetPathFinder() = 0;
};
