#pragma once
#include <vector>

#include "engine/core/SceneSystem.h"

namespace engine {

class AudioSource;
class Scene;

// Advances the clocks of the playing sources after the per-frame steps.
class AudioSystem : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene) : scene_(scene) {}
    void OnUpdate() override;
    void Add(AudioSource& s);
    void Remove(AudioSource& s);

private:
    Scene& scene_;
    std::vector<AudioSource*> sources_;
};

}  // namespace engine
