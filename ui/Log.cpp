/*
 * Formats log lines, filters them by level and state, buffers them and appends them to a file.
 * Write builds a line and passes it to AppendDateToFile, which calls SyncLogCatchToFile when the
 * buffer reaches a multiple of the flush size; that writes the lines through CreateFile and
 * empties the buffer. Settings and buffer are static and unlocked, so calls have to come from one
 * thread at a time. Methods that depend on the configuration run EnsureSetUp first, so callers
 * need no set-up call.
 */
#include "ui/Log.h"

#include <charconv>
#include <fstream>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "ui/ConfigManagerByJson.h"
#include "ui/SysDefine.h"

namespace Quorvel {

namespace {

// A missing key gives an empty text, which Reload then turns into the Stop state or a default
// number.
std::string Setting(const IConfigManager& config, const std::string& key) {
    const auto& settings = config.AppSetting();
    auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
}

// A decimal integer, or `fallback` when the text is empty or no whole number.
int Number(const std::string& text, int fallback) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with the end rejects trailing characters: "12ab" parses as 12 but stops early,
    // so the fallback is returned. A minus sign is accepted; a number too large for int sets ec
    // and gives the fallback.
    return text.empty() || ec != std::errc() || ptr != end ? fallback : value;
}

}  // namespace

void Log::Reload() {
    // Set before the configuration is read, so a log call made during the reading finds the flag
    // set and does not start Reload again.
    setUp_ = true;
    _LiLogArray.clear();
    strLogState.clear();
    strLogMaxCapacity.clear();
    strLogBufferNumber.clear();
    try {
        ConfigManagerByJson config(SysDefine::SYS_PATH_SysConfigJson);
        strLogState = Setting(config, XML_CONFIG_LOG_STATE);
        strLogMaxCapacity = Setting(config, XML_CONFIG_LOG_MAX_CAPACITY);
        strLogBufferNumber = Setting(config, XML_CONFIG_LOG_BUFFER_NUMBER);
    } catch (const JsonAnalysisException& e) {
        // An unreadable configuration counts as an empty one: the log stops.
        engine::Log::Warning("{}", e.what());
    }
    _LogPath = engine::Paths::PersistentData() + "//" + XML_CONFIG_LOG_DEFAULT_PATH;
    if (strLogState == "Develop")
        _LogState = State::Develop;
    else if (strLogState == "Speacial")
        _LogState = State::Speacial;
    else if (strLogState == "Deploy")
        _LogState = State::Deploy;
    else
        _LogState = State::Stop;
    _LogMaxCapacity = Number(strLogMaxCapacity, LOG_DEFAULT_MAX_CACITY_NUMBER);
    _LogBufferMaxNumber = Number(strLogBufferNumber, LOG_DEFAULT_MAX_LOG_BUFFER_NUMBER);
    // A flush size below one would divide by zero at every line; such a file gets the default.
    if (_LogBufferMaxNumber < 1) {
        engine::Log::Warning(
            "Quorvel.Log: LogBufferNumber {} is below 1; lines are written one by one",
            _LogBufferMaxNumber);
        _LogBufferMaxNumber = LOG_DEFAULT_MAX_LOG_BUFFER_NUMBER;
    }
}

void Log::EnsureSetUp() {
    if (!setUp_) Reload();
}

const char* Log::StateName(State state) {
    switch (state) {
        case State::Develop:
            return "Develop";
        case State::Speacial:
            return "Speacial";
        case State::Deploy:
            return "Deploy";
        case State::Stop:
            break;
    }
    return "Stop";
}

void Log::Write(const std::string& writeFileDate, Level level) {
    EnsureSetUp();
    if (_LogState == State::Stop) return;
    // Bounds the memory the buffer takes: at capacity the waiting lines are discarded without
    // reaching the file. With a flush size of 1 the buffer is emptied after each append, so a
    // positive capacity is never reached.
    if (static_cast<int>(_LiLogArray.size()) >= _LogMaxCapacity) _LiLogArray.clear();
    if (writeFileDate.empty()) return;
    std::string line = std::string(StateName(_LogState)) + "|" + engine::Clock::FormatNow("HH:mm") +
                       "|   " + writeFileDate + "\r\n";
    // The level is matched against the state: High passes in each state but Stop, Special in
    // Develop and Speacial, Low in Develop only. In Deploy, for example, a Special line is built
    // and then dropped.
    bool passes = false;
    switch (level) {
        case Level::High:
            line = LOG_ImportTIPS + line;
            passes = true;
            break;
        case Level::Special:
            line = LOG_WarningTIPS + line;
            passes = _LogState == State::Develop || _LogState == State::Speacial;
            break;
        case Level::Low:
            passes = _LogState == State::Develop;
            break;
    }
    if (passes) AppendDateToFile(line);
}

void Log::AppendDateToFile(const std::string& writeFileDate) {
    EnsureSetUp();
    if (writeFileDate.empty()) return;
    _LiLogArray.push_back(writeFileDate);
    // With a flush size of 3, the first two lines wait and the third writes all three. The modulo
    // relies on Reload keeping the flush size at 1 or more.
    if (_LiLogArray.size() % static_cast<size_t>(_LogBufferMaxNumber) == 0) SyncLogCatchToFile();
}

void Log::SyncLogCatchToFile() {
    EnsureSetUp();
    if (!_LogPath.empty())
        for (const std::string& line : _LiLogArray) CreateFile(_LogPath, line);
    // Emptied even when the file could not be opened, so failed lines are not tried again and do
    // not pile up.
    _LiLogArray.clear();
}

void Log::CreateFile(const std::string& pathAndName, const std::string& info) {
    // Binary mode keeps the "\r\n" of a line as it is on each platform. Since Write already ends
    // its lines that way, the '\n' added below leaves a blank line after each entry.
    std::ofstream file(pathAndName, std::ios::app | std::ios::binary);
    if (!file) {
        engine::Log::Warning("Quorvel.Log: cannot append to {}", pathAndName);
        return;
    }
    file << info << '\n';
}

// The pointer refers to the live buffer, so a later write, flush or clear changes what the caller
// sees.
const std::vector<std::string>* Log::QueryAllDateFromLogBuffer() {
    return _LiLogArray.empty() ? nullptr : &_LiLogArray;
}

int Log::QueryLogBufferCount() {
    return static_cast<int>(_LiLogArray.size());
}

void Log::ClearLogBufferAllDate() {
    _LiLogArray.clear();
}

Log::State Log::logState() {
    EnsureSetUp();
    return _LogState;
}

const std::string& Log::logPath() {
    EnsureSetUp();
    return _LogPath;
}

int Log::logMaxCapacity() {
    EnsureSetUp();
    return _LogMaxCapacity;
}

int Log::logBufferMaxNumber() {
    EnsureSetUp();
    return _LogBufferMaxNumber;
}

}  // namespace Quorvel
