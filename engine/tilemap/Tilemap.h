#pragma once
#include <array>
#include <bit>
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
// one). Cells are (x, y, 0); the z of a cell is ignored, a map is one layer. Cells live in dense
// chunks of 16 x 16 found by chunk coordinate, and each cell holds a small index into the map's
// palette of distinct tiles, so a floor of ten thousand cells is a few dozen chunks and one
// reference to each tile. A tile stays referenced while some cell shows it.
class Tilemap : public Component {
public:
    using Listener = std::function<void(const Tilemap&, const TileChange&)>;
    static constexpr int kChunkBits = 4;
    static constexpr int kChunkSize = 1 << kChunkBits;

    // Puts a tile on a cell; a null tile removes the cell's tile.
    void SetTile(const Vec3i& cell, const std::shared_ptr<const TileAsset>& tile);
    bool HasTile(const Vec3i& cell) const {
        const Chunk* c = FindChunk(cell.x >> kChunkBits, cell.y >> kChunkBits);
        return c && ((c->rows[cell.y & (kChunkSize - 1)] >> (cell.x & (kChunkSize - 1))) & 1u);
    }
    // The tile on a cell; nullptr when there is none.
    const TileAsset* GetTile(const Vec3i& cell) const;
    // Removes every tile and empties the cell bounds.
    void ClearAllTiles();
    size_t tileCount() const { return tileCount_; }

    // A box covering every cell given a tile since the last clear (removing a tile does not
    // shrink it); position and size are zero for a map that was never painted.
    const BoundsInt& cellBounds() const { return bounds_; }

    // Calls f(cell, tile) for every tile, in no particular order; f must not change the map.
    template <class F>
    void ForEachTile(F&& f) const {
        for (size_t i = 0; i < usedChunks_; ++i) {
            const Chunk& c = chunks_[i];
            if (c.count == 0) continue;
            for (int r = 0; r < kChunkSize; ++r) {
                for (uint32_t bits = c.rows[r]; bits != 0; bits &= bits - 1) {
                    const int b = std::countr_zero(bits);
                    f(Vec3i{c.cx * kChunkSize + b, c.cy * kChunkSize + r, 0},
                      *palette_[c.tile[r * kChunkSize + b]].tile);
                }
            }
        }
    }

    // Calls f(y, x0, x1) for every maximal run of occupied cells x0 ... x1 of a row, rows from
    // the bottom and runs from the left; f must not change the map.
    template <class F>
    void ForEachRowRun(F&& f) const {
        size_t g = 0;
        while (g < sortedChunks_.size()) {
            const int cy = chunks_[sortedChunks_[g]].cy;
            size_t end = g;
            while (end < sortedChunks_.size() && chunks_[sortedChunks_[end]].cy == cy) ++end;
            for (int r = 0; r < kChunkSize; ++r) {
                const int y = cy * kChunkSize + r;
                bool open = false;
                int x0 = 0, x1 = 0;
                for (size_t k = g; k < end; ++k) {
                    const Chunk& c = chunks_[sortedChunks_[k]];
                    const int base = c.cx * kChunkSize;
                    uint32_t bits = c.rows[r];
                    while (bits != 0) {
                        const int b0 = std::countr_zero(bits);
                        const int len = std::countr_zero(~(bits >> b0));
                        bits &= ~(((1u << len) - 1u) << b0);
                        const int lo = base + b0;
                        if (open && lo == x1 + 1) {
                            x1 = lo + len - 1;
                            continue;
                        }
                        if (open) f(y, x0, x1);
                        open = true;
                        x0 = lo;
                        x1 = lo + len - 1;
                    }
                }
                if (open) f(y, x0, x1);
            }
            g = end;
        }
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
    struct Chunk {
        int32_t cx = 0;
        int32_t cy = 0;
        uint32_t count = 0;
        // Bit x of rows[y] is set when local cell (x, y) holds a tile.
        std::array<uint16_t, kChunkSize> rows{};
        // The palette slot of each occupied cell, row by row; stale where the bit is clear.
        std::array<uint32_t, kChunkSize * kChunkSize> tile;
    };
    struct PaletteEntry {
        std::shared_ptr<const TileAsset> tile;
        uint32_t uses = 0;
    };
    // Open addressing from chunk coordinate to 1 + the chunk's index (0: free).
    struct ChunkSlot {
        int32_t cx = 0;
        int32_t cy = 0;
        uint32_t chunk = 0;
    };
    // Fibonacci hashing of both coordinates: the product's top bits pick the slot.
    uint32_t SlotOf(int32_t cx, int32_t cy) const {
        const uint64_t k =
            (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
        return static_cast<uint32_t>((k * 0x9E3779B97F4A7C15ull) >> slotShift_);
    }
    const Chunk* FindChunk(int32_t cx, int32_t cy) const {
        if (usedChunks_ == 0) return nullptr;
        for (uint32_t s = SlotOf(cx, cy);; s = (s + 1) & slotMask_) {
            const ChunkSlot& slot = slots_[s];
            if (slot.chunk == 0) return nullptr;
            if (slot.cx == cx && slot.cy == cy) return &chunks_[slot.chunk - 1];
        }
    }
    Chunk& ChunkFor(int32_t cx, int32_t cy);
    void InsertSlot(uint32_t chunkIndex);
    uint32_t AcquirePalette(const std::shared_ptr<const TileAsset>& tile);
    void ReleasePalette(uint32_t slot);
    void GrowBounds(const Vec3i& cell);
    void Notify(const TileChange& change);

    struct ListenerEntry {
        uint64_t id = 0;
        Listener fn;
        bool removed = false;
    };
    void DropRemovedListeners();

    // Chunks [0, usedChunks_) are in use; the rest are kept for reuse after a clear.
    std::vector<Chunk> chunks_;
    size_t usedChunks_ = 0;
    // The chunks in use by (cy, cx), for row-ordered walks.
    std::vector<uint32_t> sortedChunks_;
    std::vector<ChunkSlot> slots_;
    uint32_t slotMask_ = 0;
    int slotShift_ = 63;
    std::vector<PaletteEntry> palette_;
    std::vector<uint32_t> freePalette_;
    // Palette slots by tile once the palette is too large to scan.
    std::unordered_map<const TileAsset*, uint32_t> paletteIndex_;
    uint32_t lastPalette_ = 0;
    size_t tileCount_ = 0;
    BoundsInt bounds_;
    bool painted_ = false;
    uint64_t version_ = 0;
    // Boxed so that a listener added during a notification cannot move the one running.
    std::vector<std::unique_ptr<ListenerEntry>> listeners_;
    uint64_t nextListener_ = 1;
    int notifying_ = 0;
    // A listener was removed while listeners ran; it is dropped once they are done.
    bool removedDuringNotify_ = false;
};

}  // namespace engine
