#include "map/MapDemo.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/GlobalSetting.h"
#include "core/ObjectPool.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/CreateMonsterNode.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

ENGINE_REGISTER_COMPONENT(MapDemo, "MapDemo");

namespace {

constexpr int kMaxExpansions = 400;
constexpr int kCaveAttempts = 4;
constexpr int kCavePasses = 10;
constexpr float kCaveGrowChance = 0.2f;
constexpr float kPlainRoomChance = 0.8f;
constexpr int kWallReach = 22;

int Opposite(int side) { return (side + 2) % 4; }

// The direction across a side's corridor.
engine::Vec2i Across(int side) {
    const engine::Vec2i o = MapDemo::kSideOffsets[side];
    return {std::abs(o.y), std::abs(o.x)};
}

// Keys of the cell key function under fixed bounds, in 32-bit wrap-around arithmetic.
struct CellKeys {
    int32_t xMin = 0;
    int32_t yMin = 0;
    uint32_t width = 0;

    explicit CellKeys(const engine::BoundsInt& b) {
        const int32_t x0 = b.position.x, x1 = b.position.x + b.size.x;
        const int32_t y0 = b.position.y, y1 = b.position.y + b.size.y;
        xMin = std::min(x0, x1);
        yMin = std::min(y0, y1);
        width = static_cast<uint32_t>(std::max(x0, x1)) - static_cast<uint32_t>(xMin);
    }
    int operator()(int x, int y) const {
        const uint32_t k = width * (static_cast<uint32_t>(x) - static_cast<uint32_t>(xMin)) +
                           (static_cast<uint32_t>(y) - static_cast<uint32_t>(yMin));
        return static_cast<int32_t>(k);
    }
};

// A set of cells by key that enumerates in insertion order; the first cell of a key wins.
// Open addressing over a small table, since a cave tests tens of thousands of cells.
class CellSet {
public:
    CellSet() : slots_(kSlots) {}

    void Clear() {
        for (uint32_t s : used_) slots_[s].used = false;
        used_.clear();
        cells_.clear();
    }
    bool Contains(int key) const { return Find(key) != nullptr; }
    // Adds the cell under its key unless the key is present.
    void Add(int key, engine::Vec2i cell) {
        uint32_t s = SlotOf(key);
        while (slots_[s].used) {
            if (slots_[s].key == key) return;
            s = (s + 1) & (kSlots - 1);
        }
        if (used_.size() + 1 >= kSlots / 2) return;  // a cave holds at most a few hundred cells
        slots_[s] = {true, key, cell};
        used_.push_back(s);
        cells_.push_back(cell);
    }
    // The cell stored under a key (the first added with it).
    const engine::Vec2i* Find(int key) const {
        uint32_t s = SlotOf(key);
        while (slots_[s].used) {
            if (slots_[s].key == key) return &slots_[s].cell;
            s = (s + 1) & (kSlots - 1);
        }
        return nullptr;
    }
    const std::vector<engine::Vec2i>& cells() const { return cells_; }

private:
    static constexpr uint32_t kSlots = 2048;
    struct Slot {
        bool used = false;
        int key = 0;
        engine::Vec2i cell{0, 0};
    };
    static uint32_t SlotOf(int key) { return (static_cast<uint32_t>(key) * 2654435761u) >> 21; }

    std::vector<Slot> slots_;
    std::vector<uint32_t> used_;
    std::vector<engine::Vec2i> cells_;
};

}  // namespace

// ---- the floor dictionary ----

bool MapDemo::FloorDictionary::TryAdd(const AreaKey& key, const AreaData& area) {
    if (!index_.emplace(key, records_.size()).second) return false;
    records_.push_back(area);
    return true;
}

const MapDemo::AreaData* MapDemo::FloorDictionary::Find(const AreaKey& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &records_[it->second];
}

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
    RequireMaps();
    RequireGrid();
    DiscardFloor();
    ++Storey;
    FloorDictionary floor;
    Grow(floor);
    // A floor of the start area alone has no place for the door: grow again with the draws
    // that follow, so every floor has exactly one door outside the start area.
    while (floor.size() < 2) {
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
    GlobalSetting::Instance()->EnemyList.clear();
    CollectNodes();
    random = XorShiftRandom::FromClock();
    tilemap->ClearAllTiles();
    WallMap->ClearAllTiles();
    Item->ClearAllTiles();
    pathfindingDic.clear();
}

void MapDemo::CollectNodes() {
    Common::ObjectPool* pool = Common::ObjectPool::Instance();
    std::vector<engine::Transform*> children;
    for (auto& [key, weak] : nodes) {
        NodeBase* node = weak.get();
        if (!node) continue;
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
    if (!InGrid(startX, startY))
        throw std::invalid_argument("MapDemo: the start area lies outside the area grid");
    // A single area could never hold the door, and growing again would never end.
    if (static_cast<int64_t>(horizontal) * release < 2)
        throw std::invalid_argument("MapDemo: the area grid needs room for an area besides the start area");
}

void MapDemo::Grow(FloorDictionary& floor) {
    const int count = horizontal * release;
    // Slot of area (x, y); unique for any grid shape.
    auto slot = [this](int x, int y) { return x * release + y; };
    std::vector<AreaData> data(static_cast<size_t>(count));
    std::queue<int> queue;
    const int start = slot(startX, startY);
    queue.push(start);
    data[start].x = startX;
    data[start].y = startY;
    probability = 0.95f;

    while (!queue.empty()) {
        const int k = queue.front();
        queue.pop();
        AreaData cur;
        cur.x = data[k].x;
        cur.y = data[k].y;
        cur.isCalculation = true;
        for (int i = 0; i < 4; ++i) {
            const float f = random.NextFloat();
            cur.direction[i] = f < probability ? 1 : 0;
            probability = std::max(probability - 0.01f, 0.3f);
        }

        const bool isStart = cur.x == startX && cur.y == startY;
        bool linked = false;
        for (int i = 0; i < 4 && !isStart && !linked; ++i) {
            if (cur.direction[i] != 1) continue;
            const int nx = cur.x + kSideOffsets[i].x, ny = cur.y + kSideOffsets[i].y;
            if (!InGrid(nx, ny)) continue;
            const AreaData& n = data[slot(nx, ny)];
            linked = n.isCalculation && n.direction[Opposite(i)] > 0;
        }
        if (!isStart && !linked) continue;

        data[k] = cur;
        cur.nodeBase = CreateWayBaseObject(cur.x, cur.y);
        floor.TryAdd({cur.x, cur.y}, cur);

        for (int i = 0; i < 4; ++i) {
            const int nx = cur.x + kSideOffsets[i].x, ny = cur.y + kSideOffsets[i].y;
            if (!InGrid(nx, ny)) continue;
            AreaData& n = data[slot(nx, ny)];
            if (n.isCalculation || cur.direction[i] != 1 || n.isCanArea) continue;
            n.x = nx;
            n.y = ny;
            n.isCanArea = true;
            queue.push(slot(nx, ny));
        }
    }
}

void MapDemo::LinkNodes(FloorDictionary& floor) {
    for (auto& [key, weak] : nodes)
        if (NodeBase* node = weak.get()) node->GetNextNode(floor);
    for (auto& [key, weak] : nodes)
        if (NodeBase* node = weak.get()) node->CheckNextNode(floor);
}

void MapDemo::ChooseDoor(FloorDictionary& floor) {
    for (;;) {
        const int x = random.NextInt(horizontal);
        const int y = random.NextInt(release);
        if (x == startX && y == startY) continue;
        if (AreaData* area = floor.Find({x, y})) {
            area->nextStorey = true;
            return;
        }
    }
}

void MapDemo::Paint(FloorDictionary& floor) {
    lastStyles_.clear();
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        if (area.nextStorey) {
            randomStyle_0(area);
        } else if (area.x == startX && area.y == startY) {
            randomStyle_1(area);
        } else if (SkippingFloat() < kPlainRoomChance) {
            randomStyle_1(area);
        } else {
            randomStyle_2(area);
        }
        lastStyles_.push_back(painted_);
    }
}

void MapDemo::BuildWalls(const FloorDictionary& floor) {
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        const engine::Vec2i c = CenterCell(area.x, area.y);
        for (int i = -kWallReach; i <= kWallReach; ++i) {
            for (int j = -kWallReach; j <= kWallReach; ++j) {
                const engine::Vec3i cell{c.x + i, c.y + j, 0};
                if (!tilemap->HasTile(cell)) WallMap->SetTile(cell, Water01);
            }
        }
    }
}

void MapDemo::PlaceSpawnPoints(const FloorDictionary& floor) {
    if (tileNum < 1) return;
    const int half = tileNum / 2;
    for (const AreaData& area : floor.records()) {
        if (!area.isCalculation) continue;
        const engine::Vec2i c = CenterCell(area.x, area.y);
        for (int i = 0; i < tileNum; i += 2) {
            for (int j = 0; j < tileNum; j += 2) {
                const engine::Vec3i cell{c.x - half + i, c.y - half + j, 0};
                if (tilemap->HasTile(cell) && !WallMap->HasTile(cell))
                    CreateMonsterNodeObject(cell.x, cell.y, area.nodeBase);
            }
        }
    }
}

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
    if (tileNum <= 0) throw std::logic_error("MapDemo: tileNum must be at least 1 to map positions to areas");
    const engine::Vec3i cell = grid->WorldToCell(position);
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
    return it == nodes.end() ? nullptr : it->second.get();
}

int MapDemo::GetTileID(const engine::Vec3i& cell) const {
    return CellKeys(tilemap->cellBounds())(cell.x, cell.y);
}

// ---- the flow field ----

// A rebuild discovers at most one cell plus eight per expansion; twice that many slots keep
// the probes short, and the table is made once so a rebuild allocates nothing.
namespace {
constexpr uint32_t kDiscoveredSlots = 8192;
static_assert(kDiscoveredSlots >= 2 * (1 + 8 * static_cast<uint32_t>(kMaxExpansions)));

uint32_t DiscoveredSlotOf(int key) { return (static_cast<uint32_t>(key) * 2654435761u) >> 19; }
}  // namespace

const MapDemo::PathNode* MapDemo::FindDiscovered(int key) const {
    if (discovered_.empty()) return nullptr;
    for (uint32_t s = DiscoveredSlotOf(key); discovered_[s].used; s = (s + 1) & (kDiscoveredSlots - 1))
        if (discovered_[s].key == key) return &discovered_[s].node;
    return nullptr;
}

void MapDemo::AddDiscovered(int key, const PathNode& node) {
    uint32_t s = DiscoveredSlotOf(key);
    while (discovered_[s].used) s = (s + 1) & (kDiscoveredSlots - 1);
    discovered_[s] = {true, key, node};
    discoveredUsed_.push_back(s);
}

void MapDemo::ClearDiscovered() {
    if (discovered_.empty()) {
        discovered_.resize(kDiscoveredSlots);
        discoveredUsed_.reserve(kDiscoveredSlots / 2);
        open_.reserve(kDiscoveredSlots / 2);
    }
    for (uint32_t s : discoveredUsed_) discovered_[s].used = false;
    discoveredUsed_.clear();
}

void MapDemo::UpdatePathfinding(const engine::Vec3i& p) {
    static constexpr std::array<engine::Vec2i, 8> kSteps{
        engine::Vec2i{0, 1},  engine::Vec2i{1, 1},   engine::Vec2i{1, 0},  engine::Vec2i{1, -1},
        engine::Vec2i{0, -1}, engine::Vec2i{-1, -1}, engine::Vec2i{-1, 0}, engine::Vec2i{-1, 1}};
    const CellKeys key(tilemap->cellBounds());
    auto floorAt = [this](int x, int y) { return tilemap->HasTile({x, y, 0}); };

    ClearDiscovered();
    open_.clear();
    uint32_t order = 0;
    const int startKey = key(p.x, p.y);
    AddDiscovered(startKey, PathNode{p.x, p.y, 0, 0});
    open_.push_back({0, order++, startKey});

    // The open list is taken lowest cost first, and among equal costs first discovered first.
    for (int expansions = 0; !open_.empty() && expansions < kMaxExpansions; ++expansions) {
        std::pop_heap(open_.begin(), open_.end(), OpenLater());
        const OpenEntry taken = open_.back();
        open_.pop_back();
        const PathNode cur = *FindDiscovered(taken.key);
        const int curKey = taken.key;
        for (const engine::Vec2i& d : kSteps) {
            const int nx = cur.X + d.x, ny = cur.Y + d.y;
            if (!floorAt(nx, ny)) continue;
            const int nKey = key(nx, ny);
            if (FindDiscovered(nKey)) continue;
            const bool diagonal = d.x != 0 && d.y != 0;
            if (diagonal && !(floorAt(cur.X + d.x, cur.Y) && floorAt(cur.X, cur.Y + d.y))) continue;
            const int cost = cur.Cost + (diagonal ? 14 : 10);
            AddDiscovered(nKey, PathNode{nx, ny, curKey, cost});
            open_.push_back({cost, order++, nKey});
            std::push_heap(open_.begin(), open_.end(), OpenLater());
        }
    }

    for (uint32_t s : discoveredUsed_) {
        const DiscoveredCell& cell = discovered_[s];
        if (cell.node.CameFromNodeID == 0) continue;
        const PathNode& from = *FindDiscovered(cell.node.CameFromNodeID);
        pathfindingDic[cell.key] = engine::Vec3i{from.X, from.Y, 0};
    }
}

bool MapDemo::GetPathfinding(const engine::Vec3i& current, engine::Vec3i& next) const {
    auto it = pathfindingDic.find(GetTileID(current));
    if (it == pathfindingDic.end()) {
        next = {0, 0, 0};
        return false;
    }
    next = it->second;
    return true;
}

// ---- painting ----

void MapDemo::PaintCell(int x, int y) { tilemap->SetTile({x, y, 0}, tileBase); }

void MapDemo::PlaceNode(const AreaData& area) {
    const engine::Vec2i c = CenterCell(area.x, area.y);
    engine::Transform& t = area.nodeBase->transform();
    t.SetParent(&tilemap->transform(), true);
    t.SetPosition(tilemap->CellToWorld({c.x, c.y, 0}));
}

engine::Vec2i MapDemo::ConnectorCell(int side, engine::Vec2i c) const {
    switch (side) {
        case 0: return {c.x + _0_x, c.y + _0_y};
        case 1: return {c.x + _1_x, c.y + _1_y};
        case 2: return {c.x + _2_x, c.y - _2_y};
        default: return {c.x - _3_x, c.y + _3_y};
    }
}

void MapDemo::CreateTestObject(int x, int y, int way, NodeBase* node) {
    const std::string key = "way_" + std::to_string(way);
    engine::SceneObject* go = Common::ObjectPool::Instance()->CreateObject(key, {0, 0, 0}, {0, 0, 0}, nullptr);
    go->transform().SetPosition(tilemap->CellToWorld({x, y, 0}));
    NodeWay* connector = go->GetComponent<NodeWay>();
    if (!connector) throw std::runtime_error("MapDemo: the template \"" + key + "\" has no NodeWay");
    node->AddNode(way, connector);
}

void MapDemo::CreateMonsterNodeObject(int x, int y, NodeBase* node) {
    engine::SceneObject* go = Common::ObjectPool::Instance()->CreateObject("MonsterNode", {0, 0, 0}, {0, 0, 0}, nullptr);
    go->transform().SetParent(&node->transform(), true);
    go->transform().SetPosition(tilemap->CellToWorld({x, y, 0}));
    node->AddCreateMonsterNode(go);
}

void MapDemo::randomStyle_0(AreaData area) {
    painted_ = PaintedStyle::DoorRoom;
    PlaceNode(area);
    const engine::Vec2i c = CenterCell(area.x, area.y);
    engine::SceneObject* door = Common::ObjectPool::Instance()->CreateObject("Door", {0, 0, 0}, {0, 0, 0}, nullptr);
    door->transform().SetParent(&area.nodeBase->transform(), true);
    door->transform().SetPosition(tilemap->CellToWorld({c.x, c.y, 0}));
    Item->SetTile({c.x, c.y, 0}, Water02);
    PaintOpenSides(area, c, 4);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) PaintCell(c.x + i, c.y + j);
}

void MapDemo::PaintOpenSides(const AreaData& area, engine::Vec2i c, int firstAlong) {
    for (int side = 0; side < 4; ++side) {
        if (area.direction[side] <= 0) continue;
        if (area.nodeBase->Next[side]) {
            const engine::Vec2i w = ConnectorCell(side, c);
            CreateTestObject(w.x, w.y, side, area.nodeBase);
        }
        // A three-cell-wide corridor stub from firstAlong out to the area's edge.
        const engine::Vec2i o = kSideOffsets[side], a = Across(side);
        for (int along = firstAlong; along <= 7; ++along)
            for (int across = -1; across <= 1; ++across)
                PaintCell(c.x + along * o.x + across * a.x, c.y + along * o.y + across * a.y);
    }
}

void MapDemo::PaintPlainRoom(const AreaData& area) {
    const engine::Vec2i c = CenterCell(area.x, area.y);
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) PaintCell(c.x + i, c.y + j);
}

void MapDemo::randomStyle_1(AreaData area) {
    painted_ = PaintedStyle::PlainRoom;
    PlaceNode(area);
    PaintPlainRoom(area);
    const engine::Vec2i c = CenterCell(area.x, area.y);
    PaintOpenSides(area, c, 6);
}

void MapDemo::randomStyle_2(AreaData area) {
    painted_ = PaintedStyle::Cave;
    PlaceNode(area);
    const engine::Vec2i c = CenterCell(area.x, area.y);
    for (int side = 0; side < 4; ++side) {
        if (area.direction[side] <= 0 || !area.nodeBase->Next[side]) continue;
        const engine::Vec2i w = ConnectorCell(side, c);
        CreateTestObject(w.x, w.y, side, area.nodeBase);
    }

    // The bounds, and so the keys, stay fixed until the cave is painted.
    const CellKeys key(tilemap->cellBounds());
    const int half = tileNum / 2;
    CellSet cave, visited;
    std::vector<engine::Vec2i> doors;
    std::vector<int> work;
    auto holds = [&](int x, int y) { return cave.Contains(key(x, y)); };

    for (int attempt = 0; attempt < kCaveAttempts; ++attempt) {
        cave.Clear();
        for (int side = 0; side < 4; ++side) {
            if (area.direction[side] <= 0) continue;
            const engine::Vec2i o = kSideOffsets[side], a = Across(side);
            const engine::Vec2i mid{c.x + 7 * o.x, c.y + 7 * o.y};
            for (int across : {0, 1, -1}) {
                const engine::Vec2i cell{mid.x + across * a.x, mid.y + across * a.y};
                cave.Add(key(cell.x, cell.y), cell);
            }
        }

        for (int pass = 0; pass < kCavePasses; ++pass) {
            for (int u = c.x - 6; u <= c.x + 6; ++u) {
                for (int v = c.y - 6; v <= c.y + 6; ++v) {
                    if (holds(u, v)) continue;
                    // No cell may complete a 2 x 2 block of cave.
                    if (holds(u, v + 1) && holds(u + 1, v + 1) && holds(u + 1, v)) continue;
                    if (holds(u + 1, v) && holds(u + 1, v - 1) && holds(u, v - 1)) continue;
                    if (holds(u, v - 1) && holds(u - 1, v - 1) && holds(u - 1, v)) continue;
                    if (holds(u - 1, v) && holds(u - 1, v + 1) && holds(u, v + 1)) continue;
                    if (random.NextFloat() < kCaveGrowChance) cave.Add(key(u, v), {u, v});
                }
            }
        }

        doors.clear();
        for (int side = 0; side < 4; ++side)
            if (area.direction[side] > 0)
                doors.push_back({c.x + 7 * kSideOffsets[side].x, c.y + 7 * kSideOffsets[side].y});

        bool joined = doors.size() < 2;
        if (!joined) {
            visited.Clear();
            work.clear();
            const engine::Vec2i first = doors.front();
            doors.erase(doors.begin());
            const int firstKey = key(first.x, first.y);
            visited.Add(firstKey, first);
            work.push_back(firstKey);
            while (!work.empty() && !joined) {
                const int k = work.back();
                work.pop_back();
                if (doors.empty()) {
                    joined = true;
                    break;
                }
                const engine::Vec2i* found = cave.Find(k);
                const engine::Vec2i cell = found ? *found : first;
                auto at = std::find(doors.begin(), doors.end(), cell);
                if (at != doors.end()) doors.erase(at);
                if (doors.empty()) {
                    joined = true;
                    break;
                }
                for (int side = 0; side < 4; ++side) {
                    const engine::Vec2i n = cell + kSideOffsets[side];
                    const int nKey = key(n.x, n.y);
                    if (!cave.Contains(nKey) || visited.Contains(nKey)) continue;
                    if (std::abs(n.x - c.x) > half || std::abs(n.y - c.y) > half) continue;
                    visited.Add(nKey, n);
                    work.push_back(nKey);
                }
            }
        }

        if (joined) {
            for (const engine::Vec2i& cell : cave.cells()) PaintCell(cell.x, cell.y);
            return;
        }
    }

    painted_ = PaintedStyle::CaveAsRoom;
    PaintPlainRoom(area);
    for (int side = 0; side < 4; ++side) {
        if (area.direction[side] <= 0) continue;
        const engine::Vec2i o = kSideOffsets[side], a = Across(side);
        for (int along = 6; along <= 7; ++along)
            for (int across = -1; across <= 1; ++across)
                PaintCell(c.x + along * o.x + across * a.x, c.y + along * o.y + across * a.y);
    }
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
