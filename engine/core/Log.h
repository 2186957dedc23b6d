#pragma once
#include <fmt/format.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

// One line handed to the sinks.
struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Where log lines go. Sinks are called on the thread that logs.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// The engine log. The level is checked before formatting, so disabled lines cost a compare.
class Log {
public:
    static void SetLevel(LogLevel level) { level_ = level; }
    static LogLevel Level() { return level_; }
    static bool Enabled(LogLevel level) { return level >= level_; }

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    // Writes an already formatted line.
    static void Write(LogLevel level, std::string text);

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... args) {
        if (!Enabled(LogLevel::Info)) return;
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... args) {
        if (!Enabled(LogLevel::Warning)) return;
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... args) {
        if (!Enabled(LogLevel::Error)) return;
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
    }

private:
    static inline LogLevel level_ = LogLevel::Info;
};

}  // namespace engine
