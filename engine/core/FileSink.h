#pragma once
#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace engine {

// Appends to a file; opened once, flushed per line so a crash keeps what was logged.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    void Write(const LogEntry& entry) override;
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
};

}  // namespace engine
