#include "engine/core/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;
namespace {

std::optional<std::string>& AssetsOverride() {
    static std::optional<std::string> dir;
    return dir;
}

std::optional<std::string>& DataOverride() {
    static std::optional<std::string> dir;
    return dir;
}

std::string ExecutableDir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string FindAssets() {
    if (const char* env = std::getenv("LANTERNFALL_ASSETS"); env && *env) return env;
    // An installed game keeps assets/ beside the executable; a build tree uses the sources.
    const std::string beside = Paths::Join(ExecutableDir(), "assets");
    std::error_code ec;
    if (!ExecutableDir().empty() && fs::is_directory(Paths::Join(beside, "resources"), ec))
        return beside;
#ifdef LF_SOURCE_DIR
    return Paths::Join(LF_SOURCE_DIR, "assets");
#else
    return "assets";
#endif
}

std::string FindData() {
    if (const char* env = std::getenv("LANTERNFALL_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return Paths::Join(xdg, "lanternfall");
    const char* home = std::getenv("HOME");
    return Paths::Join(Paths::Join(home && *home ? home : ".", ".local/share"), "lanternfall");
}

}  // namespace

std::string Paths::Assets() {
    if (!AssetsOverride()) AssetsOverride() = FindAssets();
    return *AssetsOverride();
}

std::string Paths::Streaming() { return Join(Assets(), "streaming"); }

std::string Paths::Resources() { return Join(Assets(), "resources"); }

std::string Paths::PersistentData() {
    if (!DataOverride()) DataOverride() = FindData();
    std::error_code ec;
    fs::create_directories(*DataOverride(), ec);
    return *DataOverride();
}

void Paths::SetAssets(std::string dir) { AssetsOverride() = std::move(dir); }

void Paths::SetPersistentData(std::string dir) { DataOverride() = std::move(dir); }

void Paths::Reset() {
    AssetsOverride().reset();
    DataOverride().reset();
}

std::string Paths::Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
}

std::optional<std::string> Files::ReadAll(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        if (error) *error = "read error";
        return std::nullopt;
    }
    return ss.str();
}

void Files::WriteAtomic(const std::string& path, const std::string& data) {
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw IoError(path + ": " + std::strerror(errno));
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    const int savedErrno = errno;
    std::fclose(f);
    if (!written || !flushed) {
        std::remove(temp.c_str());
        throw IoError(path + ": " + std::strerror(savedErrno));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        std::remove(temp.c_str());
        throw IoError(path + ": " + std::strerror(renameErrno));
    }
    // The rename itself lives in the folder; sync it so a power cut cannot undo the save.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace engine
