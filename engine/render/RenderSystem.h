#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;
class SpriteRenderer;
class Light2D;
class TilemapRenderer;
class Sprite;

// Draws the scene's cameras in OnRender: for each camera it culls the sprites and tiles to the
// view, sorts them (sorting layer, order in layer, creation), batches runs that share a texture
// and draws them; then the light map, then the camera's overlay stack. Without a renderer it
// draws nothing. The frame is not presented here: the window (or whoever owns the renderer)
// presents after the frame.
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

private:
    struct Item {
        uint64_t key = 0;  // sorting layer, order in layer
        uint64_t seq = 0;  // creation order, for a stable sort
        TextureId texture = 0;
        Quad quad;
    };
    void DrawCamera(Camera& camera, TextureId target, bool clear);
    void CollectSprites(const Camera& camera, const glm::mat4& worldToPixels, const Vec4& view);
    void CollectTiles(const Camera& camera, const glm::mat4& worldToPixels, const Vec4& view);
    void DrawItems();
    void DrawLightMap(const Camera& camera, const glm::mat4& worldToPixels, TextureId target);
    TextureId LightTexture();
    static uint64_t SortKey(const std::string& layer, int order);

    Scene& scene_;
    Renderer* renderer_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<Light2D*> lights_;
    std::vector<TilemapRenderer*> tilemaps_;
    std::vector<Item> items_;
    std::vector<uint32_t> order_;
    std::vector<Quad> batch_;
    struct Overlay {
        uint64_t id = 0;
        int order = 0;
        std::function<void(Renderer&)> draw;
    };
    std::vector<Overlay> overlays_;
    uint64_t nextOverlay_ = 1;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> tileSprites_;
    uint64_t lightRenderer_ = 0;
    TextureId lightTexture_ = 0;
    TextureId lightMap_ = 0;
    Vec2i lightMapSize_{0, 0};
    size_t lastQuads_ = 0;
};

}  // namespace engine
