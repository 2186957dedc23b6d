#pragma once
#include "engine/core/Log.h"

namespace engine {

// Writes to stderr with a level prefix; lines below its own level are left out, so the log
// may pass them on to other sinks (a counter) without showing them.
class ConsoleSink : public LogSink {
public:
    explicit ConsoleSink(LogLevel level = LogLevel::Info) : level_(level) {}
    void Write(const LogEntry& entry) override;

private:
    LogLevel level_;
};

}  // namespace engine
