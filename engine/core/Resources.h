#pragma once
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Reflection.h"
#include "engine/core/Template.h"

namespace engine {

// A text file loaded as an asset (tables, settings).
class TextAsset {
public:
    std::string name;  // file name without folder and extension
    std::string path;  // resource path as asked for
    std::string text;
};

// Loads assets by resource path under the resources folder (Paths::Resources()):
//   object templates  "<path>.object.json"
//   data assets       "<path>.asset.json"  ({"type": "<registered record>", ...fields})
//   text assets       "<path>" itself, else "<path>.txt", ".csv", ".json"
// Every asset is loaded once and shared. A missing or malformed file logs one error naming
// the file and the place in it, and gives none; nothing is cached, so a later call retries.
class Resources {
public:
    static std::shared_ptr<const ObjectTemplate> LoadTemplate(const std::string& path);
    template <class T>
    static std::shared_ptr<T> LoadData(const std::string& path) {
        return std::static_pointer_cast<T>(LoadData(path, typeid(T)));
    }
    // A data asset of the registered record type `type`.
    static std::shared_ptr<void> LoadData(const std::string& path, std::type_index type);
    static std::shared_ptr<const TextAsset> LoadText(const std::string& path);

    // The resource path an asset was loaded from ("" for assets made in code).
    static std::string PathOf(const void* asset);
    // Forgets every cached asset (tests).
    static void ClearCache();
    // Number of files read from disk since start (diagnostics, tests).
    static size_t loadCount();
};

template <>
struct AssetLoader<ObjectTemplate> {
    static std::shared_ptr<ObjectTemplate> Load(const std::string& path, ReadContext&) {
        return std::const_pointer_cast<ObjectTemplate>(Resources::LoadTemplate(path));
    }
    static std::string PathOf(const ObjectTemplate& t) { return t.path(); }
};

template <>
struct AssetLoader<TextAsset> {
    static std::shared_ptr<TextAsset> Load(const std::string& path, ReadContext&) {
        return std::const_pointer_cast<TextAsset>(Resources::LoadText(path));
    }
    static std::string PathOf(const TextAsset& t) { return t.path; }
};

}  // namespace engine
