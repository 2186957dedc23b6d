#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

class Scene;

// Loads the one scene file "<path>.scene.json" ({"objects": [node, ...]}) into a scene;
// references are paths from the scene root ("Root/Child"). False, with the errors logged and
// nothing built, when the file is missing or malformed.
bool LoadSceneFile(Scene& scene, const std::string& resourcePath);
bool LoadSceneJson(Scene& scene, const Json& j, const std::string& file);

}  // namespace engine
