/*
 * Turns a character's status and facing into animator playback. AnimationController finds the
 * Animator and passes calls on to the TestAnimation it owns, which looks up the clip for the
 * status, plays it, raises a matching bool parameter for a while and writes the facing as two
 * floats. Init must come before updates, which are otherwise ignored. The timer that lowers the
 * bool runs as a routine on the AnimationController, so both classes share its lifetime.
 */
#include "characters/AnimationController.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(AnimationController, "AnimationController");

int TestAnimation::Vertical = engine::Animator::StringToHash("Vertical");
int TestAnimation::Horizontal = engine::Animator::StringToHash("Horizontal");

namespace {
// Compared with squared lengths, so it stands for a distance of about 1e-5.
constexpr float kSameEpsilon = 1e-10f;

float DistanceSquared(engine::Vec2 a, engine::Vec2 b) {
    const engine::Vec2 d = a - b;
    return glm::dot(d, d);
}

// Approximately zero in the sense of the facing reset: below a relative epsilon of itself or
// a few times the smallest positive float.
bool Approximately0(float v) {
    // For a non-zero value the relative term is always smaller than the value itself, so the tiny
    // floor decides: 0.001 gives false, 0 gives true.
    const float a = std::fabs(v);
    return a < std::max(1e-6f * a, std::numeric_limits<float>::min() * 8);
}

std::string WithoutStart(std::string name) {
    // Searches from the beginning after each cut, so pieces that join into a new "Start" go too.
    // "RunStart" becomes "Run".
    for (size_t at = name.find("Start"); at != std::string::npos; at = name.find("Start"))
        name.erase(at, 5);
    return name;
}
}  // namespace

void TestAnimation::Init(engine::Animator* animator, AnimationController* animationController) {
    Parent = animationController;
    lastStatus = CharacterStatus::Idle;
    lastForward = {0, 0};
    _animator = animator;
    // Stays false when there is no animator, which makes Update a no-op instead of a null
    // dereference.
    _initialized = false;
    if (!_animator) {
        engine::Log::Error(
            "Can't find 'Animator' component in scene. Add a character with an Animator (on "
            "\"{}\") so that it can be animated.",
            animationController ? animationController->sceneObject().name() : std::string("?"));
        return;
    }
    // The table depends only on the controller, so a repeated Init with the same one keeps it.
    if (!clipsFrom_ || _animator->controller != clipsFrom_) {
        LoadAnimations();
        clipsFrom_ = _animator->controller;
    }
    _initialized = true;
}

const TestAnimation::ClipTable& TestAnimation::clips() const {
    static const ClipTable none;
    // Without a controller an empty table stands in, so a lookup ends as a missing clip.
    return _animationClips ? *_animationClips : none;
}

void TestAnimation::LoadAnimations() {
    _animationClips.reset();
    const engine::AnimatorController* controller = _animator->runtimeAnimatorController();
    if (!controller) return;
    // One table per controller for the whole process, each entry holding its controller so
    // the clips it points at stay and its address cannot be reused by another.
    struct Cached {
        std::shared_ptr<const engine::AnimatorController> controller;
        std::shared_ptr<const ClipTable> table;
    };
    static std::map<const engine::AnimatorController*, Cached> cache;
    if (auto it = cache.find(controller); it != cache.end() && it->second.controller) {
        _animationClips = it->second.table;
        return;
    }
    auto table = std::make_shared<ClipTable>();
    for (const engine::AnimationClip& clip : controller->animationClips) {
        if (clip.name.find("Loop") != std::string::npos ||
            clip.name.find("End") != std::string::npos)
            continue;
        const auto status = engine::EnumParse<CharacterStatus>(clip.name);
        if (!status || *status == CharacterStatus::None) continue;
        // Points into the controller's own clip list, which must not change once the table is
        // built.
        table->emplace(*status, &clip);
    }
    _animationClips = table;
    // The cache needs shared ownership, which only the animator's own pointer can give; a
    // different runtime controller gets a table that is not cached.
    if (_animator->controller.get() == controller)
        cache[controller] = {_animator->controller, table};
}

void TestAnimation::Update(CharacterStatus characterStatus, engine::Vec2 forward, bool loop) {
    if (!_initialized) return;
    // Non-looping calls always restart the clip, even with the same status and facing.
    if (loop && characterStatus == lastStatus &&
        DistanceSquared(forward, lastForward) < kSameEpsilon)
        return;
    lastStatus = characterStatus;
    // A zero direction keeps the old facing: after (1, 0), stopping with (0, 0) still sends
    // Horizontal = 1.
    if (glm::dot(forward, forward) >= kSameEpsilon) lastForward = forward;
    PlayClicked(characterStatus);
    // An idle character with no facing yet looks down.
    if (Approximately0(lastForward.x) && Approximately0(lastForward.y)) lastForward.y = -1;
    UpdateParams(lastForward);
}

void TestAnimation::PlayClicked(CharacterStatus status) {
    // Comes first so that the previous status's bool is lowered even when the new status has no
    // clip.
    ClearAnimatorParameter();
    const ClipTable& table = clips();
    auto it = table.find(status);
    if (it == table.end()) {
        engine::Log::Error("TestAnimation: the controller of \"{}\" has no clip for the status {}",
                           Parent ? Parent->sceneObject().name() : std::string("?"),
                           engine::EnumName(status));
        return;
    }
    _animator->Play(it->second->name);
    EnableParamIfExist(WithoutStart(it->second->name));
}

void TestAnimation::EnableParamIfExist(const std::string& clipName) {
    for (const engine::AnimatorControllerParameter& p : _animator->parameters()) {
        if (p.name.find(clipName) == std::string::npos) continue;
        // Only the first name containing the text counts; if it is not a bool, the search ends
        // there.
        if (p.type != engine::AnimatorControllerParameterType::Bool) return;
        _animator->SetBool(p.nameHash, true);
        _enabledParam = p.name;
        // On an inactive object no timer is started, and the bool stays up until the next clear.
        if (Parent && Parent->sceneObject().activeInHierarchy()) {
            _loopDelayRoutine = Parent->StartRoutine(DelayOffParameter(LoopDuration));
            _loopDelayRunning = true;
        }
        return;
    }
}

engine::Routine TestAnimation::DelayOffParameter(float delay) {
    co_await engine::WaitForSeconds{delay};
    // Reset before the clear, so that the routine does not try to stop itself while running.
    _loopDelayRunning = false;
    ClearAnimatorParameter();
}

void TestAnimation::ClearAnimatorParameter() {
    // A timer left over from the previous clip would otherwise lower the next clip's bool too
    // early.
    if (_loopDelayRunning && Parent) Parent->StopRoutine(_loopDelayRoutine);
    _loopDelayRunning = false;
    _loopDelayRoutine = {};
    if (!_enabledParam.empty() && _animator) {
        _animator->SetBool(_enabledParam, false);
        _enabledParam.clear();
    }
}

void TestAnimation::UpdateParams(engine::Vec2 forward) {
    _animator->SetFloat(Horizontal, forward.x);
    _animator->SetFloat(Vertical, forward.y);
}

void AnimationController::Reflect(engine::Fields<AnimationController>& f) {
    f.Field("animator", &AnimationController::animator);
}

void AnimationController::Init() {
    if (!animator) animator = GetComponentInChildren<engine::Animator>(true);
    // Created once, so a second Init keeps the clip table already loaded.
    if (!testAnimation) testAnimation = std::make_unique<TestAnimation>();
    testAnimation->Init(animator, this);
}

void AnimationController::AnimationUpdate(CharacterStatus characterStatus, engine::Vec2 forward,
                                          bool loop) {
    if (characterStatus == CharacterStatus::None || !testAnimation) return;
    testAnimation->Update(characterStatus, forward, loop);
}
