#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/render/Quad.h"
#include "engine/render/SortingLayers.h"

namespace engine {

class Tilemap;
class Texture;
class RenderSystem;
struct TileAsset;
struct TileChange;

// Draws the tiles of the Tilemap on its object: only the cells inside each camera's view,
// each tile's sprite (by its path) tinted by the tile's colour and `color`, or a filled cell
// of that colour when the tile has no sprite. Sorted with sprites by layer and order.
// What each cell shows is kept in chunks of kChunkSize x kChunkSize cells, made again only
// for the chunks the map changed since; a frame skips the chunks outside the view.
class TilemapRenderer : public Component {
public:
    static constexpr int kChunkSize = 16;

    // A cell ready to draw: the texture by its place in textures(), or kNoTexture.
    struct CachedTile {
        static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;
        int x = 0, y = 0;
        uint32_t texture = kNoTexture;
        RectI source;
        Color tint = Color::White();
    };
    struct Chunk {
        Vec2i origin{0, 0};             // lowest cell
        std::vector<CachedTile> tiles;  // row-major from the lowest row
        bool dirty = false;
    };

    Color color = Color::White();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    TilemapRenderer() = default;
    ~TilemapRenderer() override;

    void OnEnable() override;
    void OnDisable() override;
    Tilemap* tilemap() const;
    uint64_t sortKey() { return sortKey_.Get(sortingLayerName, sortingOrder); }

    // Brings the chunks up to date with the map; tile sprites are found through `system`.
    // False when there is no map.
    bool Prepare(RenderSystem& system);
    // The chunks, lowest row of chunks first, left to right.
    const std::vector<Chunk>& chunks() const { return chunks_; }
    const std::vector<std::shared_ptr<const Texture>>& textures() const { return textures_; }

    static void Reflect(Fields<TilemapRenderer>& f);

private:
    void Listen(Tilemap* map);
    void OnChange(const TileChange& change);
    Chunk& ChunkAt(const Vec2i& origin);
    void Rebuild(Tilemap& map, RenderSystem& system);
    void RebuildChunk(Chunk& chunk, const Tilemap& map, RenderSystem& system);
    void Append(Chunk& chunk, const Vec3i& cell, const TileAsset& tile, RenderSystem& system);
    uint32_t TextureSlot(const Texture* texture);

    SortKeyCache sortKey_;
    Weak<Tilemap> map_;
    uint64_t listener_ = 0;
    uint64_t builtVersion_ = 0;
    bool built_ = false;
    bool allDirty_ = true;
    bool reorder_ = false;
    std::vector<Chunk> chunks_;
    std::unordered_map<uint64_t, uint32_t> chunkIndex_;
    std::vector<uint32_t> dirty_;
    // The last chunk a change fell in: a map is mostly painted a row of cells at a time.
    uint64_t lastKey_ = ~0ull;
    uint32_t lastChunk_ = 0;
    std::vector<std::shared_ptr<const Texture>> textures_;
};

}  // namespace engine
