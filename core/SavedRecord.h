#pragma once
#include <cstdio>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

// A small record kept as JSON in the persistent data folder (the player's settings, the best
// run). A missing file gives the defaults; a broken one gives the defaults with a warning and
// is kept beside as "<name>.bad", so nothing is lost silently.
template <class T>
class SavedRecord {
public:
    static std::string PathOf(const std::string& fileName) {
        return engine::Paths::Join(engine::Paths::PersistentData(), fileName);
    }

    static T Load(const std::string& fileName) {
        T record;
        const std::string path = PathOf(fileName);
        if (!engine::Files::Exists(path)) return record;
        std::string error;
        std::optional<std::string> text = engine::Files::ReadAll(path, &error);
        T read;
        if (text && engine::JsonUtility::FromJsonOverwrite(*text, read, &error)) return read;
        const std::string kept = path + ".bad";
        std::remove(kept.c_str());
        const bool moved = std::rename(path.c_str(), kept.c_str()) == 0;
        engine::Log::Warning("{}: unreadable ({}); using the defaults{}", path,
                             error.empty() ? "broken" : error,
                             moved ? ", the old file is kept as " + kept : "");
        return record;
    }

    // Writes through a temporary file and a rename; false with a warning when it cannot.
    static bool Save(const std::string& fileName, const T& record) {
        try {
            engine::Files::WriteAtomic(PathOf(fileName), engine::JsonUtility::ToJson(record, true));
            return true;
        } catch (const engine::IoError& e) {
            engine::Log::Warning("{}: cannot save: {}", PathOf(fileName), e.what());
            return false;
        }
    }
};
