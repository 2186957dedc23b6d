/*
 * Finds the game's folders and reads and writes whole files. Each root folder is looked up on
 * first request and then kept in the same slot the setters fill, so a later change to the
 * environment goes unnoticed until Reset. Reads report failure through an empty result and an
 * optional reason, while writes throw IoError. A write goes to a temporary file, is synced,
 * renamed over the target and then announced to the observer.
 */
#include "engine/core/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;
namespace {

// A function-local static, so it is constructed on first use and works even when called during
// static initialisation.
std::optional<std::string>& AssetsOverride() {
    static std::optional<std::string> dir;
    return dir;
}

std::optional<std::string>& DataOverride() {
    static std::optional<std::string> dir;
    return dir;
}

void (*writeObserver)(const std::string& path) = nullptr;

// Empty when the link cannot be read, which FindAssets checks before trusting a path built from
// it.
std::string ExecutableDir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string FindAssets() {
    // A variable set to an empty string counts as unset.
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
    // Without HOME the folder is relative to the working directory: ./.local/share/lanternfall.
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
    // Repeated on each call, so a folder deleted while running comes back. A failure is not
    // reported here; the path is returned regardless.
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
    // "a/" and "/b" give "a/b"; just one slash is dropped.
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
}

std::optional<std::string> Files::ReadAll(const std::string& path, std::string* error,
                                          size_t maxBytes) {
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    // stat follows links, so a link to a regular file can be read, unlike in WriteAtomic. Checking
    // the type before opening matters: opening a pipe could block.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail("is a directory");
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return fail(fmt::format("is too large ({} bytes, at most {})",
                                static_cast<uint64_t>(st.st_size), maxBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    std::ostringstream ss;
    // An empty file sets the fail bit on ss, not on in, so it yields an empty string rather than
    // an error.
    ss << in.rdbuf();
    if (in.bad()) return fail("read error");
    std::string text = ss.str();
    // The file may have grown since it was measured.
    if (text.size() > maxBytes)
        return fail(fmt::format("is too large (more than {} bytes)", maxBytes));
    return text;
}

// "saves/a.json" gives "saves/.a.json.tmp". It stays in the target's folder because rename cannot
// move a file across file systems.
std::string Files::TempPathOf(const std::string& path) {
    const fs::path target(path);
    return (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
}

void Files::WriteAtomic(const std::string& path, const std::string& data) {
    // Throws, so nothing after a call to it runs; cleanup has to come first.
    auto fail = [&](const std::string& reason) { throw IoError(path + ": " + reason); };
    const fs::path target(path);
    // Rejects paths such as "saves/", which end in a separator.
    if (path.empty() || !target.has_filename()) fail("not a file name");
    if (target.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            fail("cannot create the folder " + target.parent_path().string() + ": " + ec.message());
    }
    // Never write through a link or into a device or folder: only a regular file is replaced.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) fail("is a symbolic link; not replacing it");
        if (S_ISDIR(st.st_mode)) fail("is a directory");
        if (!S_ISREG(st.st_mode))
            fail("is not a regular file (a device or a pipe); not replacing it");
    } else if (errno != ENOENT) {
        // A missing target is the normal first save; other errors stop here.
        fail(std::strerror(errno));
    }
    const std::string temp = TempPathOf(path);
    // A stale temporary file (a save killed half-way) is removed; so is anything else by that name.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove " + temp + ": " + std::strerror(errno));
    // O_EXCL makes the open fail if the name has reappeared since the unlink, so the data goes
    // into a newly created file.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) fail(std::strerror(errno));
    size_t done = 0;
    int savedErrno = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked, so the loop continues from done; an interrupted
        // call is simply retried.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            savedErrno = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename, or a power cut could leave the target's name on incomplete
    // data.
    if (!savedErrno && ::fsync(fd) != 0) savedErrno = errno;
    // Runs after a failed write too, so the descriptor is not leaked; the first error is the one
    // kept.
    if (::close(fd) != 0 && !savedErrno) savedErrno = errno;
    if (savedErrno) {
        ::unlink(temp.c_str());
        fail(std::strerror(savedErrno));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Copied because unlink may overwrite errno.
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        fail(std::strerror(renameErrno));
    }
    // The rename itself lives in the folder; sync it so a power cut cannot undo the save.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    // Best effort: the new file is already in place, so a failure here does not fail the save.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (writeObserver) writeObserver(path);
}

void Files::SetWriteObserver(void (*observer)(const std::string& path)) {
    writeObserver = observer;
}

// Errors count as absence, for example when a parent folder may not be searched.
bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace engine
