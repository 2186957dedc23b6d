#pragma once
#include <array>
#include <vector>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Clock.h"
#include "map/MapDemo.h"
#include "map/NodeBase.h"
#include "support/SceneTest.h"

// A scene with the registry and the shipped "Map" template taken from the pool.
class MapFixture : public SceneTest {
protected:
    MapFixture() {
        ResourceManager::Reset();
        engine::SceneObject* battle = scene->CreateObject("BattleSence");
        GlobalSetting::Instance()->BattleSence = &battle->transform();
        map = Common::ObjectPool::Instance()->CreateObject("Map", {0, 0, 0}, {0, 0, 0}, nullptr)->GetComponent<MapDemo>();
    }

    // Generates the floor of a clock seed; the areas in creation order.
    std::vector<AreaKey> Generate(uint32_t seed) {
        engine::Clock::Pin(seed);
        map->RandomMap();
        std::vector<AreaKey> order;
        for (const MapDemo::AreaData& a : map->lastAreas()) order.emplace_back(a.x, a.y);
        return order;
    }

    AreaKey Door() const {
        for (const MapDemo::AreaData& a : map->lastAreas())
            if (a.nextStorey) return {a.x, a.y};
        return {-1, -1};
    }

    // An area record with its node, as the generator hands it to a style.
    MapDemo::AreaData Area(int x, int y, std::array<int, 4> sides) {
        MapDemo::AreaData a;
        a.x = x;
        a.y = y;
        a.direction = sides;
        a.isCalculation = true;
        a.nodeBase = map->CreateWayBaseObject(x, y);
        return a;
    }

    MapDemo* map = nullptr;
};

