#pragma once
#include "engine/core/Log.h"

namespace engine {

// Writes to stderr with a level prefix.
class ConsoleSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
};

}  // namespace engine
