#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator, "Animator");

namespace {
// Upper bound on event passes in one advance, so a huge step cannot stall the frame.
constexpr int kMaxEventPasses = 1000;
// How many animators ahead of the one advancing the walk fetches.
constexpr size_t kFetchAhead = 8;
const std::vector<AnimatorControllerParameter> kNoParameters;
const int kHorizontal = Animator::StringToHash("Horizontal");
const int kVertical = Animator::StringToHash("Vertical");
}  // namespace

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char ch : name) {
        h ^= static_cast<uint8_t>(ch);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    ResetParameters();
}

void Animator::ResetParameters() {
    appliedController_ = controller.get();
    values_.clear();
    warned_.clear();
    clip_ = nullptr;
    directionX_ = directionY_ = 0;
    shownOn_ = nullptr;
    shownSlot_ = nullptr;
    if (!controller) return;
    for (const AnimatorControllerParameter& p : controller->parameters) {
        Value v;
        v.type = p.type;
        v.value = p.type == AnimatorControllerParameterType::Bool ? (p.defaultBool ? 1.0f : 0.0f)
                                                                  : p.defaultFloat;
        const int id = StringToHash(p.name);
        if (Value* existing = FindSlot(id))
            *existing = v;
        else
            values_.emplace_back(id, v);
    }
    const Value* h = FindValue(kHorizontal);
    const Value* v = FindValue(kVertical);
    directionX_ = h ? h->value : 0.0f;
    directionY_ = v ? v->value : 0.0f;
    if (!controller->defaultState.empty()) Play(controller->defaultState);
}

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
    return controller ? controller->parameters : kNoParameters;
}

bool Animator::HasState(const std::string& stateName) const {
    return controller && controller->FindClip(stateName);
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    if (controller.get() != appliedController_) ResetParameters();
    const AnimationClip* clip = controller ? controller->FindClip(stateName) : nullptr;
    if (!clip) {
        Log::Warning("Animator on \"{}\": no state \"{}\"", sceneObject().name(), stateName);
        return;
    }
    if (clip == clip_ && std::isinf(normalizedTime) && normalizedTime < 0) return;
    clip_ = clip;
    const float start = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    time_ = static_cast<double>(start) * clip->length();
    fresh_ = true;
    ++playCount_;
    showUntil_ = 0;
    shownOn_ = nullptr;
    shownSlot_ = nullptr;
    ShowFrame();
}

float Animator::clipTime() const {
    if (!clip_) return 0;
    return ClipTimeAt(clip_->length());
}

float Animator::ClipTimeAt(double len) const {
    if (len <= 0) return 0;
    if (!clip_->loop) return static_cast<float>(std::min(time_, len));
    return static_cast<float>(std::fmod(time_, len));
}

float Animator::normalizedTime() const {
    if (!clip_ || clip_->length() <= 0) return 0;
    const double n = time_ / clip_->length();
    return static_cast<float>(clip_->loop ? n : std::min(n, 1.0));
}

Animator::Value* Animator::FindSlot(int id) {
    for (auto& [key, value] : values_)
        if (key == id) return &value;
    return nullptr;
}

const Animator::Value* Animator::FindValue(int id) const {
    for (const auto& [key, value] : values_)
        if (key == id) return &value;
    return nullptr;
}

Animator::Value* Animator::FindValue(int id, AnimatorControllerParameterType type,
                                     const char* what) {
    if (controller.get() != appliedController_) ResetParameters();
    Value* found = FindSlot(id);
    if (found && found->type == type) return found;
    // Warn once per id, so a per-frame setter does not flood the log.
    if (warned_.insert(id).second)
        Log::Warning("Animator on \"{}\": no {} parameter with id {}", sceneObject().name(), what,
                     id);
    return nullptr;
}

void Animator::MirrorDirection(int id, float value) {
    if (id == kHorizontal) directionX_ = value;
    if (id == kVertical) directionY_ = value;
}

void Animator::SetFloat(int id, float value) {
    if (Value* v = FindValue(id, AnimatorControllerParameterType::Float, "float")) {
        v->value = value;
        MirrorDirection(id, value);
    }
}
float Animator::GetFloat(int id) const {
    const Value* v = FindValue(id);
    return v && v->type == AnimatorControllerParameterType::Float ? v->value : 0.0f;
}
void Animator::SetBool(int id, bool value) {
    if (Value* v = FindValue(id, AnimatorControllerParameterType::Bool, "bool")) {
        v->value = value ? 1.0f : 0.0f;
        MirrorDirection(id, v->value);
    }
}
bool Animator::GetBool(int id) const {
    const Value* v = FindValue(id);
    return v && v->type == AnimatorControllerParameterType::Bool && v->value != 0;
}

void Animator::ShowFrame() {
    if (clip_) ShowFrame(clip_->length());
}

void Animator::PrefetchOwn() const {
    // From the component's flags to the renderer handle, the last field an advance reads.
    Prefetch(this, &sprite_ + 1);
}

void Animator::PrefetchNeighbours() const {
    if (const detail::Life* life = sprite_.token().get()) Prefetch(life);
    if (shownSlot_) Prefetch(shownSlot_);
}

const Animator::Frames& Animator::PickFrames() {
    return clip_->FramesFor({directionX_, directionY_}, directionSet_, pick_, pass_);
}

bool Animator::FrameStays(const Frames*& frames) {
    if (!shownOn_ || !(time_ < showUntil_) || sprite_.get() != shownOn_ ||
        shownOn_->sprite.get() != shownSprite_)
        return false;
    frames = &PickFrames();
    return frames == shownFrames_;
}

void Animator::ShowFrame(double clipLength) {
    // A handler may have taken the controller away.
    if (!clip_) return;
    const Frames* picked = nullptr;
    if (FrameStays(picked)) return;
    if (!sprite_) sprite_ = GetComponent<SpriteRenderer>();
    SpriteRenderer* renderer = sprite_.get();
    if (!renderer) return;
    // The pick made while checking is the one made again here: the facing is the same.
    const Frames& frames = picked ? *picked : PickFrames();
    if (frames.empty()) return;
    const float at = ClipTimeAt(clipLength);
    const size_t last = frames.size() - 1;
    const auto index =
        std::min(static_cast<size_t>(std::max(0.0f, std::floor(at * clip_->frameRate))), last);
    const std::shared_ptr<Sprite>& frame = frames[index];
    // Most advances land on the frame shown already; the copy would only bump its count.
    if (renderer->sprite != frame) renderer->sprite = frame;
    shownOn_ = renderer;
    shownSlot_ = &renderer->sprite;
    shownSprite_ = frame.get();
    shownFrames_ = &frames;
    // The frame changes at the next frame boundary or at the end of the loop, whichever comes
    // first. The bound stops short of it by more than the float rounding of the frame pick,
    // so an advance before it would pick this frame again; near it the pick is worked out.
    if (!(clipLength > 0) || (!clip_->loop && time_ >= clipLength)) {
        showUntil_ = std::numeric_limits<double>::infinity();
        return;
    }
    const double inClip = clip_->loop ? std::fmod(time_, clipLength) : time_;
    const double frameEnd =
        index < last ? static_cast<double>(index + 1) / clip_->frameRate : clipLength;
    const double until = time_ - inClip + std::min(frameEnd, clipLength);
    showUntil_ = until - (1e-6 * clipLength + 1e-9 * std::abs(until));
}

void Animator::Advance(float seconds) {
    if (controller.get() != appliedController_) ResetParameters();
    if (!clip_) return;
    const double step = static_cast<double>(std::max(0.0f, seconds * std::max(0.0f, speed)));
    const double from = time_;
    double to = from + step;
    const double len = clip_->LengthIn(pass_);
    if (!clip_->loop || len <= 0) to = std::min(to, std::max(len, 0.0));
    const bool includeFrom = fresh_;
    fresh_ = false;
    time_ = to;
    const uint64_t play = playCount_;
    // Most clips carry no events, and a clip held at its end steps over none.
    if (!clip_->events.empty() && (to > from || includeFrom))
        FireEvents(from, to, includeFrom, len);
    if (play == playCount_) ShowFrame(len);
}

void Animator::FireEvents(double from, double to, bool includeFrom, double len) {
    const AnimationClip* clip = clip_;
    const uint64_t play = playCount_;
    const bool loops = clip->loop && len > 0;
    const int64_t first = loops ? static_cast<int64_t>(std::floor(from / len)) : 0;
    const int64_t last = loops ? static_cast<int64_t>(std::floor(to / len)) : 0;
    int passes = 0;
    for (int64_t k = first; k <= last; ++k) {
        const double base = loops ? static_cast<double>(k) * len : 0.0;
        for (const AnimationEvent& e : clip->events) {
            const double at = base + std::min(static_cast<double>(e.time), len);
            const bool passed = (at > from || (includeFrom && at == from)) && at <= to;
            if (!passed) continue;
            if (++passes > kMaxEventPasses) return;
            Dispatch(e);
            // A handler that plays another state ends this clip's events.
            if (play != playCount_ || clip_ != clip || !IsAlive()) return;
        }
    }
}

void Animator::Dispatch(const AnimationEvent& e) {
    receivers_.clear();
    sceneObject().GetComponents<AnimationEventReceiver>(receivers_);
    bool taken = false;
    for (AnimationEventReceiver* r : receivers_)
        Guard("animation event", [&] { taken = r->OnAnimationEvent(e.handler, e.text) || taken; });
    if (!taken && unhandled_.insert(e.handler).second)
        Log::Warning("Animator on \"{}\": no component takes the animation event \"{}\"",
                     sceneObject().name(), e.handler);
}

void Animator::OnCreate() {
    // Room for the usual receivers, so the first event of a pooled animator allocates nothing.
    constexpr size_t kUsualReceivers = 4;
    receivers_.reserve(kUsualReceivers);
    if (controller.get() != appliedController_) ResetParameters();
}

void Animator::OnEnable() {
    sceneObject().scene().GetSystem<AnimatorSystem>().Add(*this);
}
void Animator::OnDisable() {
    if (auto* s = sceneObject().scene().FindSystem<AnimatorSystem>()) s->Remove(*this);
}

namespace {
template <class Slots>
auto SlotAt(Slots& slots, uint64_t sequence) {
    return std::lower_bound(slots.begin(), slots.end(), sequence,
                            [](const auto& s, uint64_t q) { return s.sequence < q; });
}
}  // namespace

void AnimatorSystem::Add(Animator& a) {
    auto it = SlotAt(slots_, a.sequence());
    if (it != slots_.end() && it->sequence == a.sequence()) {
        if (it->animator) return;
        it->animator = &a;
        --holes_;
        return;
    }
    slots_.insert(it, Slot{a.sequence(), &a});
}

void AnimatorSystem::Remove(Animator& a) {
    auto it = SlotAt(slots_, a.sequence());
    if (it == slots_.end() || it->animator != &a) return;
    it->animator = nullptr;
    ++holes_;
    // Holes of pooled animators are cheap to keep; once they are most of the list, drop them.
    if (holes_ > 64 && holes_ * 2 > slots_.size()) Compact();
}

void AnimatorSystem::Compact() {
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                [](const Slot& s) { return s.animator == nullptr; }),
                 slots_.end());
    holes_ = 0;
}

void AnimatorSystem::OnAnimate() {
    const float dt = Time::deltaTime();
    // Numbers this walk, so the clips' facings are checked once in it instead of per animator.
    static uint64_t lastPass = 0;
    const uint64_t pass = ++lastPass;
    // Handlers may enable or disable animators; walk a copy.
    scratch_.clear();
    for (const Slot& s : slots_)
        if (s.animator) scratch_.push_back(s.animator);
    // The animators lie all over the heap and each advance reads a few lines of one, then
    // its renderer: fetching those of later animators ahead lets the waits overlap.
    const size_t count = scratch_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count) scratch_[i + kFetchAhead]->PrefetchOwn();
        // Destroys wait for the end of the frame, so the pointers are still good here.
        if (i + kFetchAhead / 2 < count) scratch_[i + kFetchAhead / 2]->PrefetchNeighbours();
        Animator* a = scratch_[i];
        if (!a->isActiveAndEnabled()) continue;
        Guard("Animator", [&] {
            // Set back to 0 on the way out, also when a handler throws.
            struct InPass {
                Animator& a;
                ~InPass() { a.pass_ = 0; }
            } inPass{*a};
            a->pass_ = pass;
            a->Advance(dt);
        });
    }
}

void Animator::Reflect(Fields<Animator>& f) {
    f.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
}

}  // namespace engine
