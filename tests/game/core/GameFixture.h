#pragma once
#include <string>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "support/SceneTest.h"

// A scene with the registry's nodes, a temporary assets folder and a fresh resource index.
class GameSceneTest : public SceneTest {
protected:
    GameSceneTest() {
        ResourceManager::Reset();
        battle = &scene->CreateObject("BattleSence")->transform();
        singletons = &scene->CreateObject("SingletonNode")->transform();
        bullets = &scene->CreateObject("BulletNode")->transform();
        auto* holder = scene->CreateObject("GlobalSetting");
        registry = holder->AddComponent<GlobalSetting>();
        registry->BattleSence = battle;
        registry->SingletonNode = singletons;
        registry->BulletNode = bullets;
    }
    ~GameSceneTest() override { ResourceManager::Reset(); }

    // Lists "name = path" lines in the first index file.
    void Index(const std::string& lines) { assets.Write("streaming/ConfigMap.txt", lines); }

    TempAssets assets;
    engine::Transform* battle = nullptr;
    engine::Transform* singletons = nullptr;
    engine::Transform* bullets = nullptr;
    GlobalSetting* registry = nullptr;
};
