#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/render/Camera.h"
#include "engine/ui/LabelTie.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class Canvas;
class CanvasGroup;
class CanvasScaler;
class Text;

namespace detail {
// What the UI system's last pass learnt of a registered canvas: the ancestors it found no
// canvas on, so that a pass that finds the same ancestors, with no canvas enabled since above
// a registered one, skips looking them up.
struct CanvasSeen {
    static constexpr int kChain = 6;
    uint32_t rootEpoch = 0;  // of the UI system when the ancestors were found; 0: none
    uint8_t chainLength = 0;
    const Transform* chain[kChain] = {};
};

// The parts of a canvas whose tree is a single label (a damage number): the canvas object holds
// a rectangle, at most a scaler and a group and no graphic, and its one child, with no children
// of its own, a rectangle and a text. Such a canvas is drawn from these without walking its
// tree or asking its objects for their components; the UI system learns them at the canvas's
// first pass and checks what could change unseen (children, parents, destroyed parts) each pass.
struct CanvasLabel {
    enum class State : uint8_t { Unknown, Label, General };
    State state = State::Unknown;
    RectTransform* rect = nullptr;
    const CanvasScaler* scaler = nullptr;
    CanvasGroup* group = nullptr;
    Transform* transform = nullptr;
    SceneObject* labelObject = nullptr;
    Transform* labelTransform = nullptr;
    RectTransform* labelRect = nullptr;
    Text* text = nullptr;
};

}  // namespace detail

ENGINE_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera)

// The root of a UI tree. Its rectangle is the screen in canvas units (screen pixels divided by
// the scale factor); each layout pass places its transform so that the tree covers the screen:
// in pixels for an overlay, or in front of `worldCamera` for a camera canvas (an overlay when
// the camera is missing). Canvases draw in `sortingOrder`, then in the order they were enabled;
// inside a canvas, parents before children and children in sibling order. A canvas inside
// another canvas is laid out as a plain rectangle of its parent.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Weak<Camera> worldCamera;
    // Distance in front of the camera (camera canvases).
    float planeDistance = 100;
    int sortingOrder = 0;

    // Canvas units per screen pixel's inverse: screen pixels = canvas units * scaleFactor.
    float scaleFactor() const { return scaleFactor_; }
    // The camera the canvas is seen through; null for an overlay.
    const Camera* eventCamera() const;
    // Screen size the last layout pass used, in pixels.
    Vec2 screenSize() const { return screenSize_; }

    ~Canvas() override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    // Fits the canvas to the screen (the UI system calls this before laying out the tree).
    void FitToScreen();
    bool isRootCanvas() const;

    static void Reflect(Fields<Canvas>& f);

private:
    friend class UISystem;
    friend class detail::LabelTie;
    // Learns the parts of a single-label tree (true), tying them to the canvas.
    void TieLabel(const detail::CanvasLabel& parts);
    // Forgets the label's parts, to be learnt again at the next pass.
    void DropLabel();
    // FitToScreen with the canvas's scaler and rectangle found by the caller; returns the
    // rectangle (made when missing).
    RectTransform* Fit(const CanvasScaler* scaler, RectTransform* rt);
    float scaleFactor_ = 1;
    // The overlay fit last made: the rectangle written and the transform's version after it.
    const RectTransform* fitted_ = nullptr;
    uint32_t fitVersion_ = 0;
    Vec2 screenSize_{0, 0};
    uint64_t enableOrder_ = 0;
    // Where the UI system keeps it while registered: the sorting order it was filed under and
    // the place in that order's list.
    int filedOrder_ = 0;
    size_t slot_ = 0;
    bool inSystem_ = false;
    detail::CanvasSeen seen_;
    detail::CanvasLabel label_;
};

}  // namespace engine::ui
