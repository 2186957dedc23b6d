#include "engine/physics/TilemapCollider2D.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

std::vector<CellRect> TilemapCollider2D::MergeCells(const Tilemap& map) {
    std::vector<Vec2i> cells;
    cells.reserve(map.tileCount());
    map.ForEachTile([&](const Vec3i& c, const TileAsset&) { cells.push_back({c.x, c.y}); });
    std::sort(cells.begin(), cells.end(),
              [](Vec2i a, Vec2i b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });

    // A run [x0, x1] in row y extends the rectangle that ended with the same run in row y - 1.
    std::vector<CellRect> rects;
    std::unordered_map<uint64_t, size_t> openByRun;
    auto runKey = [](int x0, int x1) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x0)) << 32) | static_cast<uint32_t>(x1);
    };
    size_t i = 0;
    while (i < cells.size()) {
        const int y = cells[i].y;
        const int x0 = cells[i].x;
        int x1 = x0;
        ++i;
        while (i < cells.size() && cells[i].y == y && cells[i].x == x1 + 1) x1 = cells[i++].x;
        auto [it, inserted] = openByRun.try_emplace(runKey(x0, x1), rects.size());
        if (!inserted) {
            CellRect& r = rects[it->second];
            if (r.min.y + r.size.y == y) {
                ++r.size.y;
                continue;
            }
            it->second = rects.size();
        }
        rects.push_back({{x0, y}, {x1 - x0 + 1, 1}});
    }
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
    if (Tilemap* map = map_.get()) map->RemoveChangeListener(listener_);
    map_.reset();
    listener_ = 0;
}

ENGINE_REGISTER_COMPONENT(TilemapCollider2D, "TilemapCollider2D");

void TilemapCollider2D::Reflect(Fields<TilemapCollider2D>& f) {
    f.Base<Collider>();
}

}  // namespace engine
