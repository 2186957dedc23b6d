/*
 * Keeps the consent answer in a small JSON file and falls back to a shipped asset when that file
 * gives no usable answer.
 */
#include "config/shenchadata.h"

#include "config/ResourceManager.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_RECORD(shenchadata, "shenchadata");

std::string shenchadata::GetFilePath() {
    return engine::Paths::Join(engine::Paths::PersistentData(), "shenchadata.json");
}

std::shared_ptr<shenchadata> shenchadata::LoadData() {
    const std::string path = GetFilePath();
    if (engine::Files::Exists(path)) {
        std::string error;
        std::optional<std::string> text = engine::Files::ReadAll(path, &error, kMaxFileSize);
        auto record = std::make_shared<shenchadata>();
        // A failed read becomes a discarded value, which is no object and so falls through to the
        // warning with the read's error.
        engine::Json j = text ? engine::ParseJson(*text, &error) : engine::Json(engine::Json::value_t::discarded);
        if (j.is_object()) {
            const auto it = j.find("tongyi");
            // An object without the field counts as a stored answer of false, so the asset is not
            // consulted.
            if (it == j.end()) return record;
            if (it->is_boolean()) {
                record->tongyi = it->get<bool>();
                return record;
            }
            error = "tongyi is " + std::string(it->type_name()) + ", not true or false";
        } else if (text && error.empty()) {
            error = "not a JSON object";
        }
        // A broken file must not lock the player out, nor be lost: ask again, keep the file.
        engine::Log::Warning("{}: not a consent record, asking again ({})", path, error);
    }
    // This object is shared through the ResourceManager cache: a change to its tongyi shows in
    // later loads too.
    return ResourceManager::Load<shenchadata>("shenchadata");
}

void shenchadata::SaveData() const {
    engine::Files::WriteAtomic(GetFilePath(), tongyi ? R"({"tongyi":true})" : R"({"tongyi":false})");
}
