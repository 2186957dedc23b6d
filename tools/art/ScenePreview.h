#pragma once
#include <string>

namespace art {

// Renders scenes built from the generated set through the engine's own renderer and lights at
// 1920 x 1080: "room.png" (the player, four kinds of enemies, coins, bullets, lights),
// "corridor.png" (a corridor and a cave edge) and "models.png" (all fifteen models) in `folder`.
// `assets` is the folder holding resources/. False, with the reason logged, when one fails.
bool RenderScenePreviews(const std::string& assets, const std::string& folder);

}  // namespace art
