#pragma once
#include <optional>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Log.h"

// A small record kept as JSON in the persistent data folder (the player's settings, the best
// run). A missing file gives the defaults with a warning; a broken one is first copied beside
// as "<name>.bad", then replaced by the defaults, so nothing is lost silently. Every write goes
// through the engine's atomic writer.
template <class T>
class SavedRecord {
public:
    static std::string PathOf(const std::string& fileName) {
        return engine::Paths::Join(engine::Paths::PersistentData(), fileName);
    }

    static T Load(const std::string& fileName) {
        const std::string path = PathOf(fileName);
        if (!engine::Files::Exists(path)) {
            engine::Log::Warning("{}: not there yet; using the defaults", path);
            return T{};
        }
        std::string error;
        std::optional<std::string> text = engine::Files::ReadAll(path, &error, kMaxBytes);
        T read;
        if (text && engine::JsonUtility::FromJsonOverwrite(*text, read, &error)) return read;
        if (error.empty()) error = "unreadable";
        // Without a copy of the broken file the defaults must not take its place.
        if (!text) {
            engine::Log::Warning("{}: {}; using the defaults and leaving the file as it is", path,
                                 error);
            return T{};
        }
        const std::string kept = path + ".bad";
        try {
            engine::Files::WriteAtomic(kept, *text);
        } catch (const engine::IoError& e) {
            engine::Log::Warning("{}: {}; using the defaults, but the file stays as it is ({})",
                                 path, error, e.what());
            return T{};
        }
        engine::Log::Warning("{}: {}; using the defaults, the old file is kept as {}", path, error,
                             kept);
        Save(fileName, T{});
        return T{};
    }

    // Writes through the atomic writer; false with a warning when it cannot.
    static bool Save(const std::string& fileName, const T& record) {
        try {
            engine::Files::WriteAtomic(PathOf(fileName), engine::JsonUtility::ToJson(record, true));
            return true;
        } catch (const engine::IoError& e) {
            engine::Log::Warning("{}: cannot save: {}", PathOf(fileName), e.what());
            return false;
        }
    }

private:
    // A record is a few lines; anything far larger is not one of ours.
    static constexpr size_t kMaxBytes = 64 * 1024;
};
