/*
 * Turns the filed areas into floor tiles, connectors and a door. Paint picks a style per area; the
 * style places the area's node, adds connectors where a neighbour is linked and paints cells
 * around the centre. Connectors depend on the nodes' Next links, so linking has to be finished
 * before painting starts. The style in use travels through painted_, and the cave scratch buffers
 * are reused from one cave to the next.
 */
#include "map/MapDemo.h"

#include <algorithm>
#include <array>
#include <cstddef>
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
// Chance per pass that an unblocked cell joins. Over ten passes a cell that is never blocked joins
// with probability 1 - 0.8^10, about 0.89.
constexpr float kCaveGrowChance = 0.2f;
constexpr float kPlainRoomChance = 0.8f;

// The direction across a side's corridor.
engine::Vec2i Across(int side) {
    // The absolute values make the result independent of the side's sign: offsets (0, 1) and (0,
    // -1) both give (1, 0).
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
            // The start is a plain room without a SkippingFloat draw; the door room takes none
            // either.
            randomStyle_1(area);
        } else if (SkippingFloat() < kPlainRoomChance) {
            randomStyle_1(area);
        } else {
            randomStyle_2(area);
        }
        // Read after the style has run, because a cave that fails to join changes painted_ to
        // CaveAsRoom.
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

// Side 2 subtracts its y offset and side 3 its x offset, so positive values there move the
// connector down and left.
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

// Expects a pool template for the side, "way_0" to "way_3", that carries a NodeWay. AddNode then
// parents the connector to the node and copies the link of that side into it.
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
    // The room below reaches 3 cells from the centre, so the stubs start at 4 and leave no gap.
    PaintOpenSides(area, c, 4);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) PaintCell(c.x + i, c.y + j);
}

// A connector needs a linked neighbour, but the stub is painted for any open side, so an open side
// without a link ends as a dead end.
void MapDemo::PaintOpenSides(const AreaData& area, engine::Vec2i c, int firstAlong) {
    for (int side = 0; side < 4; ++side) {
        if (area.direction[side] <= 0) continue;
        if (area.nodeBase->Next[side]) {
            const engine::Vec2i w = ConnectorCell(side, c);
            CreateTestObject(w.x, w.y, side, area.nodeBase);
        }
        // A three-cell-wide corridor stub from firstAlong out to the area's edge.
        const engine::Vec2i o = kSideOffsets[side], a = Across(side);
        // With offset (1, 0) and firstAlong 4 this paints x from c.x + 4 to c.x + 7 and y from c.y
        // - 1 to c.y + 1, 12 cells.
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

// Grows a random cave between the open sides and paints it once a search finds their door cells
// connected. After kCaveAttempts failures it paints a plain room instead. Connectors are made
// once, before the attempts, since they do not depend on the cave's shape.
void MapDemo::randomStyle_2(AreaData area) {
    painted_ = PaintedStyle::Cave;
    PlaceNode(area);
    const engine::Vec2i c = CenterCell(area.x, area.y);
    for (int side = 0; side < 4; ++side) {
        if (area.direction[side] <= 0 || !area.nodeBase->Next[side]) continue;
        const engine::Vec2i w = ConnectorCell(side, c);
        CreateTestObject(w.x, w.y, side, area.nodeBase);
    }

    // The bounds, and so the keys, stay fixed until the cave is painted. Every cell the cave
    // tests lies within 8 of its centre; a narrow map folds keys of that window together, and
    // the slots fold the same way.
    const CellKeys key(tilemap->cellBounds());
    const int half = tileNum / 2;
    const int ox = c.x - kCaveWindow / 2, oy = c.y - kCaveWindow / 2;
    const int fold =
        key.width < static_cast<uint32_t>(kCaveWindow) ? static_cast<int>(key.width) : kCaveWindow;
    // With a fold of 10, cells (x, y) and (x + 1, y - 10) get the same slot and count as one cell,
    // just as their keys do.
    auto slot = [&](int x, int y) { return static_cast<size_t>(fold * (x - ox) + (y - oy)); };
    auto holds = [&](int x, int y) { return caveHeld_[slot(x, y)] != 0; };
    // A cell joins unless one with its key is in already; the first one stays.
    auto add = [&](int x, int y) {
        const size_t s = slot(x, y);
        if (caveHeld_[s]) return;
        caveHeld_[s] = 1;
        caveCellOf_[s] = {x, y};
        caveOrder_.push_back(static_cast<int>(s));
    };

    // A slot enters caveOrder_ once per attempt and caveWork_ once per search, so this capacity is
    // enough for both lists.
    if (caveOrder_.capacity() == 0) {
        caveOrder_.reserve(caveHeld_.size());
        caveWork_.reserve(caveHeld_.size());
    }
    for (int attempt = 0; attempt < kCaveAttempts; ++attempt) {
        // Clearing just the listed slots also removes what an earlier call left behind, since a
        // successful cave returns without clearing. The list must still be intact here.
        for (int s : caveOrder_) caveHeld_[static_cast<size_t>(s)] = 0;
        caveOrder_.clear();
        for (int side = 0; side < 4; ++side) {
            if (area.direction[side] <= 0) continue;
            const engine::Vec2i o = kSideOffsets[side], a = Across(side);
            const engine::Vec2i mid{c.x + 7 * o.x, c.y + 7 * o.y};
            // Growth stops 6 cells out, so these three-cell mouths at distance 7 are added here
            // and not by the passes.
            for (int across : {0, 1, -1}) add(mid.x + across * a.x, mid.y + across * a.y);
        }

        for (int pass = 0; pass < kCavePasses; ++pass) {
            for (int u = c.x - 6; u <= c.x + 6; ++u) {
                for (int v = c.y - 6; v <= c.y + 6; ++v) {
                    if (holds(u, v)) continue;
                    // No cell may complete a 2 x 2 block of cave.
                    if (holds(u, v + 1) && holds(u + 1, v + 1) && holds(u + 1, v)) continue;
                    // The four tests cover the four blocks containing (u, v): upper right, lower
                    // right, lower left and upper left.
                    if (holds(u + 1, v) && holds(u + 1, v - 1) && holds(u, v - 1)) continue;
                    if (holds(u, v - 1) && holds(u - 1, v - 1) && holds(u - 1, v)) continue;
                    if (holds(u - 1, v) && holds(u - 1, v + 1) && holds(u, v + 1)) continue;
                    // The draw comes last, so held and blocked cells use up no random number.
                    // Cells added earlier in a pass already count for later ones.
                    if (random.NextFloat() < kCaveGrowChance) add(u, v);
                }
            }
        }

        std::array<engine::Vec2i, 4> doors;
        size_t doorCount = 0;
        for (int side = 0; side < 4; ++side)
            if (area.direction[side] > 0)
                doors[doorCount++] = {c.x + 7 * kSideOffsets[side].x,
                                      c.y + 7 * kSideOffsets[side].y};
        // Moves the later doors down one place; with three doors, removing index 0 leaves the old
        // 1 and 2 at 0 and 1.
        auto removeDoor = [&](size_t at) {
            std::copy(doors.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                      doors.begin() + static_cast<std::ptrdiff_t>(doorCount),
                      doors.begin() + static_cast<std::ptrdiff_t>(at));
            --doorCount;
        };

        // With fewer than two doors there is nothing to connect, so the first attempt is accepted.
        bool joined = doorCount < 2;
        if (!joined) {
            caveVisited_.fill(0);
            caveWork_.clear();
            const engine::Vec2i first = doors[0];
            removeDoor(0);
            caveVisited_[slot(first.x, first.y)] = 1;
            caveWork_.push_back(static_cast<int>(slot(first.x, first.y)));
            // Depth-first search through held slots from the first door, striking off the other
            // doors as it reaches them. It ends early once none is left; running out of work first
            // means the attempt failed.
            while (!caveWork_.empty() && !joined) {
                const size_t k = static_cast<size_t>(caveWork_.back());
                caveWork_.pop_back();
                if (doorCount == 0) {
                    joined = true;
                    break;
                }
                // The work list holds keys: the cell taken is the one the cave filed first.
                const engine::Vec2i cell = caveHeld_[k] ? caveCellOf_[k] : first;
                for (size_t d = 0; d < doorCount; ++d) {
                    if (doors[d] != cell) continue;
                    removeDoor(d);
                    break;
                }
                if (doorCount == 0) {
                    joined = true;
                    break;
                }
                for (int side = 0; side < 4; ++side) {
                    const engine::Vec2i n = cell + kSideOffsets[side];
                    const size_t ns = slot(n.x, n.y);
                    if (!caveHeld_[ns] || caveVisited_[ns]) continue;
                    if (std::abs(n.x - c.x) > half || std::abs(n.y - c.y) > half) continue;
                    // Marked when pushed, not when taken, so a slot reachable from several cells
                    // is queued once.
                    caveVisited_[ns] = 1;
                    caveWork_.push_back(static_cast<int>(ns));
                }
            }
        }

        if (joined) {
            // Paints the whole cave, including pockets the search did not reach; only the doors
            // had to be connected.
            for (int s : caveOrder_) {
                const engine::Vec2i cell = caveCellOf_[static_cast<size_t>(s)];
                PaintCell(cell.x, cell.y);
            }
            return;
        }
    }

    painted_ = PaintedStyle::CaveAsRoom;
    PaintPlainRoom(area);
    // The stubs are painted directly because PaintOpenSides would create the connectors a second
    // time.
    for (int side = 0; side < 4; ++side) {
        if (area.direction[side] <= 0) continue;
        const engine::Vec2i o = kSideOffsets[side], a = Across(side);
        for (int along = 6; along <= 7; ++along)
            for (int across = -1; across <= 1; ++across)
                PaintCell(c.x + along * o.x + across * a.x, c.y + along * o.y + across * a.y);
    }
}
