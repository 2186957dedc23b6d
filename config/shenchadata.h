#pragma once
#include <memory>
#include <string>

#include "engine/core/Reflection.h"

// The stored answer of the consent screen: "shenchadata.json" in the persistent data folder,
// else the shipped data asset "shenchadata".
class shenchadata {
public:
    // The full path of the stored file.
    static std::string GetFilePath();
    // The stored record; the shared default asset when there is no file, or when the file is
    // not a valid JSON object, its tongyi is not true or false, it is not a regular file or it
    // is larger than kMaxFileSize (a warning, and the file is left as it is); none when the
    // default asset is missing too.
    static std::shared_ptr<shenchadata> LoadData();
    // Writes {"tongyi":true|false} through a temporary file and a rename; throws
    // engine::IoError when the folder cannot be written.
    void SaveData() const;

    static void Reflect(engine::Fields<shenchadata>& f) { f.Field("tongyi", &shenchadata::tongyi); }

    bool tongyi = false;
    // A stored record is a few bytes; anything much larger is not one and is not read whole.
    static constexpr size_t kMaxFileSize = 64 * 1024;
};
