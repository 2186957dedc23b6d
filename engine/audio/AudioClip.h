#pragma once
#include <memory>
#include <string>

#include "engine/core/FieldsFwd.h"
#include "engine/core/ReadContext.h"

namespace engine {

// A sound file (OGG Vorbis or WAV) with its length, read from the file's headers.
class AudioClip {
public:
    std::string name;
    std::string path;  // resource path
    std::string file;  // file on disk
    float length = 0;  // seconds
    int frequency = 0;
    int channels = 0;

    // Loads "<path>.ogg" or "<path>.wav" under the resources folder, once per path; none, with
    // the reason in ctx, when neither exists or the file is not a sound the engine reads.
    static std::shared_ptr<AudioClip> Load(const std::string& path, ReadContext& ctx);
    // Reads the headers of a sound file; false with the reason in *error.
    static bool ReadInfo(const std::string& file, AudioClip& out, std::string* error);
    static void ClearCache();
};

template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path, ReadContext& ctx) { return AudioClip::Load(path, ctx); }
    static std::string PathOf(const AudioClip& c) { return c.path; }
};

}  // namespace engine
