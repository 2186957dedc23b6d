#pragma once
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/ui/LabelTie.h"

namespace engine {
class Camera;
}

namespace engine::ui {

// An axis-aligned rectangle, y up: (x, y) is the bottom-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // Edges count as inside.
    bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
    static void Reflect(Fields<Rect>& f);
};

// Places a UI object inside its parent's rectangle. The anchors are fractions of the parent's
// rectangle; the pivot is the point of the own rectangle that sits at the transform's position;
// `anchoredPosition` is the pivot's offset from the anchors' reference point and `sizeDelta`
// what the rectangle adds to the anchors' span. The layout pass of the canvas writes the
// transform's local position; a local position changed from outside (a knob moved by code)
// is taken back into `anchoredPosition` at the next pass.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rectangle in the object's own local space (the pivot at the origin), as of the
    // last layout pass.
    const Rect& rect() const { return rect_; }
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;
    // Sets the size by changing sizeDelta against the current anchors and parent size.
    void SetSizeWithCurrentAnchors(Vec2 size);

    // Resolves the rectangle against the parent's local rectangle and writes the local
    // position (the canvas's layout pass calls this top-down).
    void Layout(const Rect& parentRect);
    const Rect& parentRect() const { return parentRect_; }

    void OnEnable() override { labelTie_.Enabled(*this); }

    static void Reflect(Fields<RectTransform>& f);

private:
    friend class Canvas;
    friend class UISystem;
    detail::LabelTie labelTie_;
    Rect rect_;
    Rect parentRect_;
    Vec2 written_{0, 0};
    bool hasWritten_ = false;
};

}  // namespace engine::ui
