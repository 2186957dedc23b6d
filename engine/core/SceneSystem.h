#pragma once

namespace engine {

// A per-scene service the frame loop calls at its stages (physics world, animators, renderer).
// Made on first use by Scene::GetSystem.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Lower runs first within a stage.
    virtual int order() const { return 0; }
    // First in the frame: input and the UI event system.
    virtual void OnInput() {}
    // Right after the components' per-frame steps.
    virtual void OnUpdate() {}
    // After the routines have run: tweens.
    virtual void OnTweens() {}
    // Physics: one fixed step of `dt` seconds; may run several times per frame or none.
    virtual void OnFixedStep(float dt) { (void)dt; }
    // After physics, before the components' late per-frame step: animators.
    virtual void OnAnimate() {}
    // Last but for deferred destroys: drawing.
    virtual void OnRender() {}
};

}  // namespace engine
