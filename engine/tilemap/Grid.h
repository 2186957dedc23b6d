#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {

// A rectangular cell layout in the plane of its object's transform; tile maps on this object
// or its children use it. Cell (0, 0) spans [0, cellSize) on both local axes.
class Grid : public Component {
public:
    Vec2 cellSize{0.16f, 0.16f};

    // The cell holding a world point; each axis is floored, so -0.01 lies in cell -1.
    Vec3i WorldToCell(const Vec3& world) const;
    // The world position of a cell's lower-left corner.
    Vec3 CellToWorld(const Vec3i& cell) const;
    // The world position of a cell's centre.
    Vec3 GetCellCenterWorld(const Vec3i& cell) const;

    // The same conversions through another transform (a tile map placed under the grid).
    static Vec3i WorldToCell(const Transform& frame, const Vec2& cellSize, const Vec3& world);
    static Vec3 CellToWorld(const Transform& frame, const Vec2& cellSize, const Vec3& localCell);

    static void Reflect(Fields<Grid>& f);
};

}  // namespace engine
