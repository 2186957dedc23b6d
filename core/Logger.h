#pragma once
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/core/Reflection.h"

// Keeps diagnostic lines and writes them, when enabled, to
// "game_log_yyyyMMdd_HHmmss.txt" in the persistent data folder as it is destroyed.
class Logger : public Common::MonoSingleton<Logger> {
public:
    // Empties the list and fixes this process's file name from the clock.
    void Init() override;
    // Writes the file.
    void OnDestroy() override;

    // Records one line.
    void AddLog(const std::string& message);
    // Records each line of the list, in order.
    void AddLog(const std::vector<std::string>& messages);
    // Writes every line to logFilePath when enable is set; a failure is logged, never raised.
    void SaveLog();

    static void Reflect(engine::Fields<Logger>& f) { f.Field("enable", &Logger::enable); }

    std::vector<std::string> logMessages;
    std::string logFilePath;
    bool enable = false;
};
