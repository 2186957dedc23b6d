#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

// Raised when a file cannot be written.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the game finds its files. Each folder can be overridden by a setter (tests, flags)
// or by the environment: LANTERNFALL_ASSETS (the assets folder holding streaming/ and
// resources/) and LANTERNFALL_DATA_DIR (the persistent data folder).
class Paths {
public:
    // assets/: the root of shipped files.
    static std::string Assets();
    // assets/streaming: the shipped files read whole (the index files).
    static std::string Streaming();
    // assets/resources: templates, data assets, tables, settings.
    static std::string Resources();
    // $XDG_DATA_HOME/lanternfall (default ~/.local/share/lanternfall); created on first use.
    static std::string PersistentData();

    static void SetAssets(std::string dir);
    static void SetPersistentData(std::string dir);
    // Forgets the overrides (the environment is read again).
    static void Reset();

    // Joins two path parts with one separator.
    static std::string Join(const std::string& a, const std::string& b);
};

class Files {
public:
    // Reads a whole file; none when it cannot be read, is not a regular file or holds more than
    // maxBytes (the reason goes to *error).
    static std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr,
                                              size_t maxBytes = SIZE_MAX);
    // Writes a whole file through a temporary file and a rename, so a crash never leaves half
    // a file. The temporary file has a fixed name beside the target (TempPathOf), so a process
    // killed mid-save leaves at most that one file, which the next save replaces. Creates
    // missing parent folders. Refuses a target that exists and is not a regular file (a
    // directory, a device, a symbolic link). Throws IoError naming the file and the OS reason.
    static void WriteAtomic(const std::string& path, const std::string& data);
    // The temporary file WriteAtomic writes before renaming it to `path`.
    static std::string TempPathOf(const std::string& path);
    static bool Exists(const std::string& path);
    // Called with the target after each successful WriteAtomic (the browser build copies its
    // data folder to the browser's storage then); nullptr for none, the default.
    static void SetWriteObserver(void (*observer)(const std::string& path));
};

}  // namespace engine
