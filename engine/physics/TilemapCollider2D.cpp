/*
 * Covers the occupied cells of a tile map with boxes. OnEnable finds the Tilemap on the same
 * object and listens to it, so that each change marks the shape dirty; BuildShapes then merges the
 * cells into rectangles and adds one box for each.
 */
#include "engine/physics/TilemapCollider2D.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

std::vector<CellRect> TilemapCollider2D::MergeCells(const Tilemap& map) {
    // A run [x0, x1] of row y extends the rectangle that the same run of row y - 1 belongs to.
    // Runs come row by row from the bottom and left to right, so the runs of the row below are
    // matched by one sweep.
    struct OpenRun {
        int x0, x1;
        size_t rect;
    };
    std::vector<CellRect> rects;
    std::vector<OpenRun> below, current;
    int row = 0;
    size_t scan = 0;
    map.ForEachRowRun([&](int y, int x0, int x1) {
        if (current.empty() || y != row) {
            // Only the row directly above the last one can extend its rectangles; after an empty
            // row the list is cleared and the next runs open new ones.
            if (!current.empty() && y == row + 1) {
                below.swap(current);
            } else {
                below.clear();
            }
            current.clear();
            row = y;
            scan = 0;
        }
        while (scan < below.size() && below[scan].x0 < x0) ++scan;
        // Both ends must match: runs [2, 5] in rows 0 and 1 make one rectangle of 4 by 2 cells,
        // while [2, 4] in row 1 would open a second one of 3 by 1.
        if (scan < below.size() && below[scan].x0 == x0 && below[scan].x1 == x1) {
            const size_t r = below[scan].rect;
            ++rects[r].size.y;
            current.push_back({x0, x1, r});
            return;
        }
        current.push_back({x0, x1, rects.size()});
        rects.push_back({{x0, y}, {x1 - x0 + 1, 1}});
    });
    return rects;
}

void TilemapCollider2D::BuildShapes(ShapeBuilder& out) const {
    rectCount_ = 0;
    const Tilemap* map = map_.get();
    if (!map) map = GetComponent<Tilemap>();
    if (!map) return;
    const Vec2 cell = map->cellSize();
    for (const CellRect& r : MergeCells(*map)) {
        const Vec2 lo{r.min.x * cell.x, r.min.y * cell.y};
        const Vec2 size{r.size.x * cell.x, r.size.y * cell.y};
        // The box is placed by its centre: with unit cells, min (2, 0) and size (4, 2) give (4, 1)
        // before the offset.
        out.AddBox(lo + size * 0.5f + offset, size);
        ++rectCount_;
    }
}

void TilemapCollider2D::OnEnable() {
    if (Tilemap* map = GetComponent<Tilemap>()) {
        map_ = map;
        listener_ =
            map->AddChangeListener([this](const Tilemap&, const TileChange&) { MarkShapeDirty(); });
    } else {
        Log::Warning("TilemapCollider2D on \"{}\": the object has no Tilemap; it has no shape",
                     sceneObject().name());
    }
    Collider::OnEnable();
}

void TilemapCollider2D::OnDisable() {
    Collider::OnDisable();
    // The listener captures this, so it must not outlast the collider's time enabled.
    if (Tilemap* map = map_.get()) map->RemoveChangeListener(listener_);
    map_.reset();
    listener_ = 0;
}

ENGINE_REGISTER_COMPONENT(TilemapCollider2D, "TilemapCollider2D");

void TilemapCollider2D::Reflect(Fields<TilemapCollider2D>& f) {
    f.Base<Collider>();
}

}  // namespace engine
