/*
 * Plays sound effects by name, loading each clip on first use and dropping a repeat of the same
 * name that comes within minInterval.
 */
#include "core/SoundEffects.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

bool SoundEffects::Play(const std::string& name) {
    Effect* effect = Find(name);
    if (!effect) return false;
    // Unscaled time, so slowing or pausing game time does not stretch the gap between repeats.
    const double now = engine::Time::unscaledTime();
    // A clock that went back (a reset) does not hold the effect back.
    if (now >= effect->lastPlayed && now - effect->lastPlayed < minInterval) return false;
    effect->lastPlayed = now;
    engine::Audio::backend().Play(*effect->clip, false, std::clamp(volume, 0.0f, 1.0f));
    return true;
}

SoundEffects::Effect* SoundEffects::Find(const std::string& name) {
    if (auto it = effects_.find(name); it != effects_.end()) return &it->second;
    if (missing_.count(name)) return nullptr;
    engine::ReadContext ctx("SoundEffects");
    auto clip = engine::AudioClip::Load("Audio/Sfx/" + name, ctx);
    if (!clip) {
        // Remembered, so later calls for this name neither try the load again nor repeat the
        // warning.
        missing_.insert(name);
        engine::Log::Warning("SoundEffects: no effect \"{}\": {}", name, ctx.ErrorText());
        return nullptr;
    }
    Effect& e = effects_[name];
    e.clip = std::move(clip);
    return &e;
}
