#include "engine/tilemap/TileAsset.h"

namespace engine {

ENGINE_REGISTER_RECORD(TileAsset, "TileAsset");

}  // namespace engine
