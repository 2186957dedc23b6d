#include "core/SoundEffects.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

bool SoundEffects::Play(const std::string& name) {
    const engine::AudioClip* clip = Clip(name);
    if (!clip) return false;
    engine::Audio::backend().Play(*clip, false, std::clamp(volume, 0.0f, 1.0f));
    return true;
}

const engine::AudioClip* SoundEffects::Clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    if (missing_.count(name)) return nullptr;
    engine::ReadContext ctx("SoundEffects");
    auto clip = engine::AudioClip::Load("Audio/Sfx/" + name, ctx);
    if (!clip) {
        missing_.insert(name);
        engine::Log::Warning("SoundEffects: no effect \"{}\": {}", name, ctx.ErrorText());
        return nullptr;
    }
    return (clips_[name] = std::move(clip)).get();
}
