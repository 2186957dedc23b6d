#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvel {

// A key-value configuration file that cannot be read (missing, malformed, a key twice).
class JsonAnalysisException : public std::runtime_error {
public:
    JsonAnalysisException() : std::runtime_error("JsonAnalysisException") {}
    explicit JsonAnalysisException(const std::string& message) : std::runtime_error(message) {}
};

struct KeyValuesNode {
    std::string Key;
    std::string Value;
};

struct KeyValuesInfo {
    std::vector<KeyValuesNode> ConfigInfo;
};

// The framework's settings: text keys to text values.
class IConfigManager {
public:
    virtual ~IConfigManager() = default;
    virtual const std::unordered_map<std::string, std::string>& AppSetting() const = 0;
    virtual int GetAppSettingMaxNumber() const = 0;
};

// Reads a text resource {"ConfigInfo": [{"Key": ..., "Value": ...}, ...]} into a dictionary.
class ConfigManagerByJson : public IConfigManager {
public:
    // Starts a new dictionary, then reads `JsonPath` (a resource name); throws
    // JsonAnalysisException when the file cannot be read.
    explicit ConfigManagerByJson(const std::string& JsonPath);

    const std::unordered_map<std::string, std::string>& AppSetting() const override {
        return *_AppSetting;
    }
    int GetAppSettingMaxNumber() const override;

    // Parses the text of a configuration file; throws JsonAnalysisException naming `JsonPath`.
    static KeyValuesInfo Parse(const std::string& text, const std::string& JsonPath);

private:
    void InitAndAnalysisJson(const std::string& JsonPath);
    [[noreturn]] static void Fail(const std::string& JsonPath);

    // Shared by every reader; each new reader replaces it.
    static inline std::shared_ptr<std::unordered_map<std::string, std::string>> _AppSetting;
};

}  // namespace Quorvel
