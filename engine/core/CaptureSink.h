#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// Keeps every line in memory; tests read them back.
class CaptureSink : public LogSink {
public:
    void Write(const LogEntry& entry) override { entries.push_back(entry); }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    std::vector<LogEntry> entries;
};

}  // namespace engine
