// Test entry: headless, in a temporary data folder, with the shipped assets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "lanternfall-test-XXXXXX").string();
    const char* dir = mkdtemp(pattern.data());
    if (!dir) return 2;
    engine::Paths::SetPersistentData(dir);
    setenv("LANTERNFALL_DATA_DIR", dir, 1);
    // Only warnings and errors reach the console; tests capture the rest themselves.
    engine::Log::SetLevel(engine::LogLevel::Info);
    engine::Log::ClearSinks();
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
