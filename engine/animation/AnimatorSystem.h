#pragma once
#include <cstdint>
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

    size_t animatorCount() const { return slots_.size() - holes_; }

private:
    // By rising creation number. A removed animator leaves a hole that keeps its number, so a
    // pooled one coming back takes its place again without a sort or a shift of the others.
    struct Slot {
        uint64_t sequence = 0;
        Animator* animator = nullptr;
    };
    void Compact();

    Scene& scene_;
    std::vector<Slot> slots_;
    size_t holes_ = 0;
    std::vector<Animator*> scratch_;
};

}  // namespace engine
