/*
 * Converts between world points and cells: the member versions pass the grid's own transform and
 * cell size to the static ones, which work in that transform's local plane and drop depth.
 */
#include "engine/tilemap/Grid.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Points computed from a cell's own corner may land a rounding error below it.
constexpr float kCellEpsilon = 1e-4f;

int FloorCell(float local, float size) {
    if (size == 0) return 0;
    return static_cast<int>(std::floor(local / size + kCellEpsilon));
}
}  // namespace

Vec3i Grid::WorldToCell(const Transform& frame, const Vec2& cellSize, const Vec3& world) {
    const Vec3 local = frame.InverseTransformPoint(world);
    return {FloorCell(local.x, cellSize.x), FloorCell(local.y, cellSize.y), 0};
}

Vec3 Grid::CellToWorld(const Transform& frame, const Vec2& cellSize, const Vec3& localCell) {
    return frame.TransformPoint({localCell.x * cellSize.x, localCell.y * cellSize.y, 0});
}

Vec3i Grid::WorldToCell(const Vec3& world) const {
    return WorldToCell(transform(), cellSize, world);
}

Vec3 Grid::CellToWorld(const Vec3i& cell) const {
    return CellToWorld(transform(), cellSize, Vec3(cell.x, cell.y, 0));
}

Vec3 Grid::GetCellCenterWorld(const Vec3i& cell) const {
    return CellToWorld(transform(), cellSize, Vec3(cell.x + 0.5f, cell.y + 0.5f, 0));
}

ENGINE_REGISTER_COMPONENT(Grid, "Grid");

void Grid::Reflect(Fields<Grid>& f) {
    f.Field("cellSize", &Grid::cellSize);
}

}  // namespace engine
