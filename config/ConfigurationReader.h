#pragma once
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace Common {

// Raised for a configuration file that is missing or breaks its grammar.
class ConfigurationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fetches shipped text files and feeds them line by line to a line handler.
class ConfigurationReader {
public:
    // The text of a shipped file ("/Name.txt"), or none after logging the name followed by
    // "文件不存在".
    static std::optional<std::string> GetconfigFile(const std::string& filename);
    // Calls handler with each line, split as the resource index files are.
    static void Reader(const std::string& fileContent,
                       const std::function<void(const std::string&)>& handler);
    // The line without white space at either end (the sectioned grammar's first step).
    static std::string Trim(const std::string& s);
};

// Sections of key and value text: [Section] headers, then "key>value" lines (neither part
// trimmed; parts after a second ">" are ignored). Lines are trimmed; empty ones skipped.
class SectionedConfigurationParser {
public:
    // Handles one line; throws ConfigurationError for an entry before any section, an entry
    // without ">", a lone "[", or a repeated section or key.
    void BuildMap(const std::string& line);

    std::map<std::string, std::map<std::string, std::string>> Map;
    std::string mainKey;
    bool hasSection = false;
};

// Flat "key=value" lines, taken as they stand: every line needs an "=" and keys are unique.
class FlatConfigurationParser {
public:
    // Handles one line; throws ConfigurationError for a line without "=" or a repeated key.
    void BuildMap(const std::string& line);

    std::map<std::string, std::string> Map;
};

}  // namespace Common
