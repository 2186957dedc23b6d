#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Scene.h"

namespace engine {

class SpriteRenderer;

// Implemented by components that take animation events: the animator calls it on every
// component of its object that implements it, with the event's handler name and text. Return
// true when the handler name is one of yours; an event nobody takes logs one warning per name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(const std::string& handler, const std::string& text) = 0;
};

// Plays the clips of a controller on the SpriteRenderer of its object: one state per clip,
// parameters by name or by StringToHash id. It advances on scaled time in the animate stage
// (or by Advance); each advance shows the frame at the clip time and calls the events whose
// time was passed, once per pass, also when a long frame passes several loops.
class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    // Playback rate; 0 holds the clip, negative counts as 0.
    float speed = 1;

    // Changes the controller: parameters take their defaults and the default state plays.
    void SetController(std::shared_ptr<AnimatorController> c);
    const AnimatorController* runtimeAnimatorController() const { return controller.get(); }
    // The controller's parameters (empty without a controller).
    const std::vector<AnimatorControllerParameter>& parameters() const;
    int parameterCount() const { return static_cast<int>(parameters().size()); }

    // Plays a state from `normalizedTime` (fraction of the clip); with the default, a state
    // already playing goes on and another starts from its beginning. An unknown state logs a
    // warning and changes nothing.
    void Play(const std::string& stateName,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    bool HasState(const std::string& stateName) const;
    // The clip playing; nullptr before any.
    const AnimationClip* currentClip() const { return clip_; }
    // Seconds into the current clip (within one loop).
    float clipTime() const;
    // Loops played plus the fraction of the current one.
    float normalizedTime() const;

    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    float GetFloat(int id) const;
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;

    // The id of a parameter or state name (32-bit FNV-1a).
    static int StringToHash(std::string_view name);

    // Moves the clip on by `seconds` (times speed), shows its frame and calls passed events.
    void Advance(float seconds);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Animator>& f);

private:
    friend class AnimatorSystem;
    struct Value {
        AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
        float value = 0;
    };
    void ResetParameters();
    Value* FindValue(int id, AnimatorControllerParameterType type, const char* what);
    const Value* FindValue(int id) const;
    Value* FindSlot(int id);
    void ShowFrame();
    // With the current clip's length, worked out once per advance.
    void ShowFrame(double clipLength);
    using Frames = std::vector<std::shared_ptr<Sprite>>;
    // The frames of the current clip for the facing.
    const Frames& PickFrames();
    // Whether the frame on show stays the frame due at the current time; `frames` is set when
    // the pick was made on the way.
    bool FrameStays(const Frames*& frames);
    // Asks the memory for the fields an advance reads.
    void PrefetchOwn() const;
    // Asks the memory for what the next advance reads of this animator's neighbours (its
    // renderer's life and sprite), once this animator's own fields are at hand.
    void PrefetchNeighbours() const;
    // Keeps the direction values in step after a parameter write.
    void MirrorDirection(int id, float value);
    float ClipTimeAt(double clipLength) const;
    void FireEvents(double from, double to, bool includeFrom, double clipLength);
    void Dispatch(const AnimationEvent& e);

    // What every advance reads sits together, right after the public fields.
    const AnimatorController* appliedController_ = nullptr;
    const AnimationClip* clip_ = nullptr;
    double time_ = 0;    // seconds since the clip started, unwrapped
    bool fresh_ = true;  // no advance since Play: an event at the start time is due
    int directionSet_ = 0;
    uint64_t playCount_ = 0;
    // The "Horizontal" and "Vertical" values, kept beside the clip state so that picking the
    // frame set needs no parameter lookup.
    float directionX_ = 0, directionY_ = 0;
    // The frame set picked for the facing, and the animate stage's walk this advance is part
    // of (0 outside it).
    AnimationClip::FramePick pick_;
    uint64_t pass_ = 0;
    // What was last put on the renderer, and the clip time up to which the same frame stays:
    // advances before it show nothing new unless the frame set or the renderer changed.
    double showUntil_ = 0;
    const std::vector<std::shared_ptr<Sprite>>* shownFrames_ = nullptr;
    const Sprite* shownSprite_ = nullptr;
    SpriteRenderer* shownOn_ = nullptr;
    // The renderer's sprite field, to be fetched ahead without touching a renderer that may
    // be gone.
    const std::shared_ptr<Sprite>* shownSlot_ = nullptr;
    Weak<SpriteRenderer> sprite_;
    // By parameter id; a controller has a handful, and a flat list refills without allocating
    // when a pooled character gets its controller again.
    std::vector<std::pair<int, Value>> values_;
    std::unordered_set<int> warned_;
    std::unordered_set<std::string> unhandled_;
    std::vector<AnimationEventReceiver*> receivers_;
};

}  // namespace engine
