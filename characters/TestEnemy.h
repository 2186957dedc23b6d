#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "characters/CharacterAttributes.h"
#include "core/GlobalSetting.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "map/IMonster.h"

class IDHolder;
class MovementController;
class MoveAroundPoint;
class AnimationController;
class ISkillSystem;
class IStateMachine;
namespace engine {
class SpriteRenderer;
}

// The enemy: thinks through the state machine on its object every 0.066 s, walks by
// translation along the direction its states chose, animates, takes damage and drops a coin
// when it dies.
class TestEnemy : public engine::Component, public IMonster {
public:
    // Sets the enemy up after the spawner gave it its attributes. False, with an error naming
    // the asset or the missing part, when it cannot: the enemy goes back to the pool.
    bool Init() override;
    void SetEnemyTableEntry(const EnemyTableEntry& entry) override;
    void SetCharacterAttributes(std::shared_ptr<CharacterAttributes> attributes) override {
        characterAttributes = std::move(attributes);
    }
    void CopyCharacterAttributes(const CharacterAttributes& values) override;
    // The frame step: the logic tick when due, then the walk and the animation.
    void OnUpdate() override;
    void StopMove();
    // Logs the death, goes back to the pool, drops a coin, leaves the enemy list.
    void Die() override;

    int ID() const override;
    void SetID(int id) override;
    bool Died() const override;
    void SetDied(bool died) override;
    float Health() const override { return characterAttributes ? characterAttributes->Health : 0; }
    // Clamps, flashes red, shows the difference as a popup; at or below 0 dies.
    void SetHealth(float value) override;
    // Asks for the memory a blow on this enemy reads (its record, its place, its flash sprite),
    // so a blow over a crowd can ask a few enemies ahead. Nothing is read.
    void PrefetchHit() const;
    engine::Transform* DamagePos() const override;
    void SetDamagePos(engine::Transform* t) override;
    engine::SceneObject& GetSceneObject() override { return sceneObject(); }
    std::shared_ptr<CharacterAttributes> GetCharacterAttributes() override {
        return characterAttributes;
    }
    AnimationController* GetAnimationController() override { return animationController; }
    engine::Vec2 GetShootPositon() override;
    int GetShootAngle() override;
    engine::Vec2 GetShootForword() override;
    // Only the player is asked; an enemy throws not-implemented.
    SkillSystem* GetSkillSystem() override;
    std::map<int, int>& damageCD() override;
    void SetdamageCD(const std::map<int, int>& value) override;
    void UpdateCharacterStatus(CharacterStatus status) override;
    engine::Vec2i GetNodePos() override;
    void SetNodePos(engine::Vec2i nodePos, int outorder, engine::Vec2i lastNode,
                    WayPos wayPos) override;
    PathFinder* GetPathFinder() override;

    void on_stop_event_handler(const std::string& name, const std::any& udata);
    void OnStop(const bool& paused);

    static void Reflect(engine::Fields<TestEnemy>& f);

    // What the frame step reads comes first and together, so a crowd's step meets few lines.
    float logicupdate_lefttime = 0;
    bool stop = false;
    MovementController* controller = nullptr;
    AnimationController* animationController = nullptr;
    std::shared_ptr<CharacterAttributes> characterAttributes;
    // The decision making on the same object; none until the AI is on the template.
    IStateMachine* machine = nullptr;
    MoveAroundPoint* aroundPoint = nullptr;
    float logicupdate_updatetime = 0.066f;
    ISkillSystem* skillSystem = nullptr;
    engine::Vec2 joystick_direction{0, 0};
    // Skill record asset names, loaded by the skill system.
    std::vector<std::string> skillDatas;
    IDHolder* iDHolder = nullptr;
    PathFinder* pathFinder = nullptr;
    bool needsPathfinding = true;
    bool finsh = true;
    int finshcount = 0;
    bool stopEventInit = false;

private:
    // Red for a tenth of a second, then back to black: the tweens are the whole flash, so no
    // routine waits beside them.
    void HitFlash();
    // What a search of the enemy's shown children finds first, remembered for the flashes.
    engine::SpriteRenderer* FindFlashSprite();
    // The remembered sprite while it is still usable, else a new search.
    engine::SpriteRenderer* FlashSprite();
    engine::Weak<engine::SpriteRenderer> flashSprite_;
    // The same sprite and its object as plain addresses, only to ask for their memory ahead of
    // a flash.
    const engine::SpriteRenderer* flashSpriteAddress_ = nullptr;
    const engine::SceneObject* flashObjectAddress_ = nullptr;
    // Where the enemy table filed this enemy, spent when it leaves.
    EnemyTableEntry tableEntry_;
    // Logs (once per enemy object) that it has no state machine.
    bool machineWarned_ = false;
    bool childRoomMade_ = false;
    bool skillWarned_ = false;
};
