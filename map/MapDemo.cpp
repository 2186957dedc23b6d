/*
 * Runs a floor's life cycle: RandomMap and Clear check what they need, then throw the old floor
 * away, and RandomMap passes one local FloorDictionary through the generation steps in a fixed
 * order. Area nodes come from the object pool and are filed by coordinates in the static nodes
 * map, which the position queries read after turning a world position into area coordinates. The
 * steps draw from the one random member, so their order is part of what a seed produces.
 */
#include "map/MapDemo.h"

#include <stdexcept>
#include <vector>

#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/NodeBase.h"

ENGINE_REGISTER_COMPONENT(MapDemo, "MapDemo");

// The floor as a whole: discarding it, the order of the generation steps, the area nodes and
// the position queries. The steps themselves live in MapLayout.cpp (growing, linking, the
// door), MapPainting.cpp (the area styles), MapWalls.cpp (walls and spawn points) and
// MapFlowField.cpp (the flow field toward the player).

// ---- the floor dictionary ----

bool MapDemo::FloorDictionary::TryAdd(const AreaKey& key, const AreaData& area) {
    // The index stored is the size before the push, which is the slot the record is about to take:
    // the third area gets 2. A duplicate key leaves both containers unchanged.
    if (!index_.emplace(key, records_.size()).second) return false;
    records_.push_back(area);
    return true;
}

const MapDemo::AreaData* MapDemo::FloorDictionary::Find(const AreaKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &records_[it->second];
}

// The pointer leads into the records vector, so a later TryAdd may reallocate and leave it
// dangling; look the area up again after adding.
MapDemo::AreaData* MapDemo::FloorDictionary::Find(const AreaKey& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &records_[it->second];
}

// ---- generation ----

void MapDemo::RequireMaps() const {
    if (!grid || !tilemap || !WallMap || !Item)
        throw std::logic_error("MapDemo: grid, tilemap, WallMap and Item must all be set");
}

void MapDemo::RandomMap() {
    // Both checks throw before DiscardFloor runs, so a bad template leaves the current floor and
    // Storey as they were.
    RequireMaps();
    RequireGrid();
    DiscardFloor();
    // Counted once per call, however often growth is retried.
    ++Storey;
    FloorDictionary floor;
    Grow(floor);
    // A floor of the start area alone has no place for the door: grow again with the draws
    // that follow, so every floor has exactly one door outside the start area.
    while (floor.size() < 2) {
        // Nodes filed by the rejected attempt must go first, because CreateWayBaseObject does not
        // replace an entry whose key is already filed.
        CollectNodes();
        floor = FloorDictionary();
        Grow(floor);
    }
    LinkNodes(floor);
    ChooseDoor(floor);
    Paint(floor);
    BuildWalls(floor);
    PlaceSpawnPoints(floor);
    lastAreas_ = floor.records();
}

void MapDemo::Clear() {
    RequireMaps();
    DiscardFloor();
    lastAreas_.clear();
    lastStyles_.clear();
}

void MapDemo::DiscardFloor() {
    GlobalSetting::Instance()->ClearEnemies();
    CollectNodes();
    random = XorShiftRandom::FromClock();
    tilemap->ClearAllTiles();
    WallMap->ClearAllTiles();
    Item->ClearAllTiles();
    // The field's keys depend on the floor map's bounds, so old entries would mean nothing on the
    // next floor.
    pathfindingDic.clear();
}

void MapDemo::CollectNodes() {
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    std::vector<engine::Transform*> children;
    for (auto& [key, weak] : nodes) {
        NodeBase* node = weak.get();
        // A weak entry reads null once its node has been destroyed; there is then nothing to give
        // back.
        if (!node) continue;
        // Copies the child list, so the loop stays valid even if collecting a child alters the
        // node's own list.
        children = node->transform().children();
        for (engine::Transform* child : children) pool->CollectObject(&child->sceneObject(), 0);
        pool->CollectObject(&node->sceneObject(), 0);
    }
    nodes.clear();
}

void MapDemo::RequireGrid() const {
    // Sizes come from the template: refuse those whose products overflow or exhaust memory.
    if (horizontal < 1 || horizontal > kMaxGridSide || release < 1 || release > kMaxGridSide)
        throw std::invalid_argument(
            fmt::format("MapDemo: the area grid is {} x {}; each side must be 1 to {}", horizontal,
                        release, kMaxGridSide));
    if (tileNum > kMaxTileNum)
        throw std::invalid_argument(
            fmt::format("MapDemo: tileNum {} is above {}", tileNum, kMaxTileNum));
    // Valid columns run from 0 to horizontal - 1: with horizontal 7, startX 6 passes and 7 throws.
    if (!InGrid(startX, startY))
        throw std::invalid_argument("MapDemo: the start area lies outside the area grid");
    // A single area could never hold the door, and growing again would never end.
    if (static_cast<int64_t>(horizontal) * release < 2)
        throw std::invalid_argument("MapDemo: the area grid needs room for an area besides the start area");
}

// Replacing this with a plain NextFloat would shift every later draw and so change the floor a
// seed gives.
float MapDemo::SkippingFloat() {
    random.NextState();
    return random.NextFloat();
}

NodeBase* MapDemo::CreateWayBaseObject(int x, int y) {
    engine::SceneObject* go = Common::ObjectPool::Instance()->CreateObject("way_base", {0, 0, 0}, {0, 0, 0}, nullptr);
    NodeBase* node = go->GetComponent<NodeBase>();
    if (!node) throw std::runtime_error("MapDemo: the template \"way_base\" has no NodeBase");
    node->Init({x, y});
    nodes.try_emplace(AreaKey{x, y}, engine::Weak<NodeBase>(node));
    return node;
}

// ---- queries ----

engine::Vec3i MapDemo::GetPositionArea(const engine::Vec3& position) const {
    // Guards the two divisions below against zero.
    if (tileNum <= 0) throw std::logic_error("MapDemo: tileNum must be at least 1 to map positions to areas");
    const engine::Vec3i cell = grid->WorldToCell(position);
    // With tileNum 15 and start (3, 3), cell (30, 0) gives area (5, 3).
    return {startX + cell.x / tileNum, startY + cell.y / tileNum, 0};
}

NodeBase* MapDemo::GetPositionNodeBase(const engine::Vec3& position) const {
    const engine::Vec3i area = GetPositionArea(position);
    NodeBase* node = FindNode(area.x, area.y);
    if (!node) engine::Log::Error("MapDemo: no area node at ({}, {})", area.x, area.y);
    return node;
}

NodeBase* MapDemo::FindNode(int x, int y) {
    auto it = nodes.find({x, y});
    // A filed key can still give nullptr, when its node was destroyed after filing.
    return it == nodes.end() ? nullptr : it->second.get();
}

void MapDemo::Reflect(engine::Fields<MapDemo>& f) {
    f.Field("grid", &MapDemo::grid)
        .Field("tilemap", &MapDemo::tilemap)
        .Field("WallMap", &MapDemo::WallMap)
        .Field("Item", &MapDemo::Item)
        .Field("tileBase", &MapDemo::tileBase)
        .Field("Wall00", &MapDemo::Wall00)
        .Field("Wall01", &MapDemo::Wall01)
        .Field("Wall02", &MapDemo::Wall02)
        .Field("Wall03", &MapDemo::Wall03)
        .Field("Wall04", &MapDemo::Wall04)
        .Field("Wall05", &MapDemo::Wall05)
        .Field("Water01", &MapDemo::Water01)
        .Field("Water02", &MapDemo::Water02)
        .Field("Storey", &MapDemo::Storey)
        .Field("horizontal", &MapDemo::horizontal)
        .Field("release", &MapDemo::release)
        .Field("tileNum", &MapDemo::tileNum)
        .Field("startX", &MapDemo::startX)
        .Field("startY", &MapDemo::startY)
        .Field("probability", &MapDemo::probability)
        .Field("_0_x", &MapDemo::_0_x)
        .Field("_0_y", &MapDemo::_0_y)
        .Field("_1_x", &MapDemo::_1_x)
        .Field("_1_y", &MapDemo::_1_y)
        .Field("_2_x", &MapDemo::_2_x)
        .Field("_2_y", &MapDemo::_2_y)
        .Field("_3_x", &MapDemo::_3_x)
        .Field("_3_y", &MapDemo::_3_y)
        .Field("CreateMap", &MapDemo::CreateMap);
}
