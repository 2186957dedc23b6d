#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class CanvasGroup;
class CanvasScaler;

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

    // Whether a layout pass could now differ from the last one: the last was not the one of
    // drawing (after the frame's changes), canvases came or went since, or the screen changed
    // size.
    bool layoutStale() const;

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    // A UI part that belongs to no label canvas was enabled on `o`: a label canvas whose tree
    // holds `o` learns its tree again.
    void PartEnabled(const SceneObject& o);

private:
    struct Node {
        Graphic* graphic = nullptr;
        const Canvas* canvas = nullptr;
        const RectTransform* rect = nullptr;
        float alpha = 1;
        bool raycast = true;
    };
    // The UI parts of one object, found in a single pass over its components.
    struct Parts {
        RectTransform* rect = nullptr;
        CanvasGroup* group = nullptr;
        const CanvasScaler* scaler = nullptr;
    };
    // Fills `parts` and appends the object's enabled graphics to scratch_.
    void FindParts(const SceneObject& o, Parts& parts);
    // Which of the UI parts a component is, as bits; asked of its type once.
    enum : uint8_t { kRect = 1, kGroup = 2, kScaler = 4, kGraphic = 8 };
    uint8_t KindsOf(Component& c);
    static uint8_t LearnKinds(Component& c);
    struct Kinds {
        const TypeInfo* type = nullptr;
        uint8_t mask = 0;
    };
    void Collect(Canvas& canvas);
    // Finds whether the canvas's tree is a single label and ties its parts to it if so.
    bool LearnLabel(Canvas& canvas);
    // Lays out and gathers a label canvas from its parts, as Collect would.
    void CollectLabel(Canvas& canvas);
    // Whether the learnt label's tree still has its shape: one child with no children, under
    // the canvas; its parts not being destroyed.
    static bool LabelTreeHolds(const Canvas& canvas);
    static bool LabelHolds(const Canvas& canvas);
    // Adds the quads of one gathered graphic.
    void DrawNode(const Node& n, UIDrawContext& ctx);
    // `found`: the object's parts when the caller has just found them (scratch_ holds its
    // graphics then).
    void Visit(Transform& t, const Canvas& canvas, const Rect* parentRect, float alpha,
               bool raycasts, const Parts* found = nullptr);

    // Objects holding a registered canvas, once per canvas (an object may hold two): open
    // addressing over bare keys, so that a canvas comes and goes in constant time, a layout
    // pass asks per ancestor instead of sorting a list of every canvas, and the table of
    // thousands of popups stays small enough for the cache.
    class HolderSet {
    public:
        void Add(const SceneObject* o);
        void Remove(const SceneObject* o);
        bool Contains(const SceneObject* o) const;
        // Asks for the table's line where a lookup of `o` starts.
        void Prefetch(const SceneObject* o) const;

    private:
        size_t Home(const SceneObject* o) const;
        void Grow();
        std::vector<const SceneObject*> table_;
        size_t size_ = 0;
    };
    using Seen = detail::CanvasSeen;
    // The registered canvases of one sorting order, in the order they were enabled (new ones
    // come last, so a list stays in drawing order as it grows); a removed canvas leaves a
    // hole (null) that the next pass closes, so thousands leaving in one frame cost one sweep.
    struct Layer {
        int order = 0;
        std::vector<Canvas*> canvases;
    };
    Layer& LayerOf(int order);
    void File(Canvas& canvas);
    // One layout pass over the layers; false, having stopped, when a canvas's sorting order
    // was found changed (the canvases are filed again and the pass starts over).
    bool CollectLayers();
    // Files every canvas again by its current sorting order.
    void Refile();
    // Lays out and gathers one registered canvas when it is a root.
    void CollectIfRoot(Canvas& canvas, Seen& seen);
    // Whether no ancestor holds a registered canvas, by the ancestors `seen` remembers when
    // they are still the canvas's; otherwise by looking each up, remembering them.
    bool IsRoot(const Canvas& canvas, Seen& seen);
    // Asks for the ancestor `depth` levels above the canvas and its holder table entry (its
    // own line was asked for at the stage before), and for its parent.
    void PrefetchAncestor(const Canvas& c, int depth) const;
    // Whether a registered canvas lies below `o` (a canvas enabled above others makes them
    // nested); true as well when the subtree is too big to look through.
    bool HoldsCanvasBelow(const Transform& t, int& budget) const;

    Scene& scene_;
    // Ascending by order.
    std::vector<Layer> layers_;
    std::vector<Canvas*> refiling_;
    std::vector<Node> nodes_;
    std::vector<Graphic*> scratch_;
    // The answers of KindsOf by type record, a few types sharing a place.
    std::array<Kinds, 32> kinds_{};
    HolderSet holders_;
    std::vector<Quad> quads_;
    // Set while Draw's layout pass runs: graphics are drawn as the pass gathers them.
    UIDrawContext* drawing_ = nullptr;
    bool drawnLayout_ = false;
    bool canvasesChanged_ = true;
    int builtWidth_ = 0, builtHeight_ = 0;
    uint64_t nextEnable_ = 1;
    // Goes up when a canvas is enabled above registered ones: the ancestors remembered as
    // free of canvases may no longer be.
    uint32_t rootEpoch_ = 1;
    uint64_t overlay_ = 0;
    size_t lastQuads_ = 0;
};

}  // namespace engine::ui
