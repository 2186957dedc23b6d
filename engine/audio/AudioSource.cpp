/*
 * Keeps the play state and clock of each source in the engine and passes the changes on to the
 * audio backend through a voice id. The clock does not depend on the backend, so a clip takes the
 * same time when nothing sounds. Enabling a source adds it to the scene's AudioSystem, which
 * advances it on every update. The system holds plain pointers, so OnDisable has to take the
 * source out again.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource, "AudioSource");

void AudioSource::Play() {
    // Without this, a restart would leave the earlier voice sounding under the new one.
    ReleaseVoice();
    time_ = 0;
    if (!clip) {
        state_ = AudioState::Stopped;
        return;
    }
    state_ = AudioState::Playing;
    // The voice may be -1; the source still counts as playing and its clock runs.
    voice_ = Audio::backend().Play(*clip, loop, volume);
    voiceLoops_ = loop;
}

void AudioSource::Pause() {
    if (state_ != AudioState::Playing) return;
    state_ = AudioState::Paused;
    if (voice_ >= 0) Audio::backend().Pause(voice_);
}

void AudioSource::UnPause() {
    if (state_ != AudioState::Paused) return;
    state_ = AudioState::Playing;
    if (voice_ >= 0) Audio::backend().Resume(voice_);
}

void AudioSource::Stop() {
    ReleaseVoice();
    state_ = AudioState::Stopped;
    time_ = 0;
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    if (voice_ >= 0) Audio::backend().SetVolume(voice_, volume);
}

void AudioSource::ReleaseVoice() {
    if (voice_ >= 0) Audio::backend().Stop(voice_);
    voice_ = -1;
}

void AudioSource::Advance(float seconds) {
    if (state_ != AudioState::Playing || !clip) return;
    time_ += std::max(0.0f, seconds);
    const float length = clip->length;
    // A clip of unknown length keeps counting until Stop is called.
    if (length <= 0 || time_ < length) return;
    if (loop) {
        // Keeps the overshoot: with a length of 2, a time of 2.3 becomes 0.3.
        time_ = std::fmod(time_, length);
        // The voice was started without looping: start it again.
        if (!voiceLoops_) {
            // Needed when loop was turned on after Play. It happens once, as voiceLoops_ is true
            // from then on.
            ReleaseVoice();
            voice_ = Audio::backend().Play(*clip, true, volume);
            voiceLoops_ = true;
        }
        return;
    }
    Stop();
}

void AudioSource::OnEnable() {
    sceneObject().scene().GetSystem<AudioSystem>().Add(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* s = sceneObject().scene().FindSystem<AudioSystem>()) s->Remove(*this);
}

void AudioSource::OnDestroy() { ReleaseVoice(); }

void AudioSystem::Add(AudioSource& s) {
    // A source listed twice would have its clock advanced twice per frame.
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::Remove(AudioSource& s) {
    auto it = std::find(sources_.begin(), sources_.end(), &s);
    if (it != sources_.end()) sources_.erase(it);
}

void AudioSystem::OnUpdate() {
    const float dt = Time::unscaledDeltaTime();
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt);
}

void AudioSource::Reflect(Fields<AudioSource>& f) {
    f.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume);
}

}  // namespace engine
