/*
 * Resolves a short name to a loaded object in two steps: the index maps turn the name into a path,
 * then a loader picked by type turns the path into an object. The maps and the object cache share
 * one state, filled on the first lookup and replaced as a whole by Reset. LoadErased handles
 * untyped pointers and keeps a type tag beside each, because the typed Load in the header casts
 * its result back without a check.
 */
#include "config/ResourceManager.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace {

struct CachedObject {
    // Compared on a cache hit before the object is handed out; typeid(void) only fills a
    // default-made entry.
    std::type_index type = typeid(void);
    std::shared_ptr<void> object;
};

struct IndexState {
    bool read = false;
    // The indexes of the files that were read, in the order of configFiles.
    std::vector<std::pair<std::string, std::unordered_map<std::string, std::string>>> Map;
    std::unordered_map<std::string, CachedObject> cache;
};

IndexState& State() {
    static IndexState state;
    return state;
}

std::string Trim(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

// Reads the three index files the first time anything asks.
IndexState& Indexes() {
    IndexState& state = State();
    if (state.read) return state;
    // Set before the loop, so an index file that cannot be read is not tried again until Reset;
    // the other files still count.
    state.read = true;
    for (const std::string& f : ResourceManager::configFiles) {
        std::optional<std::string> text = ResourceManager::GetConfigFile(f);
        if (!text || text->empty()) {
            engine::Log::Error("[ResourceManager] 无法加载配置文件：{}", f);
            continue;
        }
        state.Map.emplace_back(f, ResourceManager::ParseIndex(*text));
        engine::Log::Info("[ResourceManager] 成功加载配置文件：{}", f);
    }
    return state;
}

}  // namespace

std::optional<std::string> ResourceManager::GetConfigFile(const std::string& filename) {
    const std::string path = engine::Paths::Streaming() + filename;
    engine::Log::Info("[ResourceManager] Android 平台，读取文件：{}", path);
    std::string error;
    std::optional<std::string> text = engine::Files::ReadAll(path, &error);
    if (!text) {
        engine::Log::Error("[ResourceManager] 加载配置文件失败：{}\n错误信息：{}", filename, error);
        return std::nullopt;
    }
    engine::Log::Info("[ResourceManager] 成功读取配置文件：{}", filename);
    return text;
}

void ResourceManager::Reader(const std::string& fileContent, const std::function<void(const std::string&)>& handler) {
    size_t start = 0;
    const size_t n = fileContent.size();
    while (start < n) {
        size_t end = fileContent.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            handler(fileContent.substr(start));
            return;
        }
        // Blank lines reach the handler as empty strings. For "a\r\nb" the handler gets "a", start
        // moves from 0 to 3, and "b" goes out through the branch above.
        handler(fileContent.substr(start, end - start));
        // CR LF is one line end.
        start = end + ((fileContent[end] == '\r' && end + 1 < n && fileContent[end + 1] == '\n') ? 2 : 1);
    }
}

std::unordered_map<std::string, std::string> ResourceManager::ParseIndex(const std::string& fileContent) {
    std::unordered_map<std::string, std::string> index;
    Reader(fileContent, [&](const std::string& line) {
        const size_t eq = line.find('=');
        // Skips blank lines and ones such as "a = b = c", where the split would be ambiguous.
        if (eq == std::string::npos || line.find('=', eq + 1) != std::string::npos) return;
        // A name repeated within one file keeps its last path, whereas PathOf lets the earliest
        // file win.
        index[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    });
    return index;
}

std::optional<std::string> ResourceManager::PathOf(const std::string& name) {
    for (const auto& [file, index] : Indexes().Map)
        if (auto it = index.find(name); it != index.end()) return it->second;
    return std::nullopt;
}

void ResourceManager::Reset() { State() = IndexState{}; }

std::shared_ptr<void> ResourceManager::LoadErased(const std::string& name, std::type_index type, Loader loader) {
    IndexState& state = Indexes();
    if (auto it = state.cache.find(name); it != state.cache.end()) {
        engine::Log::Info("[ResourceManager] 从缓存中加载资源：{}", name);
        // Returning the object under another type would make the static cast in Load undefined
        // behaviour.
        return it->second.type == type ? it->second.object : nullptr;
    }
    std::optional<std::string> path = PathOf(name);
    if (!path) {
        engine::Log::Error("[ResourceManager] 未找到资源：{}", name);
        return nullptr;
    }
    engine::Log::Info("[ResourceManager] 尝试加载资源：{}，路径：{}", name, *path);
    std::shared_ptr<void> object = loader(*path);
    if (!object) {
        engine::Log::Error("[ResourceManager] 无法加载资源，路径：{}", *path);
        return nullptr;
    }
    // Reached only with a non-null object, so failures leave no entry behind.
    state.cache[name] = {type, object};
    engine::Log::Info("[ResourceManager] 成功加载资源：{}", name);
    return object;
}
