#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"

// Loads templates, data assets and text assets by short name. The names resolve to resource
// paths through three index files of "name = path" lines in the shipped-files folder, read
// once on first use; loaded objects are cached by name for the process.
class ResourceManager {
public:
    // The index files, searched in this order.
    static inline const std::array<std::string, 3> configFiles = {"/ConfigMap.txt", "/ConfigAssets.txt",
                                                                  "/ConfigCsv.txt"};

    // The object named `name` as a T (engine::ObjectTemplate, engine::TextAsset or a registered
    // record type), or none. A name cached as another type gives none; a failed load is
    // retried on the next call.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        return std::static_pointer_cast<T>(LoadErased(name, typeid(T), &LoadPath<T>));
    }

    // The text of a shipped file ("/Name.txt"), or none, with the messages of the read.
    static std::optional<std::string> GetConfigFile(const std::string& filename);
    // Calls handler with each line (LF, CR or CR LF end a line; a last line without an end
    // counts; an end at the very end adds no empty line).
    static void Reader(const std::string& fileContent, const std::function<void(const std::string&)>& handler);
    // The index of one file's text: lines with exactly one "=", both parts trimmed.
    static std::unordered_map<std::string, std::string> ParseIndex(const std::string& fileContent);

    // The path `name` resolves to, or none.
    static std::optional<std::string> PathOf(const std::string& name);
    // Forgets the indexes and the cache; the next use reads the index files again (tests).
    static void Reset();

private:
    using Loader = std::shared_ptr<void> (*)(const std::string& path);

    template <class T>
    static std::shared_ptr<void> LoadPath(const std::string& path) {
        if constexpr (std::is_same_v<T, engine::ObjectTemplate>)
            return std::const_pointer_cast<engine::ObjectTemplate>(engine::Resources::LoadTemplate(path));
        else if constexpr (std::is_same_v<T, engine::TextAsset>)
            return std::const_pointer_cast<engine::TextAsset>(engine::Resources::LoadText(path));
        else
            return engine::Resources::LoadData(path, typeid(T));
    }

    static std::shared_ptr<void> LoadErased(const std::string& name, std::type_index type, Loader loader);
};
