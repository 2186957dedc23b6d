/*
 * Turns controller JSON into checked AnimatorController objects and answers, frame by frame, how
 * long a clip lasts and which sprites suit a facing. Load tries a process-wide cache, then reads
 * the file and hands it to Parse, which fills the fields, resolves frame paths to sprites and
 * rejects the whole controller on any error. The clip queries are const but write mutable caches
 * keyed by a pass number, so edits are noticed only under a new number or 0.
 */
#include "engine/animation/AnimatorController.h"

#include <set>
#include <unordered_map>

#include "engine/animation/Animator.h"
#include "engine/core/Files.h"
#include "engine/core/Reflection.h"

namespace engine {
namespace {

std::unordered_map<std::string, std::shared_ptr<AnimatorController>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<AnimatorController>> cache;
    return cache;
}

// A sprite that fails to load still gets its null entry, so out keeps the indexes of paths and
// later bad paths are reported in the same run.
void ResolveFrames(const std::vector<std::string>& paths, std::vector<std::shared_ptr<Sprite>>& out,
                   ReadContext& ctx) {
    out.clear();
    for (size_t i = 0; i < paths.size(); ++i) {
        ReadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
        auto sprite = Sprite::Load(paths[i], ctx);
        if (!sprite) ctx.Error("cannot load the sprite \"" + paths[i] + "\"");
        out.push_back(std::move(sprite));
    }
}

// Rounding room for an event written at the clip's last instant.
constexpr float kEventTimeSlack = 1e-4f;

void CheckClip(AnimationClip& clip, ReadContext& ctx) {
    if (clip.name.empty()) ctx.Error(".name: a clip needs a name");
    // Written as a negated test so that NaN is refused too, as for event times below.
    if (!(clip.frameRate > 0)) ctx.Error(".frameRate: must be above 0");
    {
        ReadContext::Scope s(ctx, ".frames");
        ResolveFrames(clip.frames, clip.sprites, ctx);
    }
    for (size_t i = 0; i < clip.directions.size(); ++i) {
        ReadContext::Scope s(ctx, ".directions[" + std::to_string(i) + "].frames");
        ResolveFrames(clip.directions[i].frames, clip.directions[i].sprites, ctx);
    }
    for (size_t i = 0; i < clip.events.size(); ++i) {
        ReadContext::Scope s(ctx, ".events[" + std::to_string(i) + "]");
        const AnimationEvent& e = clip.events[i];
        // Six frames at 12 per second last 0.5 seconds: an event at 0.5 passes, one at 0.6 is an
        // error.
        if (!(e.time >= 0)) ctx.Error(".time: must not be negative");
        // Past the end an event would fire in some loops and not in others, by frame timing.
        else if (e.time > clip.length() + kEventTimeSlack)
            ctx.Error(".time: after the end of the clip");
        if (e.handler.empty()) ctx.Error(".handler: an event needs a handler name");
    }
}

}  // namespace

float AnimationClip::length() const {
    size_t count = frames.size();
    for (const DirectionalFrames& d : directions) count = std::max(count, d.frames.size());
    if (frameRate <= 0) return 0;
    return static_cast<float>(count) / frameRate;
}

// A change to the frames or rate within a non-zero pass shows only in the next one.
float AnimationClip::LengthIn(uint64_t pass) const {
    if (pass != 0 && pass == lengthIn_) return passLength_;
    lengthIn_ = pass;
    passLength_ = length();
    return passLength_;
}

const std::vector<std::shared_ptr<Sprite>>& AnimationClip::FramesFor(Vec2 direction,
                                                                     int& lastSet) const {
    if (directions.empty()) return sprites;
    const float len = glm::length(direction);
    // Too short a vector has no usable facing, so lastSet stands and a character that stops keeps
    // looking the same way.
    if (len > 1e-5f) {
        const Vec2 d = direction / len;
        float best = -2;
        for (size_t i = 0; i < directions.size(); ++i) {
            const float dot = directions[i].DotWith(d);
            // Strictly greater, so on a tie the set listed first wins.
            if (dot > best) {
                best = dot;
                lastSet = static_cast<int>(i);
            }
        }
    }
    return FramesOfSet(lastSet);
}

const std::vector<std::shared_ptr<Sprite>>& AnimationClip::FramesOfSet(int& lastSet) const {
    // The index may come from a clip with more sets. Both callers have already ruled out an empty
    // directions, where even 0 would be out of range.
    if (lastSet < 0 || lastSet >= static_cast<int>(directions.size())) lastSet = 0;
    const auto& set = directions[static_cast<size_t>(lastSet)].sprites;
    return set.empty() ? sprites : set;
}

// Compares the facings with the copy from the last change and takes a new number only when they
// differ, so picks survive a new pass over unchanged sets.
uint64_t AnimationClip::Layout(uint64_t pass) const {
    // Numbers shared by every clip, so a clip made where another was never matches its picks.
    static uint64_t nextLayout = 0;
    if (pass != 0 && pass == checkedIn_ && layout_ != 0) return layout_;
    checkedIn_ = pass;
    bool same = layout_ != 0 && checkedFacings_.size() == directions.size();
    for (size_t i = 0; same && i < directions.size(); ++i)
        same = checkedFacings_[i] == directions[i].direction;
    if (same) return layout_;
    checkedFacings_.clear();
    for (const DirectionalFrames& d : directions) checkedFacings_.push_back(d.direction);
    // Incremented first, so numbers start at 1 and 0 stays free to mean none.
    layout_ = ++nextLayout;
    return layout_;
}

const std::vector<std::shared_ptr<Sprite>>& AnimationClip::FramesFor(Vec2 direction, int& lastSet,
                                                                     FramePick& pick,
                                                                     uint64_t pass) const {
    if (directions.empty()) return sprites;
    const float len = glm::length(direction);
    if (len > 1e-5f) {
        const Vec2 d = direction / len;
        const uint64_t layout = Layout(pass);
        const Vec2 turn = d - pick.unit;
        // When the pick holds, lastSet is left as it is, so a caller must keep pick and lastSet
        // together. A negative roomSquared always forces a new pick.
        if (pick.layout != layout || !(glm::dot(turn, turn) < pick.roomSquared)) {
            float best = -2, second = -2;
            for (size_t i = 0; i < directions.size(); ++i) {
                const float dot = directions[i].DotWith(d);
                if (dot > best) {
                    second = best;
                    best = dot;
                    lastSet = static_cast<int>(i);
                } else if (dot > second) {
                    second = dot;
                }
            }
            // Each dot moves by at most the turn of the unit facing; half the lead, less the
            // rounding of the dots, is how far the facing may turn before another set could win.
            const float room = (best - second) * 0.5f - 1e-5f;
            // With sets facing (1, 0) and (0, 1) and a facing of (1, 0), room is about 0.5: the
            // pick holds for a turn of up to about 29 degrees, short of the tie at 45. A negative
            // room must not be squared, or it would pass for a margin.
            pick = {layout, d, room > 0 ? room * room : -1.0f};
        }
    }
    return FramesOfSet(lastSet);
}

float DirectionalFrames::DotWith(Vec2 unitDirection) const {
    // Every character facing this way asks each frame; the set's own unit is worked out once
    // per direction it is given.
    if (direction != unitOf_) {
        unitOf_ = direction;
        const float l = glm::length(direction);
        unitZero_ = !(l > 1e-5f);
        if (!unitZero_) unit_ = direction / l;
    }
    // A real dot is about -1 at worst, so -1.5 loses to any set with a facing, yet beats the -2
    // the searches start from.
    return unitZero_ ? -1.5f : glm::dot(unitDirection, unit_);
}

// The pointer leads into animationClips, so it may dangle once that vector grows or shrinks.
const AnimationClip* AnimatorController::FindClip(const std::string& name) const {
    for (const AnimationClip& c : animationClips)
        if (c.name == name) return &c;
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const Json& j,
                                                              const std::string& path,
                                                              ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("a controller is a JSON object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->path = path;
    ReadFields(FieldsOf<AnimatorController>(), c.get(), j, ctx, true);
    if (!ctx.ok()) return nullptr;
    std::set<std::string> names;
    for (size_t i = 0; i < c->parameters.size(); ++i) {
        ReadContext::Scope s(ctx, "parameters[" + std::to_string(i) + "]");
        AnimatorControllerParameter& p = c->parameters[i];
        if (p.name.empty())
            ctx.Error(".name: a parameter needs a name");
        else if (!names.insert(p.name).second)
            ctx.Error(".name: \"" + p.name + "\" is given twice");
        p.nameHash = Animator::StringToHash(p.name);
    }
    // Parameters and clips are named apart: both may hold a "Walk".
    names.clear();
    for (size_t i = 0; i < c->animationClips.size(); ++i) {
        ReadContext::Scope s(ctx, "clips[" + std::to_string(i) + "]");
        CheckClip(c->animationClips[i], ctx);
        if (!c->animationClips[i].name.empty() && !names.insert(c->animationClips[i].name).second)
            ctx.Error(".name: \"" + c->animationClips[i].name + "\" is given twice");
    }
    // Runs before the lookup below. A controller with neither clips nor a default passes with an
    // empty defaultState; a default named without clips is an error.
    if (c->defaultState.empty() && !c->animationClips.empty())
        c->defaultState = c->animationClips.front().name;
    if (!c->defaultState.empty() && !c->FindClip(c->defaultState))
        ctx.Error("defaultState: no clip is named \"" + c->defaultState + "\"");
    if (!ctx.ok()) return nullptr;
    return c;
}

// Only successes enter the cache, so a path that failed is read again on the next call. Callers
// with the same path share one object and see each other's changes.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path,
                                                             ReadContext& ctx) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string file = Paths::Join(Paths::Resources(), path + ".controller.json");
    std::string error;
    auto text = Files::ReadAll(file, &error);
    if (!text) {
        ctx.Error(file + ": cannot read: " + error);
        return nullptr;
    }
    Json j = ParseJson(*text, &error);
    if (j.is_discarded()) {
        ctx.Error(file + ": " + error);
        return nullptr;
    }
    // A context of its own lets Parse judge this file alone, whatever errors ctx already holds.
    ReadContext local(file);
    auto c = Parse(j, path, local);
    if (!c) {
        ctx.AddErrors(local);
        return nullptr;
    }
    cache[path] = c;
    return c;
}

// Controllers still held elsewhere live on; the next Load of their path makes a separate object.
void AnimatorController::ClearCache() {
    Cache().clear();
}

// nameHash is left out because Parse derives it from name.
void AnimatorControllerParameter::Reflect(Fields<AnimatorControllerParameter>& f) {
    f.Field("name", &AnimatorControllerParameter::name)
        .Field("type", &AnimatorControllerParameter::type)
        .Field("defaultFloat", &AnimatorControllerParameter::defaultFloat)
        .Field("defaultBool", &AnimatorControllerParameter::defaultBool);
}

void AnimationEvent::Reflect(Fields<AnimationEvent>& f) {
    f.Field("time", &AnimationEvent::time)
        .Field("handler", &AnimationEvent::handler)
        .Field("text", &AnimationEvent::text);
}

void DirectionalFrames::Reflect(Fields<DirectionalFrames>& f) {
    f.Field("direction", &DirectionalFrames::direction).Field("frames", &DirectionalFrames::frames);
}

void AnimationClip::Reflect(Fields<AnimationClip>& f) {
    f.Field("name", &AnimationClip::name)
        .Field("frameRate", &AnimationClip::frameRate)
        .Field("loop", &AnimationClip::loop)
        .Field("frames", &AnimationClip::frames)
        .Field("directions", &AnimationClip::directions)
        .Field("events", &AnimationClip::events);
}

// The file says "clips" where the class says animationClips; path comes from the caller of Parse.
void AnimatorController::Reflect(Fields<AnimatorController>& f) {
    f.Field("parameters", &AnimatorController::parameters)
        .Field("clips", &AnimatorController::animationClips)
        .Field("defaultState", &AnimatorController::defaultState);
}

}  // namespace engine
