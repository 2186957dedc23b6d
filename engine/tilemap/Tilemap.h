#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/TileAsset.h"

namespace engine {

// An integer box of cells: `position` is the lowest cell, `size` the extent on each axis.
struct BoundsInt {
    Vec3i position{0, 0, 0};
    Vec3i size{0, 0, 0};

    Vec3i min() const { return position; }
    // One past the highest cell on each axis.
    Vec3i max() const { return position + size; }
    bool Contains(const Vec3i& cell) const {
        return cell.x >= position.x && cell.y >= position.y && cell.x < position.x + size.x &&
               cell.y < position.y + size.y;
    }
    friend bool operator==(const BoundsInt&, const BoundsInt&) = default;
};

// What changed in a tile map: one cell set or removed, or every tile cleared.
struct TileChange {
    enum class Kind { Set, Cleared };
    Kind kind = Kind::Set;
    Vec3i cell{0, 0, 0};
};

// Tiles on the cells of the Grid found on this object or its parents (cell size 0.16 without
// one). Cells are (x, y, 0); the z of a cell is ignored, a map is one layer. Storage is hashed,
// so a map costs memory in proportion to the cells that hold a tile.
class Tilemap : public Component {
public:
    using Listener = std::function<void(const Tilemap&, const TileChange&)>;

    // Puts a tile on a cell; a null tile removes the cell's tile.
    void SetTile(const Vec3i& cell, std::shared_ptr<const TileAsset> tile);
    bool HasTile(const Vec3i& cell) const { return tiles_.count(Key(cell)) != 0; }
    // The tile on a cell; nullptr when there is none.
    const TileAsset* GetTile(const Vec3i& cell) const;
    // Removes every tile and empties the cell bounds.
    void ClearAllTiles();
    size_t tileCount() const { return tiles_.size(); }

    // A box covering every cell given a tile since the last clear (removing a tile does not
    // shrink it); position and size are zero for a map that was never painted.
    const BoundsInt& cellBounds() const { return bounds_; }

    // Calls f(cell, tile) for every tile, in no particular order; f must not change the map.
    template <class F>
    void ForEachTile(F&& f) const {
        for (const auto& [key, tile] : tiles_) f(CellOf(key), *tile);
    }

    // Conversions through this map's transform and its grid's cell size.
    Vec3i WorldToCell(const Vec3& world) const;
    Vec3 CellToWorld(const Vec3i& cell) const;
    Vec3 GetCellCenterWorld(const Vec3i& cell) const;
    // The grid on this object or a parent; nullptr when there is none.
    Grid* layoutGrid() const { return GetComponentInParent<Grid>(); }
    Vec2 cellSize() const;

    // Increases with every change; renderers and colliders compare it to rebuild lazily.
    uint64_t version() const { return version_; }
    // Calls the listener after every change; keep the id to remove it. A listener may add or
    // remove listeners; removed ones are not called again.
    uint64_t AddChangeListener(Listener listener);
    void RemoveChangeListener(uint64_t id);

private:
    struct KeyHash {
        size_t operator()(uint64_t k) const {
            k ^= k >> 33;
            k *= 0xff51afd7ed558ccdULL;
            k ^= k >> 33;
            return static_cast<size_t>(k);
        }
    };
    static uint64_t Key(const Vec3i& cell) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cell.x)) << 32) |
               static_cast<uint32_t>(cell.y);
    }
    static Vec3i CellOf(uint64_t key) {
        return {static_cast<int32_t>(static_cast<uint32_t>(key >> 32)),
                static_cast<int32_t>(static_cast<uint32_t>(key)), 0};
    }
    void GrowBounds(const Vec3i& cell);
    void Notify(const TileChange& change);

    struct ListenerEntry {
        uint64_t id = 0;
        Listener fn;
        bool removed = false;
    };
    void DropRemovedListeners();

    std::unordered_map<uint64_t, std::shared_ptr<const TileAsset>, KeyHash> tiles_;
    BoundsInt bounds_;
    bool painted_ = false;
    uint64_t version_ = 0;
    // Boxed so that a listener added during a notification cannot move the one running.
    std::vector<std::unique_ptr<ListenerEntry>> listeners_;
    uint64_t nextListener_ = 1;
    int notifying_ = 0;
};

}  // namespace engine
