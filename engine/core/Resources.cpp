/*
 * Turns a resource path into a shared asset, with one process-wide cache behind the static
 * methods. A load looks in the map for its kind first, and on a miss it reads the file, builds the
 * asset, then records it both under its path and under its address for PathOf. Templates and data
 * assets also hold a guard while they parse, because parsing may ask for further assets and come
 * back to the same path. An asset enters the cache only once it is complete, so a failed load
 * leaves no entry behind.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct DataEntry {
    // The type the record was made as. The void pointer carries none, and the typed LoadData casts
    // it unchecked, so this is what a later request is compared with.
    std::type_index type = typeid(void);
    std::shared_ptr<void> asset;
};

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<const ObjectTemplate>> templates;
    std::unordered_map<std::string, DataEntry> data;
    std::unordered_map<std::string, std::shared_ptr<const TextAsset>> texts;
    // Keyed by bare address, which identifies an asset only while the maps above keep it alive.
    std::unordered_map<const void*, std::string> paths;
    std::set<std::string> loading;  // guards against a template that refers to itself
    size_t loads = 0;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

// Reads a resource file as JSON, logging the failure.
bool ReadJsonFile(const std::string& file, Json& out) {
    std::string error;
    auto text = Files::ReadAll(file, &error);
    if (!text) {
        Log::Error("{}: cannot read: {}", file, error);
        return false;
    }
    // Counted before parsing, so a file that was read but is malformed still adds one.
    ++TheCache().loads;
    out = ParseJson(*text, &error);
    if (out.is_discarded()) {
        Log::Error("{}: {}", file, error);
        return false;
    }
    return true;
}

// Marks a path as being loaded for the lifetime of the guard.
class LoadingGuard {
public:
    explicit LoadingGuard(std::string key) : key_(std::move(key)) {
        // False when an outer load already holds the key. The destructor then leaves the key
        // alone, or the inner guard would drop the outer one's mark.
        fresh_ = TheCache().loading.insert(key_).second;
    }
    ~LoadingGuard() {
        if (fresh_) TheCache().loading.erase(key_);
    }
    bool fresh() const { return fresh_; }

private:
    std::string key_;
    bool fresh_;
};

}  // namespace

std::shared_ptr<const ObjectTemplate> Resources::LoadTemplate(const std::string& path) {
    Cache& cache = TheCache();
    if (auto it = cache.templates.find(path); it != cache.templates.end()) return it->second;
    const std::string file = Paths::Join(Paths::Resources(), path + ".object.json");
    // If parsing "a" asks for "a" again, the cache still misses, but "template:a" is already
    // marked and the inner call returns null. The prefix keeps a data asset of the same path from
    // clashing.
    LoadingGuard guard("template:" + path);
    if (!guard.fresh()) {
        Log::Error("{}: the template refers to itself", file);
        return nullptr;
    }
    Json j;
    if (!ReadJsonFile(file, j)) return nullptr;
    ReadContext ctx(file);
    auto t = ObjectTemplate::Parse(j, path, ctx);
    if (!t) {
        Log::Error("{}", ctx.ErrorText());
        return nullptr;
    }
    cache.templates[path] = t;
    cache.paths[t.get()] = path;
    return t;
}

std::shared_ptr<void> Resources::LoadData(const std::string& path, std::type_index type) {
    Cache& cache = TheCache();
    const TypeInfo* info = TypeRegistry::Find(type);
    const std::string file = Paths::Join(Paths::Resources(), path + ".asset.json");
    if (auto it = cache.data.find(path); it != cache.data.end()) {
        if (it->second.type == type) return it->second.asset;
        // The cached type's lookup needs no null check, as entries are stored only for types that
        // were found registered; the requested type may be unregistered.
        Log::Error("{}: is a {}, not a {}", file, TypeRegistry::Find(it->second.type)->name,
                   info ? info->name : type.name());
        return nullptr;
    }
    if (!info || !info->makeRecord) {
        Log::Error("{}: {} is not a registered record type", file, type.name());
        return nullptr;
    }
    LoadingGuard guard("data:" + path);
    if (!guard.fresh()) {
        Log::Error("{}: the asset refers to itself", file);
        return nullptr;
    }
    Json j;
    if (!ReadJsonFile(file, j)) return nullptr;
    ReadContext ctx(file);
    // These tests run in this order because the string read below needs an object with a string
    // under "type".
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        Log::Error("{}: a data asset is {{\"type\": \"{}\", ...fields}}", file, info->name);
        return nullptr;
    }
    if (j["type"].get<std::string>() != info->name) {
        Log::Error("{}: .type: is a {}, not a {}", file, j["type"].get<std::string>(), info->name);
        return nullptr;
    }
    std::shared_ptr<void> record = info->makeRecord();
    // "type" names the record and is not one of its fields.
    static const std::set<std::string> skip{"type"};
    ReadFields(*info->fields, record.get(), j, ctx, true, &skip);
    if (!ctx.ok()) {
        Log::Error("{}", ctx.ErrorText());
        return nullptr;
    }
    cache.data[path] = {type, record};
    cache.paths[record.get()] = path;
    return record;
}

std::shared_ptr<const TextAsset> Resources::LoadText(const std::string& path) {
    Cache& cache = TheCache();
    if (auto it = cache.texts.find(path); it != cache.texts.end()) return it->second;
    const std::string base = Paths::Join(Paths::Resources(), path);
    // The first match wins: with both a.txt and a.csv present, "a" gives a.txt, while "a.csv"
    // matches as it stands.
    for (const char* ext : {"", ".txt", ".csv", ".json"}) {
        const std::string file = base + ext;
        std::error_code ec;
        // With the error code, a failed file check counts as no match instead of throwing.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string error;
        auto text = Files::ReadAll(file, &error);
        if (!text) {
            Log::Error("{}: cannot read: {}", file, error);
            // A file that exists but can't be read ends the search; later extensions are not
            // tried.
            return nullptr;
        }
        ++cache.loads;
        auto asset = std::make_shared<TextAsset>();
        asset->path = path;
        asset->name = std::filesystem::path(path).filename().string();
        asset->text = std::move(*text);
        cache.texts[path] = asset;
        cache.paths[asset.get()] = path;
        return asset;
    }
    Log::Error("{}: no such text asset (tried .txt, .csv, .json)", base);
    return nullptr;
}

// The pointer is only compared, never followed, so null or a stale address is harmless to pass.
std::string Resources::PathOf(const void* asset) {
    auto& paths = TheCache().paths;
    auto it = paths.find(asset);
    return it == paths.end() ? std::string() : it->second;
}

// Assets still held by callers live on, but PathOf no longer knows them. The paths must go with
// the assets, since a freed address can be reused by another object. The load count carries on.
void Resources::ClearCache() {
    Cache& c = TheCache();
    c.templates.clear();
    c.data.clear();
    c.texts.clear();
    c.paths.clear();
}

size_t Resources::loadCount() { return TheCache().loads; }

namespace detail {

// The caller's context is unused: LoadData logs failures through its own, under the asset's file
// name.
std::shared_ptr<void> LoadRecordAsset(const std::string& path, std::type_index type, ReadContext&) {
    return Resources::LoadData(path, type);
}

std::string PathOfAsset(const void* asset) { return Resources::PathOf(asset); }

}  // namespace detail

}  // namespace engine
