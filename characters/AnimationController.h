#pragma once
#include <map>
#include <memory>
#include <string>

#include "characters/CharacterAttributes.h"
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

class AnimationController;

// Plays the clip of a status on an animator and feeds it the facing.
class TestAnimation {
public:
    static int Vertical;
    static int Horizontal;
    static constexpr float LoopDuration = 9999;

    // Without an animator it logs an error and stays uninitialised (Update does nothing).
    void Init(engine::Animator* animator, AnimationController* animationController);
    void Update(CharacterStatus characterStatus, engine::Vec2 forward, bool loop);
    // Plays the clip of `status`; a status without a clip logs an error and plays nothing.
    void PlayClicked(CharacterStatus status);
    // Files the controller's clips by status: names with "Loop" or "End" are skipped, the
    // first clip of a status wins.
    void LoadAnimations();
    void EnableParamIfExist(const std::string& clipName);
    engine::Routine DelayOffParameter(float delay);
    void ClearAnimatorParameter();
    void UpdateParams(engine::Vec2 forward);

    bool initialized() const { return _initialized; }
    using ClipTable = std::map<CharacterStatus, const engine::AnimationClip*>;
    const ClipTable& clips() const;
    const std::string& enabledParam() const { return _enabledParam; }

    AnimationController* Parent = nullptr;
    CharacterStatus lastStatus = CharacterStatus::Idle;
    engine::Vec2 lastForward{0, 0};

private:
    engine::RoutineHandle _loopDelayRoutine;
    bool _loopDelayRunning = false;
    engine::Animator* _animator = nullptr;
    // The table of the controller it was read from, shared by every character of that
    // controller, so a pooled character set up again builds none.
    std::shared_ptr<const ClipTable> _animationClips;
    // The controller _animationClips was read from (held, so its clips stay).
    std::shared_ptr<const engine::AnimatorController> clipsFrom_;
    std::string _enabledParam;
    bool _initialized = false;
};

// A character's animation driver: the clip of its status, the facing parameters.
class AnimationController : public engine::Component {
public:
    // Makes the helper when absent and initialises it with `animator`.
    void Init();
    // Nothing for None; otherwise the helper's Update.
    void AnimationUpdate(CharacterStatus characterStatus, engine::Vec2 forward, bool loop);

    static void Reflect(engine::Fields<AnimationController>& f);

    std::unique_ptr<TestAnimation> testAnimation;
    engine::Animator* animator = nullptr;
};
