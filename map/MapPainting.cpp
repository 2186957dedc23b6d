#include "map/MapDemo.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "map/CellKeys.h"
#include "map/NodeBase.h"
#include "map/NodeWay.h"

// Painting the areas onto the floor map in their styles, with their connectors and the door.

namespace {

constexpr int kCaveAttempts = 4;
constexpr int kCavePasses = 10;
constexpr float kCaveGrowChance = 0.2f;
constexpr float kPlainRoomChance = 0.8f;

// The direction across a side's corridor.
engine::Vec2i Across(int side) {
    const engine::Vec2i o = MapDemo::kSideOffsets[side];
    return {std::abs(o.y), std::abs(o.x)};
}

}  // namespace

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

void MapDemo::PaintCell(int x, int y) {
    tilemap->SetTile({x, y, 0}, tileBase);
}

void MapDemo::PlaceNode(const AreaData& area) {
    const engine::Vec2i c = CenterCell(area.x, area.y);
    engine::Transform& t = area.nodeBase->transform();
    t.SetParent(&tilemap->transform(), true);
    t.SetPosition(tilemap->CellToWorld({c.x, c.y, 0}));
}

engine::Vec2i MapDemo::ConnectorCell(int side, engine::Vec2i c) const {
    switch (side) {
        case 0:
            return {c.x + _0_x, c.y + _0_y};
        case 1:
            return {c.x + _1_x, c.y + _1_y};
        case 2:
            return {c.x + _2_x, c.y - _2_y};
        default:
            return {c.x - _3_x, c.y + _3_y};
    }
}

void MapDemo::CreateTestObject(int x, int y, int way, NodeBase* node) {
    const std::string key = "way_" + std::to_string(way);
    engine::SceneObject* go =
        Common::ObjectPool::Instance()->CreateObject(key, {0, 0, 0}, {0, 0, 0}, nullptr);
    go->transform().SetPosition(tilemap->CellToWorld({x, y, 0}));
    NodeWay* connector = go->GetComponent<NodeWay>();
    if (!connector)
        throw std::runtime_error("MapDemo: the template \"" + key + "\" has no NodeWay");
    node->AddNode(way, connector);
}

void MapDemo::randomStyle_0(AreaData area) {
    painted_ = PaintedStyle::DoorRoom;
    PlaceNode(area);
    const engine::Vec2i c = CenterCell(area.x, area.y);
    engine::SceneObject* door =
        Common::ObjectPool::Instance()->CreateObject("Door", {0, 0, 0}, {0, 0, 0}, nullptr);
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
    CellTable<engine::Vec2i>& cave = caveCells_;
    CellTable<engine::Vec2i>& visited = caveVisited_;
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
            for (const auto& entry : cave.entries()) PaintCell(entry.value.x, entry.value.y);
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
