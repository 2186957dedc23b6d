/*
 * Loads a JSON list of key and value strings into one static dictionary shared by all readers. The
 * constructor installs a new dictionary, loads the text resource, has Parse check the whole list,
 * and only then copies the pairs in. Apart from an empty path, which leaves the dictionary empty,
 * what cannot be read ends in Fail, which throws.
 */
#include "ui/ConfigManagerByJson.h"

#include <nlohmann/json.hpp>

#include "config/ResourceManager.h"
#include "engine/core/Resources.h"

namespace Quorvel {

// The old dictionary is replaced before reading starts, so a failed read also loses the previous
// settings.
ConfigManagerByJson::ConfigManagerByJson(const std::string& JsonPath) {
    _AppSetting = std::make_shared<std::unordered_map<std::string, std::string>>();
    InitAndAnalysisJson(JsonPath);
}

int ConfigManagerByJson::GetAppSettingMaxNumber() const {
    return _AppSetting ? static_cast<int>(_AppSetting->size()) : 0;
}

void ConfigManagerByJson::Fail(const std::string& JsonPath) {
    throw JsonAnalysisException(
        "Quorvel.ConfigManagerByJson/InitAndAnalysisJson()/Json Analysis Exception! ,please Check "
        "Json file Or "
        "Json file Path! Parameter JsonPath= " +
        JsonPath);
}

KeyValuesInfo ConfigManagerByJson::Parse(const std::string& text, const std::string& JsonPath) {
    // Parsing with exceptions off gives a discarded value on bad syntax, so callers see
    // JsonAnalysisException and not the library's own error.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) Fail(JsonPath);
    auto list = j.find("ConfigInfo");
    if (list == j.end() || !list->is_array()) Fail(JsonPath);
    KeyValuesInfo info;
    for (const auto& item : *list) {
        if (!item.is_object()) Fail(JsonPath);
        auto key = item.find("Key");
        auto value = item.find("Value");
        if (key == item.end() || !key->is_string() || value == item.end() || !value->is_string())
            Fail(JsonPath);
        info.ConfigInfo.push_back({key->get<std::string>(), value->get<std::string>()});
    }
    return info;
}

void ConfigManagerByJson::InitAndAnalysisJson(const std::string& JsonPath) {
    if (JsonPath.empty()) return;
    std::shared_ptr<engine::TextAsset> asset = ResourceManager::Load<engine::TextAsset>(JsonPath);
    if (!asset) Fail(JsonPath);
    const KeyValuesInfo info = Parse(asset->text, JsonPath);
    auto& settings = *_AppSetting;
    for (const KeyValuesNode& node : info.ConfigInfo) {
        // A key given twice makes the whole file unreadable rather than letting one value win.
        if (!settings.emplace(node.Key, node.Value).second) {
            // Emptied before throwing, so no half-read settings stay behind in the shared
            // dictionary.
            settings.clear();
            Fail(JsonPath);
        }
    }
}

}  // namespace Quorvel
