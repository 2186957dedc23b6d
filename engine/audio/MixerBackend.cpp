// The SDL_mixer backend of the audio sources, and the null backend it falls back to.
#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

class NullBackend final : public AudioBackend {
public:
    int Play(const AudioClip&, bool, float) override { return -1; }
    void Pause(int) override {}
    void Resume(int) override {}
    void Stop(int) override {}
    void SetVolume(int, float) override {}
};

constexpr int kChannels = 16;

// One SDL_mixer channel per playing source; a voice id carries the channel and a generation,
// so a stale id never stops the sound that took the channel over.
class MixerBackend final : public AudioBackend {
public:
    MixerBackend() : generation_(kChannels, 0) { Mix_AllocateChannels(kChannels); }
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int Play(const AudioClip& clip, bool loop, float volume) override {
        Mix_Chunk* chunk = ChunkOf(clip);
        if (!chunk) return -1;
        const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) {
            Log::Warning("audio: cannot play {}: {}", clip.file, Mix_GetError());
            return -1;
        }
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        return channel | (++generation_[static_cast<size_t>(channel)] << 8);
    }
    void Pause(int voice) override {
        if (const int c = Channel(voice); c >= 0) Mix_Pause(c);
    }
    void Resume(int voice) override {
        if (const int c = Channel(voice); c >= 0) Mix_Resume(c);
    }
    void Stop(int voice) override {
        if (const int c = Channel(voice); c >= 0) Mix_HaltChannel(c);
    }
    void SetVolume(int voice, float volume) override {
        if (const int c = Channel(voice); c >= 0)
            Mix_Volume(c, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

private:
    int Channel(int voice) const {
        if (voice < 0) return -1;
        const int channel = voice & 0xFF;
        if (channel >= kChannels || generation_[static_cast<size_t>(channel)] != (voice >> 8)) return -1;
        return channel;
    }
    Mix_Chunk* ChunkOf(const AudioClip& clip) {
        if (auto it = chunks_.find(clip.file); it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.file.c_str());
        if (!chunk) Log::Warning("audio: cannot load {}: {}", clip.file, Mix_GetError());
        chunks_[clip.file] = chunk;
        return chunk;
    }

    std::vector<int> generation_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
};

#ifndef __EMSCRIPTEN__

// ALSA prints its complaints (no card, unknown PCM) straight to stderr; route them to the log
// at information level, as the mixer reports the outcome itself. ALSA is looked up at run
// time so that the engine does not link it.
void AlsaToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    if (!Log::Enabled(LogLevel::Info)) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log::Write(LogLevel::Info, fmt::format("audio (ALSA {}:{} {}): {}{}", file ? file : "?", line,
                                           function ? function : "?", text,
                                           err ? fmt::format(" ({})", err) : std::string()));
}

void RouteAlsaMessages() {
    static bool done = false;
    if (done) return;
    done = true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(AlsaToLog);
}
#else
// A browser has no ALSA to quieten.
void RouteAlsaMessages() {}
#endif

NullBackend& Null() {
    static NullBackend null;
    return null;
}
std::unique_ptr<AudioBackend>& Mixer() {
    static std::unique_ptr<AudioBackend> mixer;
    return mixer;
}

}  // namespace

bool Audio::OpenMixer() {
    if (Mixer()) return true;
    // The fallback to silence is said once, however often a caller tries again.
    static bool toldSilent = false;
    auto silent = [](const char* what, const char* reason) {
        if (!toldSilent) Log::Warning("audio: {} ({}); playing silently", what, reason);
        toldSilent = true;
    };
    RouteAlsaMessages();
    // The sound servers' clients need the runtime folder; without it only ALSA can work.
    if (!SDL_getenv("SDL_AUDIODRIVER") && !Platform::HasRuntimeDir() && !Platform::InBrowser())
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silent("no sound device", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        silent("cannot open the sound device", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mixer() = std::make_unique<MixerBackend>();
    return true;
}

void Audio::Close() { Mixer().reset(); }
AudioBackend& Audio::backend() { return Mixer() ? *Mixer() : static_cast<AudioBackend&>(Null()); }
bool Audio::usingMixer() { return Mixer() != nullptr; }

}  // namespace engine
