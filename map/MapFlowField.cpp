#include "map/MapDemo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "map/CellKeys.h"

// The flow field toward the player: a cheapest-first flood from the player's cell over the
// floor map, filed as "next cell toward the player" per cell key.

namespace {

constexpr std::array<engine::Vec2i, 8> kSteps{
    engine::Vec2i{0, 1},  engine::Vec2i{1, 1},   engine::Vec2i{1, 0},  engine::Vec2i{1, -1},
    engine::Vec2i{0, -1}, engine::Vec2i{-1, -1}, engine::Vec2i{-1, 0}, engine::Vec2i{-1, 1}};

// Step costs are 10 and 14, so the open cells' costs lie within 14 of the cheapest: eight even
// values, one bucket each.
constexpr int kBuckets = 8;

// Marks a cell's steps as worked out.
constexpr uint16_t kMovesKnown = 0x100;

// Floors larger than this many cells in their bounds are read from the tile map itself.
constexpr int64_t kDenseFloorCells = int64_t{1} << 22;

// The steps that leave cell (x, y) as bits by step: onto floor, and for a diagonal only between
// two floor cells.
template <class Floor>
uint32_t MovesFrom(const Floor& floor, int x, int y) {
    uint32_t moves = 0;
    for (size_t d = 0; d < kSteps.size(); ++d) {
        const engine::Vec2i s = kSteps[d];
        if (!floor.At(x + s.x, y + s.y)) continue;
        if (s.x != 0 && s.y != 0 && !(floor.At(x + s.x, y) && floor.At(x, y + s.y))) continue;
        moves |= 1u << d;
    }
    return moves;
}

// The floor and the discovered keys over the flow field's dense copy of the floor map.
struct DenseFloor {
    const uint8_t* cells;
    // The steps leaving each floor cell, worked out at its first expansion after the copy was
    // made (kMovesKnown set from then on).
    uint16_t* moves;
    int32_t xMin, yMin;
    uint32_t width, height;
    // Slots: width * dx + dy when the bounds are taller than wide (the key itself), else
    // height * dx + dy (the cell's index); either way two floor cells share a slot exactly when
    // they share a key.
    uint32_t fold = 0;
    uint32_t* seen = nullptr;
    uint32_t stamp = 0;
    // The start's key when it lies outside the bounds, where it may still match a floor key.
    bool startOutside = false;
    int startKey = 0;

    bool At(int x, int y) const {
        const uint32_t i = static_cast<uint32_t>(x) - static_cast<uint32_t>(xMin);
        const uint32_t j = static_cast<uint32_t>(y) - static_cast<uint32_t>(yMin);
        return i < width && j < height && cells[static_cast<size_t>(i) * height + j] != 0;
    }
    uint32_t Moves(int x, int y) const {
        if (InBounds(x, y)) {
            const size_t i = Index(x, y);
            if (cells[i]) {
                if (!(moves[i] & kMovesKnown))
                    moves[i] = static_cast<uint16_t>(MovesFrom(*this, x, y) | kMovesKnown);
                return moves[i] & 0xFFu;
            }
        }
        return MovesFrom(*this, x, y);
    }
    size_t Index(int x, int y) const {
        return static_cast<size_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(xMin)) *
                   height +
               (static_cast<uint32_t>(y) - static_cast<uint32_t>(yMin));
    }
    uint32_t Slot(int x, int y) const {
        return fold * (static_cast<uint32_t>(x) - static_cast<uint32_t>(xMin)) +
               (static_cast<uint32_t>(y) - static_cast<uint32_t>(yMin));
    }
    void DiscoverStart(int x, int y, int key) {
        startOutside = !InBounds(x, y);
        startKey = key;
        if (!startOutside) seen[Slot(x, y)] = stamp;
    }
    bool InBounds(int x, int y) const {
        return static_cast<uint32_t>(x) - static_cast<uint32_t>(xMin) < width &&
               static_cast<uint32_t>(y) - static_cast<uint32_t>(yMin) < height;
    }
    // Files a floor cell's key as discovered; false when it already was.
    bool Discover(int x, int y, int key) {
        if (startOutside && key == startKey) return false;
        uint32_t& s = seen[Slot(x, y)];
        if (s == stamp) return false;
        s = stamp;
        return true;
    }
};

// The same over the tile map and a set of keys, for floors too large to copy.
struct SparseFloor {
    const engine::Tilemap* map;
    std::unordered_set<int>* seen;

    bool At(int x, int y) const { return map->HasTile({x, y, 0}); }
    uint32_t Moves(int x, int y) const { return MovesFrom(*this, x, y); }
    void DiscoverStart(int, int, int key) { seen->insert(key); }
    bool Discover(int, int, int key) { return seen->insert(key).second; }
};

template <class Floor, class Node>
void Flood(Floor& floor, const CellKeys& key, const engine::Vec3i& p, int maxExpansions,
           std::vector<Node>& nodes) {
    nodes.clear();
    const int startKey = key(p.x, p.y);
    nodes.push_back({p.x, p.y, startKey, 0, -1, -1});
    floor.DiscoverStart(p.x, p.y, startKey);

    // Each bucket is a queue in discovery order, so among equal costs the first discovered is
    // taken first.
    std::array<int, kBuckets> head, tail;
    head.fill(-1);
    tail.fill(-1);
    auto push = [&](int index) {
        const int b = (nodes[static_cast<size_t>(index)].cost >> 1) & (kBuckets - 1);
        if (tail[b] < 0)
            head[b] = index;
        else
            nodes[static_cast<size_t>(tail[b])].next = index;
        tail[b] = index;
    };
    push(0);
    int pending = 1;
    int lowest = 0;
    for (int expansions = 0; pending > 0 && expansions < maxExpansions; ++expansions) {
        while (head[(lowest >> 1) & (kBuckets - 1)] < 0) lowest += 2;
        const int b = (lowest >> 1) & (kBuckets - 1);
        const int index = head[b];
        const Node cur = nodes[static_cast<size_t>(index)];
        head[b] = cur.next;
        if (head[b] < 0) tail[b] = -1;
        --pending;
        for (uint32_t moves = floor.Moves(cur.x, cur.y); moves != 0; moves &= moves - 1) {
            const size_t d = static_cast<size_t>(std::countr_zero(moves));
            const int nx = cur.x + kSteps[d].x, ny = cur.y + kSteps[d].y;
            const int nKey = key(nx, ny);
            if (!floor.Discover(nx, ny, nKey)) continue;
            // Odd steps are the diagonals.
            nodes.push_back({nx, ny, nKey, cur.cost + ((d & 1) ? 14 : 10), index, -1});
            push(static_cast<int>(nodes.size() - 1));
            ++pending;
        }
    }
}

}  // namespace

void MapDemo::RefreshFloorCells() {
    if (floorOf_ == tilemap && floorVersion_ == tilemap->version()) return;
    floorOf_ = tilemap;
    floorVersion_ = tilemap->version();
    const engine::BoundsInt& b = tilemap->cellBounds();
    const int64_t width = b.size.x, height = b.size.y;
    floorCells_.clear();
    floorMoves_.clear();
    flowSeen_.clear();
    flowRebuild_ = 0;
    floorDense_ = width * height <= kDenseFloorCells;
    if (!floorDense_) return;
    floorCells_.assign(static_cast<size_t>(width * height), 0);
    tilemap->ForEachRowRun([&](int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x)
            floorCells_[static_cast<size_t>((x - b.position.x) * height + (y - b.position.y))] = 1;
    });
    floorMoves_.assign(floorCells_.size(), 0);
    const int64_t fold = std::min(width, height);
    flowSeen_.assign(static_cast<size_t>(width > 0 ? fold * (width - 1) + height : 0), 0);
}

void MapDemo::UpdatePathfinding(const engine::Vec3i& p) {
    const CellKeys key(tilemap->cellBounds());
    RefreshFloorCells();
    if (flowNodes_.capacity() == 0) flowNodes_.reserve(1 + 8 * kMaxExpansions);
    const engine::BoundsInt& b = tilemap->cellBounds();
    if (floorDense_) {
        if (++flowRebuild_ == 0) {
            std::fill(flowSeen_.begin(), flowSeen_.end(), 0u);
            flowRebuild_ = 1;
        }
        DenseFloor floor{.cells = floorCells_.data(),
                         .moves = floorMoves_.data(),
                         .xMin = b.position.x,
                         .yMin = b.position.y,
                         .width = static_cast<uint32_t>(b.size.x),
                         .height = static_cast<uint32_t>(b.size.y),
                         .fold = static_cast<uint32_t>(std::min(b.size.x, b.size.y)),
                         .seen = flowSeen_.data(),
                         .stamp = flowRebuild_};
        Flood(floor, key, p, kMaxExpansions, flowNodes_);
    } else {
        flowSeenKeys_.clear();
        SparseFloor floor{.map = tilemap, .seen = &flowSeenKeys_};
        Flood(floor, key, p, kMaxExpansions, flowNodes_);
    }

    for (size_t i = 1; i < flowNodes_.size(); ++i) {
        const FlowNode& from = flowNodes_[static_cast<size_t>(flowNodes_[i].from)];
        if (from.key == 0) continue;
        pathfindingDic.Set(flowNodes_[i].key, engine::Vec3i{from.x, from.y, 0});
    }
}

bool MapDemo::GetPathfinding(const engine::Vec3i& current, engine::Vec3i& next) const {
    const engine::Vec3i* found = pathfindingDic.Find(GetTileID(current));
    if (!found) {
        next = {0, 0, 0};
        return false;
    }
    next = *found;
    return true;
}

int MapDemo::GetTileID(const engine::Vec3i& cell) const {
    return CellKeys(tilemap->cellBounds())(cell.x, cell.y);
}
