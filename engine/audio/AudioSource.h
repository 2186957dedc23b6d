#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Scene.h"

namespace engine {

// Where sound goes. The null backend plays nothing; the mixer backend plays through SDL_mixer.
// The source's state and clock are the engine's own either way.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a clip from its beginning; returns a voice id, or -1 when it cannot play.
    virtual int Play(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
};

// The process's audio output.
class Audio {
public:
    // Opens the sound device through SDL_mixer; without one, logs a warning and keeps the null
    // backend. True when the mixer is in use.
    static bool OpenMixer();
    // Closes the mixer and goes back to the null backend.
    static void Close();
    static AudioBackend& backend();
    static bool usingMixer();
};

enum class AudioState { Stopped, Playing, Paused };

// Plays one clip. Play starts from the beginning, Pause keeps the position, UnPause goes on
// from it, Stop rewinds. `time` advances with unscaled frame time while playing; at the end a
// looping source wraps, another stops.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Sets `volume` (0 to 1) and applies it at once to a voice that is sounding.
    void SetVolume(float value);
    bool isPlaying() const { return state_ == AudioState::Playing; }
    AudioState state() const { return state_; }
    // Seconds into the clip.
    float time() const { return time_; }

    // Moves the clock on (the audio system calls this every frame).
    void Advance(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Fields<AudioSource>& f);

private:
    void ReleaseVoice();
    AudioState state_ = AudioState::Stopped;
    float time_ = 0;
    int voice_ = -1;
    bool voiceLoops_ = false;
    bool awoken_ = false;
};

}  // namespace engine
