/*
 * Passes each log line to a shared list of sinks and implements the sinks that print, count,
 * append to a file or capture. Log::Write filters by level, builds one entry and hands it to the
 * sinks in the order they were added. One mutex guards the list and stays locked during the
 * writes, so lines from several threads do not mix.
 */
#include "engine/core/Log.h"
#include "engine/core/CaptureSink.h"
#include "engine/core/ConsoleSink.h"
#include "engine/core/CountingSink.h"
#include "engine/core/FileSink.h"
#include "engine/core/ScopedLogCapture.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Not recursive: a sink that logs, or adds or removes sinks, from its own Write would lock it
// twice on one thread.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::shared_ptr<LogSink>>& Sinks() {
    // Logging works before any setup because the list starts with a console sink; ClearSinks
    // removes that one too.
    static std::vector<std::shared_ptr<LogSink>> sinks = {std::make_shared<ConsoleSink>()};
    return sinks;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warning] ";
        case LogLevel::Error: return "[error] ";
        default: return "";
    }
}

}  // namespace

void ConsoleSink::Write(const LogEntry& entry) {
    // The sink's own threshold, applied after the log's global level.
    if (entry.level < level_) return;
    std::fprintf(stderr, "%s%s\n", Prefix(entry.level), entry.text.c_str());
}

void CountingSink::Write(const LogEntry& entry) {
    const auto i = static_cast<size_t>(entry.level);
    // Relaxed order is enough because each counter stands alone and guards no other data.
    if (i < counts_.size()) counts_[i].fetch_add(1, std::memory_order_relaxed);
}

size_t CountingSink::Count(LogLevel level) const {
    const auto i = static_cast<size_t>(level);
    return i < counts_.size() ? counts_[i].load(std::memory_order_relaxed) : 0;
}

FileSink::FileSink(const std::string& path) {
    // Appends only to a regular file: never through a link, never into a device.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st {};
    // The descriptor is closed here unless fdopen succeeds; from then on the stream owns it and
    // fclose closes both.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !(file_ = ::fdopen(fd, "ab"))) ::close(fd);
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(const LogEntry& entry) {
    if (!file_) return;
    std::fprintf(file_, "%s%s\n", Prefix(entry.level), entry.text.c_str());
    // Flushed after each line, so what was logged before a crash has already left the process's
    // buffer.
    std::fflush(file_);
}

// Matches part of the text alone; the level prefix is added by the printing sinks and is not in
// the entry.
bool CaptureSink::Contains(std::string_view text, LogLevel level) const {
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

bool CaptureSink::Contains(std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; });
}

// Counts matching entries, not occurrences: a line holding the text twice counts once.
size_t CaptureSink::Count(std::string_view text) const {
    return std::count_if(entries.begin(), entries.end(),
                         [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; });
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(SinkMutex());
    Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(SinkMutex());
    auto& sinks = Sinks();
    // Removes each copy of the pointer, so a sink added twice is gone after one call; an absent
    // one changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
    std::lock_guard lock(SinkMutex());
    Sinks().clear();
}

void Log::Write(LogLevel level, std::string text) {
    // Checked again because this function can be called directly, without the formatting helpers.
    if (!Enabled(level)) return;
    LogEntry entry{level, std::move(text)};
    std::lock_guard lock(SinkMutex());
    for (auto& sink : Sinks()) sink->Write(entry);
}

// The other sinks stay in place, so captured lines still reach them.
ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureSink>()) {
    Log::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(sink_); }

}  // namespace engine
