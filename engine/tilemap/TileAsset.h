#pragma once
#include <string>

#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {

// What a tile map cell shows: a sprite by resource path, tinted by a colour, or the colour
// alone when the path is empty. A data asset of record type "TileAsset"; the renderer resolves
// the sprite path.
struct TileAsset {
    std::string sprite;
    Color color = Color::White();

    static void Reflect(Fields<TileAsset>& f);
};

}  // namespace engine
