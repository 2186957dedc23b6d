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

// Writes to stderr with a level prefix; lines below its own level are left out, so the log
// may pass them on to other sinks (a counter) without showing them.
class ConsoleSink : public LogSink {
public:
    explicit ConsoleSink(LogLevel level = LogLevel::Info) : level_(level) {}
    void Write(const LogEntry& entry) override;

private:
    LogLevel level_;
};

// Counts the lines of each level (headless runs report their errors in the exit code).
class CountingSink : public LogSink {
public:
    void Write(const LogEntry& entry) override;
    size_t Count(LogLevel level) const;

private:
    std::array<std::atomic<size_t>, 3> counts_{};
};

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

// Keeps every line in memory; tests read them back.
class CaptureSink : public LogSink {
public:
    void Write(const LogEntry& entry) override { entries.push_back(entry); }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    std::vector<LogEntry> entries;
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

// Installs a capture sink for the lifetime of the object (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    CaptureSink& operator*() const { return *sink_; }
    CaptureSink* operator->() const { return sink_.get(); }

private:
    std::shared_ptr<CaptureSink> sink_;
};

}  // namespace engine
