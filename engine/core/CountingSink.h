#pragma once
#include <array>
#include <atomic>
#include <cstddef>

#include "engine/core/Log.h"

namespace engine {

// Counts the lines of each level (headless runs report their errors in the exit code).
class CountingSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
    size_t Count(LogLevel level) const;

private:
    std::array<std::atomic<size_t>, 3> counts_{};
};

}  // namespace engine
