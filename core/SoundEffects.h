#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/Singleton.h"
#include "engine/audio/AudioClip.h"

// Short sound effects by name, each played once over the music on the engine's audio: "hit",
// "kill", "coin", "levelup", "door", "gameover" (the clips "Audio/Sfx/<name>"). The music stays
// with SoundManager.
class SoundEffects : public Common::Singleton<SoundEffects> {
public:
    // Plays the effect once; true when its clip was handed to the audio (which stays silent
    // without a sound device). The same effect again within `minInterval` seconds of unscaled
    // time plays nothing (a volley of hits would otherwise take every mixer channel). An unknown
    // name warns once and plays nothing.
    bool Play(const std::string& name);
    // Loudness of every effect, 0 to 1.
    float volume = 0.7f;
    float minInterval = 0.05f;

private:
    struct Effect {
        std::shared_ptr<engine::AudioClip> clip;
        double lastPlayed = -1e9;
    };
    Effect* Find(const std::string& name);

    std::unordered_map<std::string, Effect> effects_;
    std::unordered_set<std::string> missing_;
};
