#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/ui/LabelTie.h"

namespace engine::ui {

ENGINE_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
ENGINE_ENUM(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)

// Sets the scale factor of the canvas on its object. ScaleWithScreenSize scales the reference
// resolution to the screen: MatchWidthOrHeight blends the width ratio (0) and the height ratio
// (1) logarithmically, Expand keeps the whole reference area on screen (the smaller ratio),
// Shrink fills the screen with it (the larger ratio).
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;  // ConstantPixelSize
    Vec2 referenceResolution{1920, 1080};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0;

    // The scale factor for a screen of this size in pixels; 1 for a degenerate size.
    float ScaleFactorFor(Vec2 screen) const;

    void OnEnable() override { labelTie_.Enabled(*this); }

    static void Reflect(Fields<CanvasScaler>& f);

private:
    friend class Canvas;
    friend class UISystem;
    // Mutable: a label canvas keeps a read-only scaler.
    mutable detail::LabelTie labelTie_;
};

}  // namespace engine::ui
