/*
 * Turns a sectioned text file into a TransitionMap. Init clears the reader, fetches the text and
 * has it handed line by line to BuildMap, which keeps the open section in mainKey between calls,
 * so the lines must arrive in file order. The factory's GetMap goes through the shared reader
 * factory template, with this reader as the parser.
 */
#include "ai/AIConfigurationReader.h"

#include "ai/StateFactory.h"
#include "config/ConfigurationReader.h"
#include "config/ConfigurationReaderFactory.h"

namespace AI::SFM {

void AIConfigurationReader::Init(const std::string& fileName) {
    Map = TransitionMap();
    mainKey.clear();
    hasSection_ = false;
    const std::optional<std::string> text = Common::ConfigurationReader::GetconfigFile(fileName);
    if (!text) throw FSMConfigurationError(fileName + ": no such AI configuration file");
    int lineNumber = 0;
    Common::ConfigurationReader::Reader(*text, [&](const std::string& line) {
        ++lineNumber;
        try {
            BuildMap(line);
        } catch (const FSMConfigurationError& e) {
            throw FSMConfigurationError(fileName + ", line " + std::to_string(lineNumber) + ": " +
                                        e.what());
        }
    });
}

void AIConfigurationReader::BuildMap(const std::string& raw) {
    const std::string line = Common::ConfigurationReader::Trim(raw);
    if (line.empty()) return;
    if (line[0] == '[') {
        if (line.size() < 2)
            throw FSMConfigurationError("a section header needs a name: \"" + line + "\"");
        mainKey = line.substr(1, line.size() - 2);
        if (!Map.Add(mainKey, TriggerMap()))
            throw FSMConfigurationError("the section \"" + mainKey + "\" appears twice");
        hasSection_ = true;
        return;
    }
    // A flag is needed because "[]" opens a section whose name is empty, so an empty mainKey does
    // not prove that none is open.
    if (!hasSection_)
        throw FSMConfigurationError("an entry before the first section: \"" + line + "\"");
    const size_t at = line.find('>');
    if (at == std::string::npos)
        throw FSMConfigurationError("an entry without \">\": \"" + line + "\"");
    const size_t next = line.find('>', at + 1);
    // Only the text up to a second ">" is the value: "A>B>C" gives the trigger "A" and the state
    // "B".
    std::string value =
        line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (!Map.Find(mainKey)->Add(line.substr(0, at), std::move(value)))
        throw FSMConfigurationError("the trigger \"" + line.substr(0, at) +
                                    "\" appears twice in [" + mainKey + "]");
}

const TransitionMap& AIConfigurationReaderFactory::GetMap(const std::string& fileName) {
    return Common::ConfigurationReaderFactory<TransitionMap, AIConfigurationReader>::GetMap(
        fileName);
}

}  // namespace AI::SFM
