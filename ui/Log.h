#pragma once
#include <string>
#include <vector>

namespace Quorvel {

// The framework's file log "VelmorathLog.txt" in the persistent data folder. Its state, buffer
// size and flush size come from "SysConfigInfo"; lines pass by level and state, are buffered
// and appended to the file every `_LogBufferMaxNumber` lines.
class Log {
public:
    enum class State { Develop = 0, Speacial = 1, Deploy = 2, Stop = 3 };
    enum class Level { High = 0, Special = 1, Low = 2 };

    static inline const std::string XML_CONFIG_LOG_PATH = "LogPath";
    static inline const std::string XML_CONFIG_LOG_STATE = "LogState";
    static inline const std::string XML_CONFIG_LOG_MAX_CAPACITY = "LogMaxCapacity";
    static inline const std::string XML_CONFIG_LOG_BUFFER_NUMBER = "LogBufferNumber";
    static inline const std::string XML_CONFIG_LOG_DRIVE_NAME = "LogDriveName";
    static inline const std::string XML_CONFIG_LOG_DEFAULT_PATH = "VelmorathLog.txt";
    static constexpr int LOG_DEFAULT_MAX_CACITY_NUMBER = 2000;
    static constexpr int LOG_DEFAULT_MAX_LOG_BUFFER_NUMBER = 1;
    static inline const std::string LOG_ImportTIPS = "@Important !!! ";
    static inline const std::string LOG_WarningTIPS = "Warning ";

    static void Write(const std::string& writeFileDate, Level level);
    static void Write(const std::string& writeFileDate) { Write(writeFileDate, Level::Low); }
    static void AppendDateToFile(const std::string& writeFileDate);
    static void SyncLogCatchToFile();
    static void CreateFile(const std::string& pathAndName, const std::string& info);

    // The buffer, none when empty.
    static const std::vector<std::string>* QueryAllDateFromLogBuffer();
    static int QueryLogBufferCount();
    static void ClearLogBufferAllDate();

    // Reads "SysConfigInfo" again and empties the buffer (the first use does this itself).
    static void Reload();
    // Forgets the configuration and the buffer; the next use reads the configuration (tests).
    static void Reset() {
        setUp_ = false;
        _LiLogArray.clear();
    }

    static State logState();
    static const std::string& logPath();
    static int logMaxCapacity();
    static int logBufferMaxNumber();
    static const char* StateName(State state);

private:
    static void EnsureSetUp();

    static inline bool setUp_ = false;
    static inline std::vector<std::string> _LiLogArray;
    static inline std::string _LogPath;
    static inline State _LogState = State::Stop;
    static inline int _LogMaxCapacity = LOG_DEFAULT_MAX_CACITY_NUMBER;
    static inline int _LogBufferMaxNumber = LOG_DEFAULT_MAX_LOG_BUFFER_NUMBER;
    static inline std::string strLogState, strLogMaxCapacity, strLogBufferNumber;
};

}  // namespace Quorvel
