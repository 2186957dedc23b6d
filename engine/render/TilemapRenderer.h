#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {

class Tilemap;

// Draws the tiles of the Tilemap on its object: only the cells inside each camera's view,
// each tile's sprite (by its path) tinted by the tile's colour and `color`, or a filled cell
// of that colour when the tile has no sprite. Sorted with sprites by layer and order.
class TilemapRenderer : public Component {
public:
    Color color = Color::White();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;
    Tilemap* tilemap() const;

    static void Reflect(Fields<TilemapRenderer>& f);
};

}  // namespace engine
