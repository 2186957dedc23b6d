/*
 * Both readers turn a shipped text file into a map within one Init call: fetch the text, feed it
 * line by line to a fresh parser, then keep the parser's result for GetT. A missing file or a line
 * that breaks the grammar leaves Init as a ConfigurationError.
 */
#pragma once
#include <string>

#include "config/ConfigurationReader.h"
#include "config/ReaderInterface.h"

namespace Common {

// Reads a flat "key=value" file; T is a map from text to text.
template <class T>
class CharacterStatusConfigurationReader : public ReaderInterface<T> {
public:
    const T& GetT() override { return Map; }
    void Init(const std::string& name) override {
        Map.clear();
        std::optional<std::string> text = ConfigurationReader::GetconfigFile(name);
        if (!text) throw ConfigurationError(name + ": no such configuration file");
        FlatConfigurationParser parser;
        ConfigurationReader::Reader(*text, [&](const std::string& line) { parser.BuildMap(line); });
        // Copying by range lets T be another map type than the parser's std::map.
        Map = T(parser.Map.begin(), parser.Map.end());
    }

    T Map;
};

// Reads a sectioned file ([Section] then "key>value" lines).
class SectionedConfigurationReader
    : public ReaderInterface<std::map<std::string, std::map<std::string, std::string>>> {
public:
    const std::map<std::string, std::map<std::string, std::string>>& GetT() override { return Map; }
    void Init(const std::string& name) override {
        std::optional<std::string> text = ConfigurationReader::GetconfigFile(name);
        if (!text) throw ConfigurationError(name + ": no such configuration file");
        SectionedConfigurationParser parser;
        ConfigurationReader::Reader(*text, [&](const std::string& line) { parser.BuildMap(line); });
        // Replaced only after the last line parsed, so a failed Init keeps the former Map, while
        // the flat reader has emptied its own by then.
        Map = std::move(parser.Map);
    }

    std::map<std::string, std::map<std::string, std::string>> Map;
};

}  // namespace Common
