#pragma once
#include <memory>

#include "characters/CharacterAttributes.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "map/IMonster.h"

class IDHolder;

// An enemy: its own attribute copy, identifier and area route record.
class TestEnemy : public engine::Component, public IMonster {
public:
    // Takes a fresh identifier on its IDHolder (added when missing) for the given copy.
    void Init() override;
    void SetCharacterAttributes(std::shared_ptr<CharacterAttributes> attributes) override {
        characterAttributes = std::move(attributes);
    }
    // The enemy's identifier (its IDHolder's), -1 before Init.
    int ID() const override;
    void SetID(int id) override;

    bool Died() const override;
    void SetDied(bool died) override;
    float Health() const override { return characterAttributes ? characterAttributes->Health : 0; }
    void SetHealth(float value) override;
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
    SkillSystem* GetSkillSystem() override;
    std::map<int, int>& damageCD() override;
    void SetdamageCD(const std::map<int, int>& value) override;
    void UpdateCharacterStatus(CharacterStatus status) override;
    engine::Vec2i GetNodePos() override;
    void SetNodePos(engine::Vec2i nodePos, int outorder, engine::Vec2i lastNode,
                    WayPos wayPos) override;
    PathFinder* GetPathFinder() override;

    static void Reflect(engine::Fields<TestEnemy>&) {}

    std::shared_ptr<CharacterAttributes> characterAttributes;
    IDHolder* iDHolder = nullptr;
    PathFinder* pathFinder = nullptr;
};
