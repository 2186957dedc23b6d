#pragma once
#include <functional>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Sits beside a character's animator and turns the clips' named events into calls of the
// skill system, which installs the two handlers.
class AnimationEventsHandler : public engine::Component, public engine::AnimationEventReceiver {
public:
    // "Shoot" and "Hit" call attackHandler, "Finsh" calls finshHandler; every call is logged.
    void AnimationEventHandler(const std::string& eventName);
    // The animator's entry point: takes events whose handler is "AnimationEventHandler".
    bool OnAnimationEvent(const std::string& handler, const std::string& text) override;

    static void Reflect(engine::Fields<AnimationEventsHandler>&) {}

    std::function<int()> attackHandler;
    std::function<int()> finshHandler;
};
