#pragma once
#include <memory>

#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Any texture over the rectangle: a loaded one, or a render texture a camera draws into (the
// render texture wins when both are set). `uvRect` picks the part shown, in fractions of the
// texture with y up. Without a texture it is a plain colour.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<RenderTexture> renderTexture;
    Rect uvRect{0, 0, 1, 1};

    void Populate(UIDrawContext& ctx) override;

    static void Reflect(Fields<RawImage>& f);
};

}  // namespace engine::ui
