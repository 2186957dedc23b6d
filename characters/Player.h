#pragma once
#include <any>
#include <climits>
#include <memory>
#include <string>

#include "characters/CharacterAttributes.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "map/ICharacter.h"

class IDHolder;

// The player character: its own attribute copy, its health, the area it stands in.
class Player : public engine::Component, public ICharacter {
public:
    // Takes a copy of a random attribute asset unless it already has a record, and a fresh
    // identifier on its IDHolder.
    void Init();
    // The current health.
    float Health() const override { return characterAttributes ? characterAttributes->Health : 0; }
    // Sets health clamped to [0, MaxHealth] and raises "HP" with the new Bar.
    void SetHealth(float value) override;
    // Tracks the area and tile the player stands on; a new tile rebuilds the flow field.
    void UpdateNodePos();
    // The player's identifier (its IDHolder's), -1 before Init.
    int ID() const override;
    void SetID(int id) override;

    bool Died() const override;
    void SetDied(bool died) override;
    engine::Transform* DamagePos() const override;
    void SetDamagePos(engine::Transform* t) override;
    engine::SceneObject& GetSceneObject() override { return sceneObject(); }
    std::shared_ptr<CharacterAttributes> GetCharacterAttributes() override {
        return characterAttributes;
    }
    AnimationController* GetAnimationController() override { return nullptr; }
    void Die() override {}
    engine::Vec2 GetShootPositon() override { return engine::Vec2(transform().position()); }
    int GetShootAngle() override { return -90; }
    engine::Vec2 GetShootForword() override { return {0, -1}; }
    SkillSystem* GetSkillSystem() override { return nullptr; }
    std::map<int, int>& damageCD() override;
    void SetdamageCD(const std::map<int, int>& value) override;
    void UpdateCharacterStatus(CharacterStatus status) override;
    engine::Vec2i GetNodePos() override { return nodePos; }
    // The player tracks its area itself; the triggers' reports change nothing.
    void SetNodePos(engine::Vec2i, int, engine::Vec2i, WayPos) override {}
    PathFinder* GetPathFinder() override { return nullptr; }
    // The first steps of the frame: nothing while stopped, then the area and tile tracking.
    void OnUpdate() override;
    void on_stop_event_handler(const std::string& name, const std::any& udata);
    void OnStop(const bool& paused);

    static void Reflect(engine::Fields<Player>& f);

    std::shared_ptr<CharacterAttributes> characterAttributes;
    IDHolder* iDHolder = nullptr;
    engine::Vec2i nodePos{0, 0};
    // No tile yet: the first UpdateNodePos of a run always finds the area and builds the flow
    // field.
    engine::Vec3i LastCell{INT_MIN, INT_MIN, 0};
    bool stop = false;
    bool stopEventInit = false;
};
