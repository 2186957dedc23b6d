/*
 * Plays music through a single looping audio source: starting a clip cuts off the one before,
 * while stopping and resuming pause and unpause it. Playback calls do nothing until a source is
 * set, either through the reflected field or by Init.
 */
#include "core/SoundManager.h"

#include "core/PlayerSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(SoundManager, "SoundManager");

void SoundManager::Init() {
    if (!audioSource) audioSource = sceneObject().AddComponent<engine::AudioSource>();
    audioSource->loop = true;
    audioSource->SetVolume(PlayerSettings::Current().musicVolume);
}

void SoundManager::PlayDefaultSound() { Play(bgm); }

void SoundManager::Play(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) {
        engine::Log::Warning("SoundManager: the audio clip is null");
        return;
    }
    if (!audioSource) return;
    audioSource->Stop();
    audioSource->clip = clip;
    audioSource->Play();
}

void SoundManager::Stop() {
    if (audioSource && audioSource->isPlaying()) audioSource->Pause();
}

void SoundManager::Resume() {
    // Without a clip there is nothing to continue, and a source already playing is left alone.
    if (!audioSource || audioSource->isPlaying() || !audioSource->clip) return;
    audioSource->UnPause();
}
