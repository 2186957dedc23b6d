/*
 * Finds shipped text files, cuts their text into lines and checks those lines against two small
 * grammars. The caller passes a parser's BuildMap as the line handler, so a parser gathers its Map
 * over many calls and the first bad line ends the run by throwing. The sectioned parser also
 * carries the current section from one line to the next, which makes the order of lines matter.
 */
#include "config/ConfigurationReader.h"

#include "config/ResourceManager.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Common {

namespace {

// The first and second parts of a line split at every `sep`; false when it has no `sep`.
bool SplitPair(const std::string& line, char sep, std::string& first, std::string& second) {
    const size_t at = line.find(sep);
    if (at == std::string::npos) return false;
    first = line.substr(0, at);
    const size_t next = line.find(sep, at + 1);
    // With '=' as sep, "a=b=c" gives "a" and "b", and "a=" gives "a" and an empty second part.
    second = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    return true;
}

}  // namespace

std::optional<std::string> ConfigurationReader::GetconfigFile(const std::string& filename) {
    const std::string path = engine::Paths::Streaming() + filename;
    if (!engine::Files::Exists(path)) {
        engine::Log::Info("{}文件不存在", filename);
        return std::nullopt;
    }
    return engine::Files::ReadAll(path);
}

std::string ConfigurationReader::Trim(const std::string& s) {
    const char* space = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return {};
    // Some character other than white space exists here, so the search from the end cannot come
    // back empty-handed.
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

void ConfigurationReader::Reader(const std::string& fileContent,
                                 const std::function<void(const std::string&)>& handler) {
    ResourceManager::Reader(fileContent, handler);
}

void SectionedConfigurationParser::BuildMap(const std::string& raw) {
    const std::string line = ConfigurationReader::Trim(raw);
    if (line.empty()) return;
    if (line[0] == '[') {
        if (line.size() < 2)
            throw ConfigurationError("a section header needs a name: \"" + line + "\"");
        // Drops the first and last characters: "[Main]" has six, and the four from index 1 give
        // "Main".
        mainKey = line.substr(1, line.size() - 2);
        if (!Map.emplace(mainKey, std::map<std::string, std::string>{}).second)
            throw ConfigurationError("the section \"" + mainKey + "\" appears twice");
        // A flag of its own is needed because "[]" passes as a section with an empty name, so an
        // empty mainKey does not tell that no header was seen.
        hasSection = true;
        return;
    }
    if (!hasSection)
        throw ConfigurationError("an entry before the first section: \"" + line + "\"");
    std::string key, value;
    if (!SplitPair(line, '>', key, value))
        throw ConfigurationError("an entry without \">\": \"" + line + "\"");
    if (!Map[mainKey].emplace(key, value).second)
        throw ConfigurationError("the key \"" + key + "\" appears twice in [" + mainKey + "]");
}

// Spaces count here: "a = 1" is stored under "a " with the value " 1", and an empty line handed in
// throws.
void FlatConfigurationParser::BuildMap(const std::string& line) {
    std::string key, value;
    if (!SplitPair(line, '=', key, value))
        throw ConfigurationError("a line without \"=\": \"" + line + "\"");
    if (!Map.emplace(key, value).second)
        throw ConfigurationError("the key \"" + key + "\" appears twice");
}

}  // namespace Common
