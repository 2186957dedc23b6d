#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class SceneObject;
class SpriteRenderer;
class Texture;
class Transform;
class Light2D;
class TilemapRenderer;
class Sprite;
struct TileAsset;

// Draws the scene's cameras in OnRender: for each camera it culls the sprites and tiles to the
// view, sorts them (sorting layer, order in layer, creation), batches runs that share a texture
// and draws them; then the light map, then the camera's overlay stack. Without a renderer it
// draws nothing. The sprites are read once a frame, whatever the number of cameras, and kept in
// drawing order between frames, so a frame sorts only what was registered or re-ordered since. The
// frame is not presented here: the window (or whoever owns the renderer) presents after the frame.
class RenderSystem : public SceneSystem {
public:
    explicit RenderSystem(Scene& scene);
    ~RenderSystem() override;

    // Draws through `renderer` from the next render on; null stops drawing. Not owned.
    void SetRenderer(Renderer* renderer);
    Renderer* renderer() const { return renderer_; }

    // Called after the cameras are drawn, with the renderer targeting the screen (the UI).
    // Lower `order` runs first. Returns an id for RemoveOverlay.
    uint64_t AddOverlay(std::function<void(Renderer&)> draw, int order = 0);
    void RemoveOverlay(uint64_t id);

    void OnRender() override;
    // Draws one camera now into its target (tests, tools).
    void RenderCamera(Camera& camera);

    // Registration by the components (their OnEnable / OnDisable).
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(SpriteRenderer& s);
    void Remove(SpriteRenderer& s);
    void Add(Light2D& l);
    void Remove(Light2D& l);
    void Add(TilemapRenderer& t);
    void Remove(TilemapRenderer& t);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Quads drawn by the last render (after culling).
    size_t lastDrawnQuads() const { return lastQuads_; }

    // A sprite by resource path, loaded once (tile sprites); nullptr when it cannot load.
    const Sprite* SpriteByPath(const std::string& path);
    // The sprite a tile shows, by its path; nullptr for a tile of colour alone or a path that
    // cannot load.
    const Sprite* TileSprite(const TileAsset& tile);

private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    static constexpr float kUnplaced = std::numeric_limits<float>::quiet_NaN();

    // Quads waiting to be sorted: sorting layer and order in `key`, creation in `seq`; a
    // sprite is one quad, a tile map the run of its tiles in view, already in order.
    struct SortEntry {
        uint64_t key = 0;
        uint64_t seq = 0;
        uint32_t index = 0;
        uint32_t count = 1;
    };
    struct View {
        float left = 0, top = 0, scaleX = 1, scaleY = 1;  // world to target pixels
        float minX = 0, minY = 0, maxX = 0, maxY = 0;     // world rectangle in view
    };
    // Where a transform was in the world when last read: its position, the scale along its
    // axes and its turn about z in degrees, kept while the transform's world version stands.
    // An x that is not a number marks a placement never read.
    struct Placement {
        uint32_t version = 0;
        float x = kUnplaced, y = 0, scaleX = 1, scaleY = 1, rotation = 0;
    };
    // A registered sprite renderer as the frame reads it, in one cache line: `key` is its sort
    // key as last read, `layerName` the sorting layer name it was read with (LayerNameWord),
    // `layerBit` its object's layer, read again only after some object's layer changed, and
    // `light` the light on the same object that takes the sprite's placement. Its creation,
    // which only a sort reads, is kept apart in sequences_.
    struct alignas(64) SpriteSlot {
        SpriteRenderer* renderer = nullptr;  // null once removed
        const Transform* transform = nullptr;
        uint64_t key = 0;
        uint64_t layerName = 0;
        Placement placement;
        uint32_t layerBit = 0;
        uint32_t light = 0xFFFFFFFFu;
    };
    // A light's position as its sprite's read left it, and the read that did.
    struct LightPlace {
        uint32_t read = 0;
        float x = 0, y = 0;
    };
    // What a camera culls a sprite by: its world rectangle and its object's layer bit. Kept
    // apart from the rest, so a camera that shows a part of the crowd reads little of it.
    struct CullBox {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        uint32_t layerBit = 0;
    };
    // A sprite as this frame draws it, in world units before a camera's view: the quad's
    // bottom-left corner, size, pivot fraction and rotation; its texels and texture are the
    // sprite's, its drawing order its slot's. One cache line.
    struct alignas(64) Drawable {
        float minX = 0, minY = 0, width = 0, height = 0;
        float px = 0, py = 0;
        float rotation = 0;
        bool flipX = false, flipY = false;
        Color tint;
        const Sprite* sprite = nullptr;
        uint32_t slot = 0;
    };
    // `sprite` is the slot of a sprite renderer on the light's own object: the sprite read
    // leaves the placement it brought up to date in lightPlaces_ for the light.
    struct LightSlot {
        Light2D* light = nullptr;
        const Transform* transform = nullptr;
        uint32_t sprite = kNoSlot;
        // The count of sprite registrations when `sprite` was last looked for.
        uint64_t linkedAt = 0;
        Placement placement;
    };
    // A point light as this frame draws it: centre and radius in world units.
    struct FrameLight {
        float x = 0, y = 0, r = 0;
        Color tint;
        int passes = 1;
    };

    void DrawBase(Camera& camera);
    void DrawCamera(Camera& camera, TextureId target, bool base);
    // The placement of `t`, read again only when it moved since `cached` was filled.
    static const Placement& Place(const Transform& t, Placement& cached, bool withScale);
    // Reads every registered sprite into drawables_, in drawing order.
    void RefreshSprites();
    // One pass over order_ into drawables_; false when a sort key changed since the last read.
    bool ReadSprites();
    static View ViewOf(const Camera& camera, Vec2i pixels);
    void CollectSprites(const Camera& camera, const View& view);
    void CollectTiles(const Camera& camera, const View& view);
    // Draws the tile map runs in sorted_ and the sprites' quads after them (in drawing order,
    // one per entry of visible_), merged by drawing order.
    void DrawSorted(size_t spriteQuads);
    // Hands runs of quads of one texture (`count` of quads_ from `first`) on to the renderer
    // as few batches as the textures allow: a batch that lies in one piece of quads_ is drawn
    // from there, without a copy.
    void Batch(size_t first, size_t count);
    void FlushBatch();
    // Finds a sprite renderer registered on the light at `light`'s object (LightSlot::sprite).
    void LinkLight(uint32_t light);
    // Forgets the link of the light at `light` to its sprite.
    void UnlinkLight(uint32_t light);
    // Reads the lights into frameLights_ and ambient_.
    void ReadLights();
    void DrawLightMap(const View& view, Vec2i pixels, TextureId target);
    // The light map of a target size (made on first use); 0 when it cannot be made.
    TextureId PrepareLightResources(Vec2i pixels);
    void DropUnusedLightMaps();
    template <class T>
    static void AddTo(std::vector<T*>& list, T& item);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T& item);

    Scene& scene_;
    Renderer* renderer_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<SpriteSlot> slots_;
    std::vector<uint64_t> sequences_;  // one per slot: its renderer's creation, shifted up
    std::vector<uint8_t> removed_;     // one per slot: removed, not yet dropped from the lists
    // Numbers the sprite reads (0 for none); counts the sprite registrations.
    uint32_t spriteRead_ = 0;
    uint64_t spriteRegistrations_ = 0;
    // The object layer changes and the sorting layer list the slots were last read with.
    uint64_t layerChangesSeen_ = 0;
    uint64_t sortingLayersSeen_ = 0;
    // Slots in drawing order (sort key, then creation); added_ are not placed yet, dead_ are
    // removed but still listed, free_ may be handed out again.
    std::vector<uint32_t> order_;
    std::vector<uint32_t> added_;
    std::vector<uint32_t> dead_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> mergeScratch_;
    // This frame's drawables are the first drawableCount_; the lists only grow, so a frame
    // writes each one in place instead of building it aside and copying it in.
    std::vector<Drawable> drawables_;
    std::vector<CullBox> cullBoxes_;  // one per drawable
    size_t drawableCount_ = 0;
    // Indices of the drawables a camera sees, gathered without a branch per sprite; once the
    // quads are made, those of the sprites drawn, in drawing order.
    std::vector<uint32_t> visible_;
    size_t visibleCount_ = 0;
    // Layers of this frame's drawables, so a camera that shows none of them skips the list.
    uint32_t drawableLayers_ = 0;
    // A registration since drawables_ was read: it is read again before a camera uses it.
    bool drawablesStale_ = true;
    std::vector<LightSlot> lights_;
    std::vector<LightPlace> lightPlaces_;  // one per light
    std::vector<FrameLight> frameLights_;
    Color ambient_ = Color::Black();
    bool lightsStale_ = true;
    std::vector<TilemapRenderer*> tilemaps_;
    std::vector<Quad> quads_;
    // The texture of each of quads_, so finding the runs of one texture reads a word a quad
    // instead of the quad's cache line.
    std::vector<TextureId> quadTextures_;
    std::vector<SortEntry> sorted_;
    // The batch being gathered: a piece of quads_ (batchRun_, batchCount_) until it needs
    // quads from elsewhere, then a copy in batch_.
    std::vector<Quad> batch_;
    const Quad* batchRun_ = nullptr;
    size_t batchCount_ = 0;
    TextureId batchTexture_ = 0;
    std::vector<Quad> lightQuads_;
    std::vector<TextureId> tileTextures_;
    // Pixel edges of the columns and rows of cells in view, rounded once per frame.
    std::vector<float> columnEdges_;
    std::vector<float> rowEdges_;
    std::vector<Camera*> bases_;
    std::vector<Camera*> stack_;
    struct Overlay {
        uint64_t id = 0;
        int order = 0;
        // Shared, so a frame can hold on to one that removes itself while it draws.
        std::shared_ptr<const std::function<void(Renderer&)>> draw;
    };
    std::vector<Overlay> overlays_;
    uint64_t nextOverlay_ = 1;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> spritesByPath_;
    struct TileSpriteEntry {
        std::string path;
        const Sprite* sprite = nullptr;
    };
    std::unordered_map<const TileAsset*, TileSpriteEntry> tileSprites_;
    uint64_t lightRenderer_ = 0;
    TextureId lightTexture_ = 0;
    // One light map per target size in use, so cameras of different sizes keep theirs.
    struct LightMap {
        Vec2i size{0, 0};
        TextureId id = 0;
        uint64_t usedFrame = 0;
    };
    std::vector<LightMap> lightMaps_;
    uint64_t frame_ = 0;
    size_t lastQuads_ = 0;
};

}  // namespace engine
