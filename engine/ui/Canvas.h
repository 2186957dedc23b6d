#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

class CanvasScaler;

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

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    // Fits the canvas to the screen (the UI system calls this before laying out the tree).
    void FitToScreen();
    bool isRootCanvas() const;

    static void Reflect(Fields<Canvas>& f);

private:
    friend class UISystem;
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
};

}  // namespace engine::ui
