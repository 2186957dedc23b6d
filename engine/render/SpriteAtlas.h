#pragma once
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

// Pages of sprite images packed side by side, so sprites of many files share a texture and the
// renderer draws them in one batch. Each image is ringed by copies of its edge texels, so a
// filtered sample at a sprite's border reads the sprite's own edge rather than a neighbour's.
// Pages never move what they hold: a placed image keeps its page and rectangle.
class SpriteAtlas {
public:
    static constexpr int kPageSize = 2048;
    // Edge texels copied around each image.
    static constexpr int kPadding = 2;

    // Where an image went: its page and its texel rectangle there.
    struct Placement {
        std::shared_ptr<Texture> page;
        RectI rect;
    };

    // Copies an image onto a page with room for it (a new page when none has); false when the
    // image is empty or too big for a page.
    static bool Place(const Image& image, Placement& out);
    // Starts over with no pages; textures already handed out stay valid (tests).
    static void Clear();
    static size_t pageCount();
};

}  // namespace engine
