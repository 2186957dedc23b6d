/*
 * Grows a floor outward from the start area, then links its neighbouring areas and marks one area
 * as leading to the next storey. Grow files accepted areas in the dictionary; LinkNodes takes
 * neighbours from it and ChooseDoor draws from it, so both need Grow's result.
 */
#include "map/MapDemo.h"

#include <algorithm>
#include <queue>
#include <vector>

#include "map/NodeBase.h"

// Growing the areas of a floor, linking neighbours and choosing the door area.

namespace {

int Opposite(int side) {
    return (side + 2) % 4;
}

}  // namespace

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
            // Each roll lowers the chance, even for an area that is then rejected, so areas later
            // in the queue tend to open fewer sides. The start rolls at 0.95, 0.94, 0.93 and 0.92.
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
        // A rejected area keeps isCanArea, so it is not queued a second time.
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

// CheckNextNode reads the Next links that GetNextNode sets, so it must come second for a node.
void MapDemo::LinkNodes(FloorDictionary& floor) {
    for (auto& [key, weak] : nodes)
        if (NodeBase* node = weak.get()) node->GetNextNode(floor);
    for (auto& [key, weak] : nodes)
        if (NodeBase* node = weak.get()) node->CheckNextNode(floor);
}

void MapDemo::ChooseDoor(FloorDictionary& floor) {
    // Draws repeat until one hits a filed area other than the start, so the floor must hold such
    // an area.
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
