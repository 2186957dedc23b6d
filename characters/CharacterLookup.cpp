/*
 * Reports set-up problems to the log and answers in a form the caller can act on at once: false
 * for a missing part or type, null for a missing controller. Nothing here changes the character.
 */
#include "characters/CharacterLookup.h"

#include "characters/CharacterAttributes.h"
#include "core/GlobalSetting.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace CharacterParts {

bool Missing(const std::string& where, const std::string& part) {
    engine::Log::Error("{} has no {}; the character is not created", where, part);
    return false;
}

bool Registered(const std::string& typeName, bool& warned, const engine::SceneObject& object) {
    if (engine::TypeRegistry::Find(typeName)) return true;
    // The flag belongs to the caller and stays set, so later calls with the same flag return false
    // silently, whatever the object.
    if (!warned)
        engine::Log::Warning("\"{}\" goes without a {}: no such component type is linked in",
                             object.name(), typeName);
    warned = true;
    return false;
}

std::shared_ptr<engine::AnimatorController> ControllerFor(const CharacterAttributes& attributes) {
    const auto& table = GlobalSetting::Instance()->animatorControllers_dic;
    auto it = table.find(attributes.Model);
    // An entry that holds a null pointer counts as no entry.
    if (it != table.end() && it->second) return it->second;
    engine::Log::Warning(
        "the attributes \"{}\" name the model {}, which has no registered animator controller; the "
        "template's controller stays",
        attributes.assetName, engine::EnumName(attributes.Model));
    return nullptr;
}

}  // namespace CharacterParts
