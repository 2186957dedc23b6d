#pragma once

namespace engine {
class Component;
}

namespace engine::ui {

class Canvas;

namespace detail {

// What ties a UI part (rectangle, group, scaler, graphic) to the label canvas drawing it from
// its parts: the canvas forgets its parts when the part goes, and a part enabled on an object
// of a label is told to the UI system, which makes the canvas learn its tree again.
class LabelTie {
public:
    LabelTie() = default;
    LabelTie(const LabelTie&) = delete;
    LabelTie& operator=(const LabelTie&) = delete;
    ~LabelTie();
    Canvas* canvas() const { return canvas_; }
    // From a part's OnEnable: a part that is no label's tells the UI system.
    void Enabled(Component& part) const;

private:
    friend class engine::ui::Canvas;
    Canvas* canvas_ = nullptr;
};
}  // namespace detail
}  // namespace engine::ui
