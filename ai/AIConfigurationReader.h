#pragma once
#include <string>

#include "ai/TransitionMap.h"
#include "config/ReaderInterface.h"

namespace AI::SFM {

// A transition map from a sectioned text file: "[Section]" lines (a state name or "common"),
// each followed by "Trigger>State" lines. Sections and entries keep their file order.
class AIConfigurationReader : public Common::ReaderInterface<TransitionMap> {
public:
    AIConfigurationReader() = default;
    // Reads the shipped file `fileName` ("/Name.txt").
    explicit AIConfigurationReader(const std::string& fileName) { Init(fileName); }

    // Reads and parses the file; throws FSMConfigurationError (naming the file and the line)
    // when it is missing or malformed.
    void Init(const std::string& fileName) override;
    const TransitionMap& GetT() override { return Map; }

    // The line handler: trims the line, skips it when empty, opens a section on "[" (the name
    // drops the first and last character), else adds the parts before and after the first ">"
    // to the current section. Throws for an entry before any section or without ">", a lone
    // "[", or a repeated section or trigger.
    void BuildMap(const std::string& line);

    TransitionMap Map;
    std::string mainKey;

private:
    bool hasSection_ = false;
};

// One reader per file name, read on first request and kept for the process.
class AIConfigurationReaderFactory {
public:
    static const TransitionMap& GetMap(const std::string& fileName);
};

}  // namespace AI::SFM
