#pragma once
#include <memory>

#include "core/MonoSingleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"

// The game's one music channel: a looping sound source on the manager's own object.
class SoundManager : public Common::MonoSingleton<SoundManager> {
public:
    // Adds a sound source when none is set, then switches looping on.
    void Init() override;
    // Play(bgm).
    void PlayDefaultSound();
    // Restarts the source with `clip` from the beginning; a missing clip only warns.
    void Play(const std::shared_ptr<engine::AudioClip>& clip);
    // Pauses a playing source, keeping its position.
    void Stop();
    // Resumes a paused source that has a clip.
    void Resume();

    static void Reflect(engine::Fields<SoundManager>& f) {
        f.Field("audioSource", &SoundManager::audioSource).Field("bgm", &SoundManager::bgm);
    }

    engine::AudioSource* audioSource = nullptr;
    std::shared_ptr<engine::AudioClip> bgm;
};
