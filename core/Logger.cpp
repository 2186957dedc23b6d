/*
 * Collects lines in memory and writes them out together through SaveLog, which OnDestroy calls, to
 * the path Init chose.
 */
#include "core/Logger.h"

#include <exception>

#include "engine/core/Clock.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ENGINE_REGISTER_COMPONENT(Logger, "Logger");

void Logger::Init() {
    logMessages.clear();
    const std::string name = "game_log_" + engine::Clock::FormatNow("yyyyMMdd_HHmmss") + ".txt";
    logFilePath = engine::Paths::Join(engine::Paths::PersistentData(), name);
}

void Logger::OnDestroy() { SaveLog(); }

void Logger::AddLog(const std::string& message) { logMessages.push_back(message); }

void Logger::AddLog(const std::vector<std::string>& messages) {
    logMessages.insert(logMessages.end(), messages.begin(), messages.end());
}

void Logger::SaveLog() {
    if (!enable) return;
    std::string text;
    // Saving does not empty the list, so each save writes it from the start.
    for (const std::string& line : logMessages) text += line + "\n";
    // SaveLog runs during destruction, so a failed write is caught and logged here instead of
    // escaping into teardown.
    try {
        engine::Files::WriteAtomic(logFilePath, text);
        engine::Log::Info("日志保存成功: {}", logFilePath);
    } catch (const std::exception& e) {
        engine::Log::Error("日志保存失败: {}", e.what());
    }
}
