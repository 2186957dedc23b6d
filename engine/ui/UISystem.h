#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Lays out the enabled canvases, draws their graphics over the cameras' picture (an overlay of
// the render system) and finds the graphics under a screen point.
class UISystem : public SceneSystem {
public:
    explicit UISystem(Scene& scene);
    ~UISystem() override;

    // A graphic the pointer can reach, with what the raycast saw.
    struct Hit {
        Graphic* graphic = nullptr;
        const Canvas* canvas = nullptr;
        Vec2 localPoint{0, 0};
    };

    // Lays out every canvas and gathers its visible graphics in drawing order. Runs before
    // the events and before drawing; call it to read rectangles changed this frame.
    void Rebuild();
    // Graphics under a screen point, topmost first (the reverse of drawing order); graphics
    // whose groups block no raycasts or that are no raycast target are skipped.
    void Raycast(Vec2 screenPoint, std::vector<Hit>& out);
    // Draws the canvases through `renderer` into its current target.
    void Draw(Renderer& renderer);
    // Quads of the last Draw (tests, diagnostics).
    size_t lastQuadCount() const { return lastQuads_; }

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

private:
    struct Node {
        Graphic* graphic = nullptr;
        const Canvas* canvas = nullptr;
        float alpha = 1;
        bool raycast = true;
    };
    void Collect(Canvas& canvas);
    void Visit(Transform& t, const Canvas& canvas, const Rect* parentRect, float alpha,
               bool raycasts);

    Scene& scene_;
    std::vector<Canvas*> canvases_;
    std::vector<Node> nodes_;
    std::vector<Graphic*> scratch_;
    // Objects holding an enabled canvas, sorted (rebuilt each layout).
    std::vector<const SceneObject*> holders_;
    std::vector<Quad> quads_;
    uint64_t nextEnable_ = 1;
    uint64_t overlay_ = 0;
    size_t lastQuads_ = 0;
};

}  // namespace engine::ui
