#pragma once
#include <vector>

#include "engine/core/SceneSystem.h"

namespace engine {

class Animator;
class Scene;

// Advances the enabled animators of a scene in the animate stage, in creation order.
class AnimatorSystem : public SceneSystem {
public:
    explicit AnimatorSystem(Scene& scene) : scene_(scene) {}
    void OnAnimate() override;
    void Add(Animator& a);
    void Remove(Animator& a);

private:
    Scene& scene_;
    std::vector<Animator*> animators_;
    std::vector<Animator*> scratch_;
    bool sorted_ = true;
};

}  // namespace engine
