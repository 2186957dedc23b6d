#pragma once
#include <memory>
#include <string>

namespace engine {
class AnimatorController;
class SceneObject;
}  // namespace engine
class CharacterAttributes;

// Set-up checks the two characters share: a missing part is an error naming the character,
// a higher layer's part not linked in is a warning once.
namespace CharacterParts {
// Logs that `where` lacks `part` and returns false.
bool Missing(const std::string& where, const std::string& part);
// Whether a component type of that name is registered; warns once per flag when not.
bool Registered(const std::string& typeName, bool& warned, const engine::SceneObject& object);
// The animator controller registered for the record's model; none, with a warning naming the
// asset and the model, when there is none (the template's controller then stays).
std::shared_ptr<engine::AnimatorController> ControllerFor(const CharacterAttributes& attributes);
}  // namespace CharacterParts
