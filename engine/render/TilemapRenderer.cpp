/*
 * Keeps a drawable copy of a tilemap in square chunks and refreshes it lazily. Map changes arrive
 * through a listener that just marks chunks dirty; Prepare later rebuilds those chunks, or all of
 * them when it cannot tell what changed, and restores the chunk order. Chunks are referred to by
 * their index in `chunks_`, so sorting them means renewing the index map and dropping the
 * remembered last chunk.
 */
#include "engine/render/TilemapRenderer.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TilemapRenderer, "TilemapRenderer");

namespace {

// Rounds down for negative values, where plain division rounds towards zero: with d = 16, -1 and
// -16 give -1, and -17 gives -2. Cells on either side of 0 therefore fall in different chunks.
int FloorDiv(int v, int d) {
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}

// Cell (-1, 17) belongs to the chunk at (-16, 16).
Vec2i ChunkOrigin(const Vec3i& cell) {
    constexpr int n = TilemapRenderer::kChunkSize;
    return {FloorDiv(cell.x, n) * n, FloorDiv(cell.y, n) * n};
}

// Each half goes through uint32_t first, so a negative y does not spread its sign bits over x.
// Origins are multiples of 16, so the all-ones key, which would be (-1, -1), is free to mean "no
// chunk".
uint64_t ChunkKey(const Vec2i& origin) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(origin.x)) << 32) |
           static_cast<uint32_t>(origin.y);
}

bool RowMajor(const Vec2i& a, const Vec2i& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

}  // namespace

// The listener captures `this`, so it must be gone before the renderer is.
TilemapRenderer::~TilemapRenderer() {
    if (Tilemap* map = map_.get()) map->RemoveChangeListener(listener_);
}

void TilemapRenderer::OnEnable() {
    sortKey();
    sceneObject().scene().GetSystem<RenderSystem>().Add(*this);
}
void TilemapRenderer::OnDisable() {
    if (auto* s = sceneObject().scene().FindSystem<RenderSystem>()) s->Remove(*this);
}
Tilemap* TilemapRenderer::tilemap() const { return GetComponent<Tilemap>(); }

void TilemapRenderer::Listen(Tilemap* map) {
    if (Tilemap* old = map_.get()) old->RemoveChangeListener(listener_);
    map_ = map;
    listener_ =
        map ? map->AddChangeListener([this](const Tilemap&, const TileChange& c) { OnChange(c); })
            : 0;
    // Changes made before listening are unknown, so the next Prepare has to build everything.
    built_ = false;
}

// Finds or creates a chunk and leaves its index in `lastChunk_`, which OnChange relies on. The
// reference holds until another chunk is added or the chunks are sorted. New chunks go at the end
// and ask for a reorder.
TilemapRenderer::Chunk& TilemapRenderer::ChunkAt(const Vec2i& origin) {
    const uint64_t key = ChunkKey(origin);
    if (key == lastKey_) return chunks_[lastChunk_];
    auto [it, added] = chunkIndex_.try_emplace(key, static_cast<uint32_t>(chunks_.size()));
    if (added) {
        chunks_.push_back({});
        chunks_.back().origin = origin;
        reorder_ = true;
    }
    lastKey_ = key;
    lastChunk_ = it->second;
    return chunks_[it->second];
}

void TilemapRenderer::OnChange(const TileChange& change) {
    // A full rebuild is already due, so single changes need no record.
    if (allDirty_) return;
    if (change.kind == TileChange::Kind::Cleared) {
        allDirty_ = true;
        return;
    }
    Chunk& chunk = ChunkAt(ChunkOrigin(change.cell));
    // The flag keeps each chunk in `dirty_` at most once, however many of its cells change.
    if (chunk.dirty) return;
    chunk.dirty = true;
    dirty_.push_back(lastChunk_);
}

uint32_t TilemapRenderer::TextureSlot(const Texture* texture) {
    for (size_t i = 0; i < textures_.size(); ++i)
        if (textures_[i].get() == texture) return static_cast<uint32_t>(i);
    return CachedTile::kNoTexture;
}

// A tile without a sprite, or whose sprite has no texture, keeps kNoTexture. New textures are
// appended, so slots stored in other chunks stay valid.
void TilemapRenderer::Append(Chunk& chunk, const Vec3i& cell, const TileAsset& tile,
                             RenderSystem& system) {
    CachedTile t;
    t.x = cell.x;
    t.y = cell.y;
    t.tint = tile.color;
    if (const Sprite* sprite = system.TileSprite(tile); sprite && sprite->texture) {
        t.texture = TextureSlot(sprite->texture.get());
        if (t.texture == CachedTile::kNoTexture) {
            t.texture = static_cast<uint32_t>(textures_.size());
            textures_.push_back(sprite->texture);
        }
        t.source = sprite->rect;
    }
    chunk.tiles.push_back(t);
}

// The loops run in row-major order, so the tiles need no sorting here.
void TilemapRenderer::RebuildChunk(Chunk& chunk, const Tilemap& map, RenderSystem& system) {
    chunk.tiles.clear();
    chunk.dirty = false;
    for (int y = chunk.origin.y; y < chunk.origin.y + kChunkSize; ++y)
        for (int x = chunk.origin.x; x < chunk.origin.x + kChunkSize; ++x)
            if (const TileAsset* tile = map.GetTile({x, y, 0}))
                Append(chunk, {x, y, 0}, *tile, system);
}

void TilemapRenderer::Rebuild(Tilemap& map, RenderSystem& system) {
    chunks_.clear();
    chunkIndex_.clear();
    dirty_.clear();
    textures_.clear();
    lastKey_ = ~0ull;
    map.ForEachTile([&](const Vec3i& cell, const TileAsset& tile) {
        Append(ChunkAt(ChunkOrigin(cell)), cell, tile, system);
    });
    // Tiles were appended in the order the map visited them, so each chunk is put into row-major
    // order here.
    for (Chunk& c : chunks_)
        std::sort(c.tiles.begin(), c.tiles.end(), [](const CachedTile& a, const CachedTile& b) {
            return RowMajor({a.x, a.y}, {b.x, b.y});
        });
    reorder_ = true;
}

bool TilemapRenderer::Prepare(RenderSystem& system) {
    Tilemap* map = tilemap();
    if (!map) return false;
    if (map != map_.get()) Listen(map);
    // Nothing changed since the last build, so the cached chunks are used as they are.
    if (built_ && !allDirty_ && builtVersion_ == map->version()) return true;
    if (!built_ || allDirty_ || dirty_.empty()) {
        // Without a record of what changed (the first build, a clear, changes made before
        // listening) every chunk is made again.
        Rebuild(*map, system);
    } else {
        // Must come before the sort below, since `dirty_` holds indices into the present order.
        for (uint32_t i : dirty_) RebuildChunk(chunks_[i], *map, system);
        dirty_.clear();
    }
    if (reorder_) {
        std::sort(chunks_.begin(), chunks_.end(),
                  [](const Chunk& a, const Chunk& b) { return RowMajor(a.origin, b.origin); });
        chunkIndex_.clear();
        for (size_t i = 0; i < chunks_.size(); ++i)
            chunkIndex_[ChunkKey(chunks_[i].origin)] = static_cast<uint32_t>(i);
        // The sort may have moved the chunk that `lastChunk_` points to.
        lastKey_ = ~0ull;
        reorder_ = false;
    }
    built_ = true;
    allDirty_ = false;
    builtVersion_ = map->version();
    return true;
}

void TilemapRenderer::Reflect(Fields<TilemapRenderer>& f) {
    f.Field("color", &TilemapRenderer::color)
        .Field("sortingLayerName", &TilemapRenderer::sortingLayerName)
        .Field("sortingOrder", &TilemapRenderer::sortingOrder);
}

}  // namespace engine
