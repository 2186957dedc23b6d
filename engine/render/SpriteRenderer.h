#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/FieldsFwd.h"
#include "engine/render/Sprite.h"

namespace engine {

// Sorting layers by name, in drawing order (first drawn first). Read from the "sortingLayers"
// list of "settings/Layers.json" on first use; "Default" is always present (first unless the
// list places it). An unknown name sorts as "Default".
class SortingLayers {
public:
    // Drawing rank of a sorting layer name.
    static int Rank(const std::string& name);
    // Replaces the list (tests, tools).
    static void Define(std::vector<std::string> names);
    // Reads the list again from the settings.
    static void Reload();
};

// Draws a sprite at its object's transform, tinted by `color`, in the order of its sorting
// layer, then `sortingOrder`, then creation (stable).
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<SpriteRenderer>& f);
};

}  // namespace engine
