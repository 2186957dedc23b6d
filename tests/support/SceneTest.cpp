/*
 * Gives a test its own assets folder for the lifetime of one object, then puts the previous path
 * back and deletes the folder. The resource cache is cleared after each switch, so nothing loaded
 * from one folder is served for the other.
 */
#include "support/SceneTest.h"

#include <cstdlib>
#include <fstream>

#include "engine/core/Layers.h"

TempAssets::TempAssets() {
    previous_ = engine::Paths::Assets();
    std::string pattern = (std::filesystem::temp_directory_path() / "lanternfall-assets-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ + "/resources/settings");
    std::filesystem::create_directories(root_ + "/streaming");
    // The shipped layer names, so that templates may name layers.
    std::filesystem::copy_file(previous_ + "/resources/settings/Layers.json",
                               root_ + "/resources/settings/Layers.json");
    engine::Paths::SetAssets(root_);
    engine::Resources::ClearCache();
}

TempAssets::~TempAssets() {
    engine::Paths::SetAssets(previous_);
    engine::Resources::ClearCache();
    // The error_code form keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TempAssets::Write(const std::string& relative, const std::string& text) {
    // "streaming/a.json" lands in streaming/, "a.json" in resources/.
    const bool streaming = relative.rfind("streaming/", 0) == 0;
    const std::string path = root_ + (streaming ? "/" : "/resources/") + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
