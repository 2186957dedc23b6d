#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FieldsFwd.h"
#include "engine/core/JsonFwd.h"
#include "engine/core/Math.h"
#include "engine/core/ReadContext.h"
#include "engine/render/Sprite.h"

namespace engine {

ENGINE_ENUM(AnimatorControllerParameterType, Float, Bool)

// A parameter of a controller; `nameHash` is Animator::StringToHash(name).
struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
    int nameHash = 0;

    static void Reflect(Fields<AnimatorControllerParameter>& f);
};

// At `time` seconds into its clip, calls the handler named `handler` with `text` on the
// components of the animator's object.
struct AnimationEvent {
    float time = 0;
    std::string handler;
    std::string text;

    static void Reflect(Fields<AnimationEvent>& f);
};

// Frames shown while the "Horizontal" and "Vertical" floats point closest to `direction`.
struct DirectionalFrames {
    Vec2 direction{0, -1};
    std::vector<std::string> frames;
    std::vector<std::shared_ptr<Sprite>> sprites;  // resolved from `frames` at load

    // How closely a unit vector points along `direction` (-1.5 for a zero `direction`); the
    // unit of `direction` is kept until `direction` changes.
    float DotWith(Vec2 unitDirection) const;

    static void Reflect(Fields<DirectionalFrames>& f);

private:
    // A zero vector's unit is none.
    mutable Vec2 unitOf_{0, 0};
    mutable Vec2 unit_{0, 0};
    mutable bool unitZero_ = true;
};

// A sequence of sprite frames at a frame rate, looping or holding its last frame, with events.
// The clip lasts frames / frameRate seconds (of its longest frame set).
struct AnimationClip {
    std::string name;
    float frameRate = 12;
    bool loop = true;
    std::vector<std::string> frames;
    std::vector<DirectionalFrames> directions;
    std::vector<AnimationEvent> events;
    std::vector<std::shared_ptr<Sprite>> sprites;  // resolved from `frames` at load

    float length() const;
    // The same length, worked out once per `pass` (a walk over many animators; 0: every call).
    float LengthIn(uint64_t pass) const;
    // Frames of the set that `direction` points closest to (the plain frames for a zero
    // direction or a clip without sets); `lastSet` keeps the set chosen before.
    const std::vector<std::shared_ptr<Sprite>>& FramesFor(Vec2 direction, int& lastSet) const;

    // A set picked for a facing, kept while the facing turns by less than the margin it won
    // by (then no other set can win), so a crowd turning a little each frame picks in O(1).
    struct FramePick {
        uint64_t layout = 0;  // of the clip it was made on; 0 for none
        Vec2 unit{0, 0};
        float roomSquared = -1;  // below 0: pick again
    };
    // The same frames as FramesFor. `pass` numbers a walk over many animators: the sets'
    // facings are checked for changes once per pass (0: every call).
    const std::vector<std::shared_ptr<Sprite>>& FramesFor(Vec2 direction, int& lastSet,
                                                          FramePick& pick, uint64_t pass) const;

    static void Reflect(Fields<AnimationClip>& f);

private:
    // A number that changes whenever the sets' facings do, checked once per pass; numbers are
    // never shared by clips of different facings.
    uint64_t Layout(uint64_t pass) const;
    const std::vector<std::shared_ptr<Sprite>>& FramesOfSet(int& lastSet) const;
    mutable std::vector<Vec2> checkedFacings_;
    mutable uint64_t layout_ = 0;
    mutable uint64_t checkedIn_ = 0;
    mutable float passLength_ = 0;
    mutable uint64_t lengthIn_ = 0;
};

// The parameters and clips (one state per clip, named after it) of animators. Loaded from
// "<path>.controller.json" under the resources folder:
//   {"parameters": [{"name": "Horizontal", "type": "Float"}, {"name": "Walk", "type": "Bool"}],
//    "clips": [{"name": "Walk", "frameRate": 8, "loop": true,
//               "directions": [{"direction": [0, -1], "frames": ["sprites/Hero#0", ...]}, ...],
//               "events": [{"time": 0.25, "handler": "AnimationEventHandler", "text": "Shoot"}]}],
//    "defaultState": "Idle"}
// The first clip is the default state unless "defaultState" names another.
class AnimatorController {
public:
    std::string path;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimationClip> animationClips;
    std::string defaultState;

    // The clip of a state; nullptr when there is none.
    const AnimationClip* FindClip(const std::string& name) const;

    // Reads and checks a controller (fields, parameter names, frame paths, event times);
    // none, with every error in ctx, when anything is wrong.
    static std::shared_ptr<AnimatorController> Parse(const Json& j, const std::string& path,
                                                     ReadContext& ctx);
    // Loads once per path; none, with the errors in ctx, when the file is missing or wrong.
    static std::shared_ptr<AnimatorController> Load(const std::string& path, ReadContext& ctx);
    static void ClearCache();

    static void Reflect(Fields<AnimatorController>& f);
};

template <>
struct AssetLoader<AnimatorController> {
    static std::shared_ptr<AnimatorController> Load(const std::string& path, ReadContext& ctx) {
        return AnimatorController::Load(path, ctx);
    }
    static std::string PathOf(const AnimatorController& c) { return c.path; }
};

}  // namespace engine
