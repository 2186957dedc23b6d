/*
 * Stores tiles in chunks with one occupancy bit per cell and a use-counted palette. SetTile splits
 * a cell into chunk and local parts, finds or makes the chunk, takes or releases a palette slot,
 * and notifies last, so listeners see the finished state. Chunks and palette entries refer to each
 * other by index, because their vectors may move when they grow. Clearing resets the tables but
 * keeps the chunk storage.
 */
#include "engine/tilemap/Tilemap.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
constexpr Vec2 kDefaultCellSize{0.16f, 0.16f};
}

void Tilemap::SetTile(const Vec3i& cell, const std::shared_ptr<const TileAsset>& tile) {
    // The shift rounds down and the mask keeps 0 to 15, so negative cells work too: x = -1 is
    // local 15 of chunk -1, and x = -17 is local 15 of chunk -2.
    const int32_t cx = cell.x >> kChunkBits, cy = cell.y >> kChunkBits;
    const int lx = cell.x & (kChunkSize - 1), ly = cell.y & (kChunkSize - 1);
    const uint16_t bit = static_cast<uint16_t>(1u << lx);
    const size_t at = static_cast<size_t>(ly * kChunkSize + lx);
    if (!tile) {
        const Chunk* found = FindChunk(cx, cy);
        if (!found || !(found->rows[ly] & bit)) return;
        Chunk& c = chunks_[static_cast<size_t>(found - chunks_.data())];
        c.rows[ly] = static_cast<uint16_t>(c.rows[ly] & ~bit);
        --c.count;
        --tileCount_;
        ReleasePalette(c.tile[at]);
        Notify({TileChange::Kind::Set, {cell.x, cell.y, 0}});
        return;
    }
    Chunk& c = ChunkFor(cx, cy);
    const bool occupied = (c.rows[ly] & bit) != 0;
    // Tiles are compared by address, so setting the same asset again raises no version and calls
    // no listener, while an equal copy counts as a change.
    if (occupied && palette_[c.tile[at]].tile.get() == tile.get()) return;
    const uint32_t slot = AcquirePalette(tile);
    if (occupied) {
        ReleasePalette(c.tile[at]);
    } else {
        c.rows[ly] = static_cast<uint16_t>(c.rows[ly] | bit);
        ++c.count;
        ++tileCount_;
    }
    c.tile[at] = slot;
    GrowBounds(cell);
    Notify({TileChange::Kind::Set, {cell.x, cell.y, 0}});
}

const TileAsset* Tilemap::GetTile(const Vec3i& cell) const {
    const Chunk* c = FindChunk(cell.x >> kChunkBits, cell.y >> kChunkBits);
    const int lx = cell.x & (kChunkSize - 1), ly = cell.y & (kChunkSize - 1);
    if (!c || !((c->rows[ly] >> lx) & 1u)) return nullptr;
    return palette_[c->tile[static_cast<size_t>(ly * kChunkSize + lx)]].tile.get();
}

Tilemap::Chunk& Tilemap::ChunkFor(int32_t cx, int32_t cy) {
    if (const Chunk* found = FindChunk(cx, cy))
        return chunks_[static_cast<size_t>(found - chunks_.data())];
    // A chunk left from before a clear is reused, hence the resets below; its tile array needs
    // none, being read only where a row bit is set.
    if (usedChunks_ == chunks_.size()) chunks_.emplace_back();
    const uint32_t index = static_cast<uint32_t>(usedChunks_++);
    Chunk& c = chunks_[index];
    c.cx = cx;
    c.cy = cy;
    c.count = 0;
    c.rows.fill(0);
    // Keep the table at most half full.
    if (usedChunks_ * 2 > slots_.size()) {
        slots_.assign(std::max<size_t>(16, slots_.size() * 2), ChunkSlot{});
        slotMask_ = static_cast<uint32_t>(slots_.size() - 1);
        // The shift leaves just the hash bits the table needs: the ninth chunk doubles 16 slots to
        // 32, and 64 - 5 = 59 keeps five bits. That changes where chunks belong, so all are
        // reinserted.
        slotShift_ = 64 - std::countr_zero(slots_.size());
        for (uint32_t i = 0; i < usedChunks_; ++i) InsertSlot(i);
    } else {
        InsertSlot(index);
    }
    auto before = [this](uint32_t a, uint32_t b) {
        return chunks_[a].cy != chunks_[b].cy ? chunks_[a].cy < chunks_[b].cy
                                              : chunks_[a].cx < chunks_[b].cx;
    };
    sortedChunks_.insert(
        std::upper_bound(sortedChunks_.begin(), sortedChunks_.end(), index, before), index);
    return c;
}

// Expects a chunk not yet in the table and a free slot to end the probe, which the half-full limit
// ensures. Index 0 is stored as 1 because 0 marks a free slot.
void Tilemap::InsertSlot(uint32_t chunkIndex) {
    const Chunk& c = chunks_[chunkIndex];
    uint32_t s = SlotOf(c.cx, c.cy);
    while (slots_[s].chunk != 0) s = (s + 1) & slotMask_;
    slots_[s] = {c.cx, c.cy, chunkIndex + 1};
}

namespace {
// Palettes up to this size are scanned; larger ones are indexed by tile.
constexpr size_t kScannedPalette = 8;
}  // namespace

uint32_t Tilemap::AcquirePalette(const std::shared_ptr<const TileAsset>& tile) {
    const TileAsset* p = tile.get();
    uint32_t slot = UINT32_MAX;
    // If the last slot was freed since, its tile is null and cannot match, as SetTile passes no
    // null tile here.
    if (lastPalette_ < palette_.size() && palette_[lastPalette_].tile.get() == p) {
        slot = lastPalette_;
    } else if (paletteIndex_.empty()) {
        for (uint32_t i = 0; i < palette_.size(); ++i)
            if (palette_[i].uses != 0 && palette_[i].tile.get() == p) {
                slot = i;
                break;
            }
    } else if (auto it = paletteIndex_.find(p); it != paletteIndex_.end()) {
        slot = it->second;
    }
    if (slot == UINT32_MAX) {
        if (!freePalette_.empty()) {
            slot = freePalette_.back();
            freePalette_.pop_back();
        } else {
            slot = static_cast<uint32_t>(palette_.size());
            palette_.emplace_back();
        }
        palette_[slot].tile = tile;
        if (!paletteIndex_.empty()) {
            paletteIndex_.emplace(p, slot);
        } else if (palette_.size() > kScannedPalette) {
            // The new slot still has zero uses at this point, so it is let in by number; freed
            // slots are left out.
            for (uint32_t i = 0; i < palette_.size(); ++i)
                if (palette_[i].uses != 0 || i == slot)
                    paletteIndex_.emplace(palette_[i].tile.get(), i);
        }
    }
    ++palette_[slot].uses;
    lastPalette_ = slot;
    return slot;
}

// The last use drops the tile and queues the slot for reuse; the entry stays, so slot numbers held
// by chunks remain valid. The index entry goes first, while the tile pointer that keys it is still
// there.
void Tilemap::ReleasePalette(uint32_t slot) {
    PaletteEntry& e = palette_[slot];
    if (--e.uses != 0) return;
    if (!paletteIndex_.empty()) paletteIndex_.erase(e.tile.get());
    e.tile.reset();
    freePalette_.push_back(slot);
}

void Tilemap::ClearAllTiles() {
    const bool hadAny = tileCount_ != 0 || painted_;
    // The chunks stay allocated for the next painting.
    usedChunks_ = 0;
    sortedChunks_.clear();
    std::fill(slots_.begin(), slots_.end(), ChunkSlot{});
    palette_.clear();
    freePalette_.clear();
    paletteIndex_.clear();
    lastPalette_ = 0;
    tileCount_ = 0;
    bounds_ = {};
    painted_ = false;
    if (hadAny) Notify({TileChange::Kind::Cleared, {0, 0, 0}});
}

void Tilemap::GrowBounds(const Vec3i& cell) {
    if (!painted_) {
        bounds_ = {{cell.x, cell.y, 0}, {1, 1, 1}};
        painted_ = true;
        return;
    }
    if (bounds_.Contains(cell)) return;
    const int x0 = std::min(bounds_.position.x, cell.x), y0 = std::min(bounds_.position.y, cell.y);
    // The far edges are one past the highest cell and must be read before position moves. A box of
    // just (2, 3) grown by (-1, 5) gets position (-1, 3) and size 4 x 3.
    const int x1 = std::max(bounds_.position.x + bounds_.size.x, cell.x + 1);
    const int y1 = std::max(bounds_.position.y + bounds_.size.y, cell.y + 1);
    bounds_.position.x = x0;
    bounds_.position.y = y0;
    bounds_.size.x = x1 - x0;
    bounds_.size.y = y1 - y0;
}

Vec2 Tilemap::cellSize() const {
    const Grid* g = layoutGrid();
    return g ? g->cellSize : kDefaultCellSize;
}

Vec3i Tilemap::WorldToCell(const Vec3& world) const {
    return Grid::WorldToCell(transform(), cellSize(), world);
}

Vec3 Tilemap::CellToWorld(const Vec3i& cell) const {
    return Grid::CellToWorld(transform(), cellSize(), Vec3(cell.x, cell.y, 0));
}

Vec3 Tilemap::GetCellCenterWorld(const Vec3i& cell) const {
    return Grid::CellToWorld(transform(), cellSize(), Vec3(cell.x + 0.5f, cell.y + 0.5f, 0));
}

uint64_t Tilemap::AddChangeListener(Listener listener) {
    const uint64_t id = nextListener_++;
    listeners_.push_back(
        std::make_unique<ListenerEntry>(ListenerEntry{id, std::move(listener), false}));
    return id;
}

void Tilemap::RemoveChangeListener(uint64_t id) {
    // Entries are only marked here, so a listener that removes itself does not destroy the
    // function it is running in.
    for (auto& l : listeners_)
        if (l->id == id) l->removed = true;
    if (notifying_ == 0)
        DropRemovedListeners();
    else
        removedDuringNotify_ = true;
}

void Tilemap::DropRemovedListeners() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const auto& l) { return l->removed; }),
                     listeners_.end());
}

void Tilemap::Notify(const TileChange& change) {
    ++version_;
    ++notifying_;
    // The size is read anew each round, so a listener added by another also hears this change. If
    // a listener changes the map, the calls nest, and only the outermost drops removed entries.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        ListenerEntry& l = *listeners_[i];
        if (!l.removed) l.fn(*this, change);
    }
    --notifying_;
    if (notifying_ == 0 && removedDuringNotify_) {
        removedDuringNotify_ = false;
        DropRemovedListeners();
    }
}

ENGINE_REGISTER_COMPONENT(Tilemap, "Tilemap");

}  // namespace engine
