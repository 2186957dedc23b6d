#include "engine/tilemap/Tilemap.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
constexpr Vec2 kDefaultCellSize{0.16f, 0.16f};
}

void Tilemap::SetTile(const Vec3i& cell, std::shared_ptr<const TileAsset> tile) {
    const uint64_t key = Key(cell);
    if (!tile) {
        if (tiles_.erase(key) == 0) return;
        Notify({TileChange::Kind::Set, {cell.x, cell.y, 0}});
        return;
    }
    auto [it, inserted] = tiles_.try_emplace(key, tile);
    if (!inserted) {
        if (it->second == tile) return;
        it->second = std::move(tile);
    }
    GrowBounds(cell);
    Notify({TileChange::Kind::Set, {cell.x, cell.y, 0}});
}

const TileAsset* Tilemap::GetTile(const Vec3i& cell) const {
    auto it = tiles_.find(Key(cell));
    return it == tiles_.end() ? nullptr : it->second.get();
}

void Tilemap::ClearAllTiles() {
    const bool hadAny = !tiles_.empty() || painted_;
    tiles_.clear();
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
    const Vec3i lo = bounds_.min();
    const Vec3i hi = bounds_.max();
    const Vec3i newLo{std::min(lo.x, cell.x), std::min(lo.y, cell.y), 0};
    const Vec3i newHi{std::max(hi.x, cell.x + 1), std::max(hi.y, cell.y + 1), 1};
    bounds_ = {newLo, newHi - newLo};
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
    for (auto& l : listeners_)
        if (l->id == id) l->removed = true;
    if (notifying_ == 0) DropRemovedListeners();
}

void Tilemap::DropRemovedListeners() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const auto& l) { return l->removed; }),
                     listeners_.end());
}

void Tilemap::Notify(const TileChange& change) {
    ++version_;
    ++notifying_;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        ListenerEntry& l = *listeners_[i];
        if (!l.removed) l.fn(*this, change);
    }
    --notifying_;
    if (notifying_ == 0) DropRemovedListeners();
}

ENGINE_REGISTER_COMPONENT(Tilemap, "Tilemap");

}  // namespace engine
