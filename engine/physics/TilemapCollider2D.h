#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace engine {

class Tilemap;

// A block of cells [min, min + size) of a tile map.
struct CellRect {
    Vec2i min{0, 0};
    Vec2i size{0, 0};
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// Solid (or trigger) shapes over every cell of the Tilemap on the same object. Occupied cells
// are merged into few rectangles (runs along rows, stacked where rows repeat), rebuilt at the
// next step after the tile map changes.
class TilemapCollider2D : public Collider {
public:
    // Rectangles covering exactly the occupied cells, in rows from the bottom.
    static std::vector<CellRect> MergeCells(const Tilemap& map);

    // Rectangles of the last build.
    size_t rectCount() const { return rectCount_; }
    void BuildShapes(ShapeBuilder& out) const override;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<TilemapCollider2D>& f);

private:
    Weak<Tilemap> map_;
    uint64_t listener_ = 0;
    mutable size_t rectCount_ = 0;
};

}  // namespace engine
