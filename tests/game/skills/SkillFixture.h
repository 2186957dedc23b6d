#pragma once
#include <map>
#include <memory>
#include <string>

#include "characters/CharacterAttributes.h"
#include "core/ObjectPool.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/core/GameFixture.h"
#include "map/ICharacter.h"
#include "skills/SkillSystem.h"

// A character for skills to belong to and to hit: health, aim and fire point set by the test.
class FakeCharacter : public engine::Component, public ICharacter {
public:
    int ID() const override { return id; }
    void SetID(int v) override { id = v; }
    bool Died() const override { return false; }
    void SetDied(bool) override {}
    float Health() const override { return health; }
    void SetHealth(float value) override {
        health = value;
        ++hits;
    }
    engine::Transform* DamagePos() const override { return nullptr; }
    void SetDamagePos(engine::Transform*) override {}
    engine::SceneObject& GetSceneObject() override { return sceneObject(); }
    std::shared_ptr<CharacterAttributes> GetCharacterAttributes() override { return attributes; }
    AnimationController* GetAnimationController() override { return animation; }
    void Die() override {}
    engine::Vec2 GetShootPositon() override { return engine::Vec2(transform().position()); }
    int GetShootAngle() override { return shootAngle; }
    engine::Vec2 GetShootForword() override { return forward; }
    SkillSystem* GetSkillSystem() override { return GetComponent<SkillSystem>(); }
    std::map<int, int>& damageCD() override { return cds; }
    void SetdamageCD(const std::map<int, int>&) override {}
    void UpdateCharacterStatus(CharacterStatus) override {}
    engine::Vec2i GetNodePos() override { return {0, 0}; }
    void SetNodePos(engine::Vec2i, int, engine::Vec2i, WayPos) override {}
    PathFinder* GetPathFinder() override { return nullptr; }

    int id = 0;
    float health = 100;
    int hits = 0;
    int shootAngle = 0;
    engine::Vec2 forward{1, 0};
    AnimationController* animation = nullptr;
    std::shared_ptr<CharacterAttributes> attributes = std::make_shared<CharacterAttributes>();
    std::map<int, int> cds;
};

// The game's layers and collisions in a temporary assets folder, with helpers for characters
// and targets.
class SkillTest : public GameSceneTest {
protected:
    SkillTest() {
        assets.Write("settings/Layers.json",
                     R"({"layers": {"Default": 0, "Player": 8, "Enemies": 9, "Wall": 10,
            "PlayerBollet": 12, "EnemyBollet": 13},
            "collisions": {"PlayerBollet": ["Enemies", "Wall"], "EnemyBollet": ["Player", "Wall"]}})");
        engine::Layers::Reload();
        engine::Physics2D::ReloadCollisionMatrix();
        Common::ObjectPool::Instance();
    }
    ~SkillTest() override {
        engine::Layers::Reload();
        engine::Physics2D::ReloadCollisionMatrix();
    }

    // A character with a skill system, on the player's layer, with the two fire points.
    FakeCharacter* MakeCharacter(const std::string& name = "Hero", engine::Vec3 at = {0, 0, 0}) {
        engine::SceneObject* o = scene->CreateObject(name);
        o->SetLayer(engine::Layers::NameToLayer("Player"));
        o->transform().SetParent(battle);
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<FakeCharacter>();
        for (const char* point : {"FirePos", "StatickFirePos"})
            scene->CreateObject(point)->transform().SetParent(&o->transform(), false);
        o->AddComponent<SkillSystem>()->Init(nullptr);
        return c;
    }
    // Something to hit: health, a collider of `radius` on the enemies' layer, a body for contacts.
    FakeCharacter* MakeTarget(engine::Vec3 at, const std::string& name = "Target",
                              float radius = 0.05f) {
        engine::SceneObject* o = scene->CreateObject(name);
        o->SetLayer(engine::Layers::NameToLayer("Enemies"));
        o->transform().SetPosition(at);
        o->AddComponent<engine::CircleCollider2D>()->radius = radius;
        o->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
        return o->AddComponent<FakeCharacter>();
    }
    // Writes a data asset or template and lists it in the index.
    void Asset(const std::string& name, const std::string& path, const std::string& json) {
        assets.Write(path, json);
        std::string p = path.substr(0, path.find('.'));
        indexLines += name + " = " + p + "\n";
        Index(indexLines);
        // The index is read once per reset; a listed name after that needs a fresh read.
        ResourceManager::Reset();
    }
    std::string Errors() const {
        std::string all;
        for (const auto& e : log->entries)
            if (e.level == engine::LogLevel::Error) all += e.text + "\n";
        return all;
    }
    int Active(const std::string& key) const {
        int n = 0;
        for (auto* o : Common::ObjectPool::Instance()->ObjectsOf(key))
            n += o->activeInHierarchy() ? 1 : 0;
        return n;
    }

    std::string indexLines;
};
