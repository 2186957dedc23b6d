/*
 * Forwards SDL's log messages to the engine log and checks the runtime folder that display and
 * sound clients rely on.
 */
#include "engine/app/Platform.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {

void SdlToLog(void*, int category, SDL_LogPriority priority, const char* message) {
    // Tested from the most severe down, so critical messages also count as errors.
    const LogLevel level = priority >= SDL_LOG_PRIORITY_ERROR  ? LogLevel::Error
                           : priority >= SDL_LOG_PRIORITY_WARN ? LogLevel::Warning
                                                               : LogLevel::Info;
    if (!Log::Enabled(level)) return;
    Log::Write(level, fmt::format("SDL ({}): {}", category, message ? message : ""));
}

}  // namespace

void Platform::RouteLibraryMessages() {
    SDL_LogSetOutputFunction(SdlToLog, nullptr);
}

bool Platform::HasRuntimeDir() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The order matters: stat must not see a null pointer, and st_mode counts only after stat
    // succeeds.
    return dir && *dir && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace engine
