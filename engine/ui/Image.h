#pragma once
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

ENGINE_ENUM(ImageType, Simple, Filled)
ENGINE_ENUM(FillMethod, Horizontal, Vertical)

// A sprite stretched over the rectangle, or a plain colour without a sprite. A Filled image
// shows only `fillAmount` (0 to 1) of itself, cut horizontally (from the left, or from the
// right when fillOrigin is 1) or vertically (from the bottom, or from the top).
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;

    void Populate(UIDrawContext& ctx) override;
    // The part of the rectangle drawn, in local space, and the matching texel region.
    Rect FilledRect(const Rect& full) const;

    static void Reflect(Fields<Image>& f);
};

}  // namespace engine::ui
