#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Sprite.h"

namespace engine {

// Draws a sprite at its object's transform, tinted by `color`, in the order of its sorting
// layer, then `sortingOrder`, then creation (stable).
class SpriteRenderer : public Component {
public:
    // What the render system reads of every sprite each frame lies in one cache line: the
    // colour, the sorting layer name and order, the flips and the sprite's address (the
    // sprite's count block starts the next line and is not read).
    alignas(64) Color color = Color::White();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
    std::shared_ptr<Sprite> sprite;

    void OnEnable() override;
    void OnDisable() override;
    // Sorting layer and order as one key (see SortingLayers::Key), resolved again only after
    // either changed.
    uint64_t sortKey() { return sortKey_.Get(sortingLayerName, sortingOrder); }

    static void Reflect(Fields<SpriteRenderer>& f);

private:
    friend class RenderSystem;
    SortKeyCache sortKey_;
    // Place in the render system's registry while registered.
    uint32_t renderSlot_ = 0xFFFFFFFFu;
};

}  // namespace engine
