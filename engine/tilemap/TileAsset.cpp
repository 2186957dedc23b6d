/*
 * Registers the tile record and names its sprite and colour fields for reflection.
 */
#include "engine/tilemap/TileAsset.h"

#include "engine/core/Reflection.h"

namespace engine {

ENGINE_REGISTER_RECORD(TileAsset, "TileAsset");

void TileAsset::Reflect(Fields<TileAsset>& f) {
    f.Field("sprite", &TileAsset::sprite).Field("color", &TileAsset::color);
}

}  // namespace engine
