#include "map/MapDemo.h"

#include <algorithm>
#include <array>

#include "map/CellKeys.h"

// The flow field toward the player: a cheapest-first flood from the player's cell over the
// floor map, filed as "next cell toward the player" per cell key.

void MapDemo::UpdatePathfinding(const engine::Vec3i& p) {
    static constexpr std::array<engine::Vec2i, 8> kSteps{
        engine::Vec2i{0, 1},  engine::Vec2i{1, 1},   engine::Vec2i{1, 0},  engine::Vec2i{1, -1},
        engine::Vec2i{0, -1}, engine::Vec2i{-1, -1}, engine::Vec2i{-1, 0}, engine::Vec2i{-1, 1}};
    const CellKeys key(tilemap->cellBounds());
    auto floorAt = [this](int x, int y) { return tilemap->HasTile({x, y, 0}); };

    discovered_.Clear();
    open_.clear();
    if (open_.capacity() == 0) open_.reserve(discovered_.entries().capacity());
    uint32_t order = 0;
    const int startKey = key(p.x, p.y);
    discovered_.Add(startKey, PathNode{p.x, p.y, 0, 0});
    open_.push_back({0, order++, startKey});

    // The open list is taken lowest cost first, and among equal costs first discovered first.
    for (int expansions = 0; !open_.empty() && expansions < kMaxExpansions; ++expansions) {
        std::pop_heap(open_.begin(), open_.end(), OpenLater());
        const OpenEntry taken = open_.back();
        open_.pop_back();
        const PathNode cur = *discovered_.Find(taken.key);
        const int curKey = taken.key;
        for (const engine::Vec2i& d : kSteps) {
            const int nx = cur.X + d.x, ny = cur.Y + d.y;
            if (!floorAt(nx, ny)) continue;
            const int nKey = key(nx, ny);
            if (discovered_.Contains(nKey)) continue;
            const bool diagonal = d.x != 0 && d.y != 0;
            if (diagonal && !(floorAt(cur.X + d.x, cur.Y) && floorAt(cur.X, cur.Y + d.y))) continue;
            const int cost = cur.Cost + (diagonal ? 14 : 10);
            discovered_.Add(nKey, PathNode{nx, ny, curKey, cost});
            open_.push_back({cost, order++, nKey});
            std::push_heap(open_.begin(), open_.end(), OpenLater());
        }
    }

    for (const auto& [cellKey, node] : discovered_.entries()) {
        if (node.CameFromNodeID == 0) continue;
        const PathNode& from = *discovered_.Find(node.CameFromNodeID);
        pathfindingDic[cellKey] = engine::Vec3i{from.X, from.Y, 0};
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

int MapDemo::GetTileID(const engine::Vec3i& cell) const {
    return CellKeys(tilemap->cellBounds())(cell.x, cell.y);
}
