/*
 * Finds a sound by resource path and works out its length, channel count and sample rate from the
 * file's headers, decoding no audio. Load tries the .ogg name before the .wav one, passes the
 * first file that exists to ReadInfo and caches the finished clip for the whole process. ReadInfo
 * reads the file into memory and chooses ReadWav or ReadOgg by the leading bytes, so the extension
 * does not decide the format.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <unordered_map>

#include "engine/core/Files.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

// Puts a little-endian number together byte by byte, whatever the host's byte order. The cast to
// uint8_t comes first because a negative char would spread its sign into the higher bytes. The
// caller must know that four bytes exist at this offset.
uint32_t U32(const std::string& d, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(d[at])) | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}
uint16_t U16(const std::string& d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8);
}

bool ReadWav(const std::string& d, AudioClip& out, std::string* error) {
    uint32_t byteRate = 0;
    // The chunks start after the 12 bytes of RIFF, size and WAVE, and each has an 8-byte header.
    for (size_t at = 12; at + 8 <= d.size();) {
        const std::string id = d.substr(at, 4);
        const uint32_t size = U32(d, at + 4);
        if (id == "fmt " && size >= 16 && at + 24 <= d.size()) {
            out.channels = U16(d, at + 10);
            out.frequency = static_cast<int>(U32(d, at + 12));
            byteRate = U32(d, at + 16);
        } else if (id == "data") {
            // The data chunk came before a usable format chunk, so there is no rate to divide by.
            if (byteRate == 0) break;
            // A file cut short counts with the bytes it has, not with the size its header claims.
            const size_t available = std::min<size_t>(size, d.size() - (at + 8));
            // At 176400 bytes per second, 352800 bytes last 2 seconds.
            out.length = static_cast<float>(static_cast<double>(available) / byteRate);
            return true;
        }
        // Chunks are padded to an even size: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (error) *error = "not a WAV file with a format and a data chunk";
    return false;
}

bool ReadOgg(const std::string& d, AudioClip& out, std::string* error) {
    // The identification packet follows the first page's segment table.
    if (d.size() < 28) return false;
    // Byte 26 counts the segments, and the table has one byte for each; with one segment the
    // packet starts at 28.
    const size_t packet = 27 + static_cast<uint8_t>(d[26]);
    if (packet + 16 > d.size() || d.compare(packet, 7, "\x01vorbis") != 0) {
        if (error) *error = "not an OGG Vorbis file";
        return false;
    }
    out.channels = static_cast<uint8_t>(d[packet + 11]);
    out.frequency = static_cast<int>(U32(d, packet + 12));
    // The last page's granule position is the stream's total sample count, so the search runs from
    // the end.
    const size_t last = d.rfind("OggS");
    if (out.frequency <= 0 || last == std::string::npos || last + 14 > d.size()) {
        if (error) *error = "an OGG file without a sample rate or pages";
        return false;
    }
    int64_t granule = 0;
    std::memcpy(&granule, d.data() + last + 6, sizeof granule);
    // A length of 0 means unknown; AudioSource::Advance then never ends the clip.
    out.length = granule > 0 ? static_cast<float>(static_cast<double>(granule) / out.frequency) : 0.0f;
    return true;
}

}  // namespace

bool AudioClip::ReadInfo(const std::string& file, AudioClip& out, std::string* error) {
    auto data = Files::ReadAll(file, error);
    if (!data) return false;
    out.file = file;
    if (data->size() >= 12 && data->compare(0, 4, "RIFF") == 0 && data->compare(8, 4, "WAVE") == 0)
        return ReadWav(*data, out, error);
    if (data->size() >= 4 && data->compare(0, 4, "OggS") == 0) return ReadOgg(*data, out, error);
    if (error) *error = "neither an OGG nor a WAV file";
    return false;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, ReadContext& ctx) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string base = Paths::Join(Paths::Resources(), path);
    for (const char* ext : {".ogg", ".wav"}) {
        const std::string file = base + ext;
        if (!Files::Exists(file)) continue;
        auto clip = std::make_shared<AudioClip>();
        std::string error;
        if (!ReadInfo(file, *clip, &error)) {
            ctx.Error(file + ": " + error);
            // A broken .ogg ends the search, even if a .wav lies beside it. Failures are not
            // cached, so the next Load tries again.
            return nullptr;
        }
        clip->path = path;
        clip->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        cache[path] = clip;
        return clip;
    }
    ctx.Error("\"" + path + "\": no " + base + ".ogg or .wav");
    return nullptr;
}

// Clips still held elsewhere stay alive, but a later Load of the same path makes a new object.
void AudioClip::ClearCache() { Cache().clear(); }

}  // namespace engine
