#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/Prefetch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {
// How many tweens ahead of the one stepping the step fetches their targets.
constexpr size_t kFetchAhead = 8;

bool IsTranslation(const glm::mat4& m) {
    return m[0][0] == 1 && m[0][1] == 0 && m[0][2] == 0 && m[1][0] == 0 && m[1][1] == 1 &&
           m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0 && m[2][2] == 1;
}

glm::mat4 InverseOfTranslation(const Vec3& t) {
    // What the general inverse gives for [I | t], zero signs included: a moved parent's
    // inverse without the cofactors, so the local position comes out bit for bit the same.
    glm::mat4 inv;
    inv[0] = Vec4(1.0f, -0.0f, 0.0f, -0.0f);
    inv[1] = Vec4(-0.0f, 1.0f, -0.0f, 0.0f);
    inv[2] = Vec4(0.0f, -0.0f, 1.0f, -0.0f);
    inv[3] = Vec4(t.x == 0 ? -0.0f : -t.x, t.y == 0 ? 0.0f : -t.y, t.z == 0 ? -0.0f : -t.z, 1.0f);
    return inv;
}

}  // namespace

void SetWorldPosition(Transform& t, const Vec3& p) {
    const Transform* parent = t.parent();
    // Under a parent that is only moved (a popup over a walking character), the parent's
    // inverse is its translation negated; anything else takes the general inverse.
    if (parent) {
        const glm::mat4& m = parent->localToWorldMatrix();
        if (IsTranslation(m)) {
            t.SetLocalPosition(Vec3(InverseOfTranslation(Vec3(m[3])) * Vec4(p, 1.0f)));
            // The world matrix again while both are at hand: the popup reads it back later
            // in the frame, when they are long out of the cache.
            t.localToWorldMatrix();
            return;
        }
    }
    t.SetPosition(p);
}

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InExpo:
            return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutQuad:
            return -t * (t - 2);
    }
    return t;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (system_)
        if (auto* e = system_->Find(id_, slot_)) e->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (system_)
        if (auto* e = system_->Find(id_, slot_))
            system_->details_[e->detail].onComplete = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    if (!system_) return;
    // A completion callback may kill other tweens; the list is swept once they are done.
    const bool outermost = system_->stepping_ == 0;
    ++system_->stepping_;
    auto* e = system_->Find(id_, slot_);
    const bool found = e != nullptr;
    const uint32_t detail = found ? e->detail : TweenSystem::kNone;
    if (found) system_->Finish(static_cast<size_t>(e - system_->entries_.data()), complete);
    --system_->stepping_;
    // The entry leaves the list later; what it holds goes now, or once the step is over.
    if (found) system_->ReleaseWhenFree(detail, outermost);
}

bool TweenHandle::IsActive() const {
    return system_ && const_cast<TweenSystem*>(system_)->Find(id_, slot_) != nullptr;
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id, uint32_t slot) {
    // A slot points at its entry until the entry is swept; a slot used again since points at
    // another tween's entry, with another id.
    if (slot != kNone) {
        if (slot >= details_.size()) return nullptr;
        const uint32_t index = details_[slot].entry;
        if (index >= entries_.size()) return nullptr;
        Entry& e = entries_[index];
        return e.id == id && !e.done ? &e : nullptr;
    }
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    if (it == entries_.end() || it->id != id || it->done) return nullptr;
    return &*it;
}

TweenSystem::Entry& TweenSystem::Start(const Object* lifeOwner, const void* owner, float duration,
                                       Kind kind) {
    uint32_t d;
    if (freeDetails_.empty()) {
        d = details_.size();
        details_.Add();
    } else {
        d = freeDetails_.back();
        freeDetails_.pop_back();
    }
    // Thousands start in one frame (a lantern hit), each meeting its slot, its owner's place in
    // the index and its life's count far apart: asked for together, the waits overlap.
    Detail& detail = details_[d];
    engine::Prefetch(&detail);
    if (owner) byTarget_.Prefetch(owner);
    if (lifeOwner) engine::Prefetch(lifeOwner->LifeToken().get());
    Entry& e = entries_.emplace_back();
    e.id = nextId_++;
    e.detail = d;
    e.duration = std::max(0.0f, duration);
    e.kind = kind;
    detail.owner = owner;
    detail.entry = static_cast<uint32_t>(entries_.size() - 1);
    if (lifeOwner) {
        detail.life = lifeOwner->LifeToken();
        e.life = detail.life.get();
    }
    ++active_;
    byTarget_.Link(details_, d);
    return e;
}

void TweenSystem::Apply(const Entry& e, float k) {
    switch (e.kind) {
        case Kind::MoveY: {
            auto* transform = static_cast<Transform*>(e.target);
            Vec3 p = transform->position();
            p.y = e.from + (e.to - e.from) * k;
            SetWorldPosition(*transform, p);
            return;
        }
        case Kind::Color: {
            const Detail& d = details_[e.detail];
            static_cast<SpriteRenderer*>(e.target)->color = Lerp(d.fromColor, d.toColor, k);
            return;
        }
        case Kind::Value:
            *static_cast<float*>(e.target) = e.from + (e.to - e.from) * k;
            return;
        case Kind::Float: {
            // The setter stays in its slot while it runs, whatever it starts.
            const auto& set = details_[e.detail].set;
            if (set) set(e.from + (e.to - e.from) * k);
            return;
        }
    }
}

TweenHandle TweenSystem::MoveY(Transform& target, float endY, float duration) {
    const float from = target.position().y;
    Entry& e = Start(&target.sceneObject(), &target, duration, Kind::MoveY);
    e.target = &target;
    e.from = from;
    e.to = endY;
    return HandleOf(e);
}

TweenHandle TweenSystem::Color(SpriteRenderer& target, const engine::Color& end, float duration) {
    const engine::Color from = target.color;
    Entry& e = Start(&target, &target, duration, Kind::Color);
    e.target = &target;
    Detail& d = details_[e.detail];
    d.fromColor = from;
    d.toColor = end;
    return HandleOf(e);
}

TweenHandle TweenSystem::Float(const Object* owner, std::function<float()> get,
                               std::function<void(float)> set, float end, float duration) {
    const float from = get ? get() : 0.0f;
    Entry& e = Start(owner, owner, duration, Kind::Float);
    details_[e.detail].set = std::move(set);
    e.from = from;
    e.to = end;
    return HandleOf(e);
}

TweenHandle TweenSystem::Float(const Object& owner, float& value, float end, float duration) {
    const float from = value;
    Entry& e = Start(&owner, &owner, duration, Kind::Value);
    e.target = &value;
    e.from = from;
    e.to = end;
    return HandleOf(e);
}

int TweenSystem::Kill(std::initializer_list<const void*> targets, bool complete) {
    for (const void* t : targets)
        if (t) byTarget_.Prefetch(t);
    int n = 0;
    for (const void* t : targets) n += Kill(t, complete);
    return n;
}

int TweenSystem::Kill(const void* target, bool complete) {
    if (!target || !byTarget_.Find(target)) return 0;
    int n = 0;
    // Callbacks may start or kill tweens: tweens they start are not part of this kill, and
    // the list is swept at the next step.
    const bool outermost = stepping_ == 0;
    const uint64_t last = nextId_ - 1;
    ++stepping_;
    // Each finish unlinks the entry, so the chain's first is always the next one to end.
    while (const TargetIndex::Chain* chain = byTarget_.Find(target)) {
        const uint32_t d = chain->first;
        const size_t index = details_[d].entry;
        if (entries_[index].id > last) break;
        Finish(index, complete);
        ReleaseWhenFree(d, outermost);
        ++n;
    }
    --stepping_;
    return n;
}

void TweenSystem::MarkDone(Entry& e) {
    e.done = true;
    --active_;
    byTarget_.Unlink(details_, e.detail);
}

void TweenSystem::ReleaseWhenFree(uint32_t detail, bool now) {
    if (now)
        Release(detail);
    else
        pendingRelease_.push_back(detail);
}

void TweenSystem::Release(uint32_t detail) {
    Detail& d = details_[detail];
    d.set = nullptr;
    d.onComplete = nullptr;
    d.life.reset();
}

void TweenSystem::Finish(size_t index, bool complete) {
    Entry& e = entries_[index];
    if (e.done) return;
    MarkDone(e);
    // A destroyed target stops silently, as it does while stepping.
    if (!complete || (e.life && !e.life->alive)) return;
    const uint32_t detail = e.detail;
    // A setter may start tweens, which may move the entries; the copy stays good.
    const Entry end = e;
    Guard("tween", [&] { Apply(end, 1.0f); });
    if (details_[detail].onComplete) {
        auto callback = std::move(details_[detail].onComplete);
        Guard("tween completion", [&] { callback(); });
    }
}

void TweenSystem::OnTweens() {
    const float dt = Time::deltaTime();
    ++stepping_;
    // Tweens started by a callback begin on the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        // Each tween reads its target's life and writes its target, far apart in memory:
        // asking for those of a later tween early lets the waits overlap.
        if (i + kFetchAhead < count) {
            const Entry& later = entries_[i + kFetchAhead];
            Prefetch(later.life);
            Prefetch(later.target);
        }
        Entry& e = entries_[i];
        if (e.done) continue;
        if (e.life && !e.life->alive) {
            MarkDone(e);
            Release(e.detail);
            continue;
        }
        e.elapsed += dt;
        if (e.elapsed >= e.duration) {
            const uint32_t detail = e.detail;
            Finish(i, true);
            // Nothing of it runs any more: its callbacks and target go now, not when its slot
            // is reused.
            Release(detail);
            continue;
        }
        const float k = Evaluate(e.ease, e.elapsed / e.duration);
        // Typed tweens cannot throw; only a setter of the caller's needs the guard.
        if (e.kind == Kind::Value)
            *static_cast<float*>(e.target) = e.from + (e.to - e.from) * k;
        else
            Guard("tween", [&] { Apply(e, k); });
    }
    --stepping_;
    for (uint32_t d : pendingRelease_) Release(d);
    pendingRelease_.clear();
    Sweep();
}

void TweenSystem::Sweep() {
    // Steps pass over done entries cheaply; closing the gaps waits until they are as many as
    // the live ones, so a crowd of tweens ending a few at a time is not moved every frame.
    const size_t done = entries_.size() - active_;
    if (stepping_ > 0 || done == 0 || done < active_) return;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].done) {
            if (kept != i) {
                entries_[kept] = entries_[i];
                details_[entries_[kept].detail].entry = static_cast<uint32_t>(kept);
            }
            ++kept;
            continue;
        }
        // Its callbacks and life went when it ended (every done entry is released before a
        // sweep); the next start writes what it reads.
        freeDetails_.push_back(entries_[i].detail);
    }
    entries_.resize(kept);
}

// ---- TargetIndex ----

size_t TweenSystem::TargetIndex::SlotOf(const void* target) const {
    auto h = reinterpret_cast<uintptr_t>(target);
    h ^= h >> 17;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 20) & (slots_.size() - 1);
}

void TweenSystem::TargetIndex::Prefetch(const void* target) const {
    if (!slots_.empty()) engine::Prefetch(&slots_[SlotOf(target)]);
}

TweenSystem::TargetIndex::Chain* TweenSystem::TargetIndex::Find(const void* target) {
    if (slots_.empty()) return nullptr;
    for (size_t i = SlotOf(target);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i].target == target) return &slots_[i];
        if (!slots_[i].target) return nullptr;
    }
}

void TweenSystem::TargetIndex::Grow() {
    std::vector<Chain> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Chain{});
    for (const Chain& c : old) {
        if (!c.target) continue;
        size_t i = SlotOf(c.target);
        while (slots_[i].target) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = c;
    }
}

void TweenSystem::TargetIndex::Link(DetailSlots& details, uint32_t d) {
    Detail& e = details[d];
    if (!e.owner) return;
    if (Chain* c = Find(e.owner)) {
        e.prevOfTarget = c->last;
        details[c->last].nextOfTarget = d;
        c->last = d;
        return;
    }
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t i = SlotOf(e.owner);
    while (slots_[i].target) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {e.owner, d, d};
    ++used_;
}

void TweenSystem::TargetIndex::Unlink(DetailSlots& details, uint32_t d) {
    Detail& e = details[d];
    Chain* c = e.owner ? Find(e.owner) : nullptr;
    if (!c) return;
    if (e.prevOfTarget != kNone)
        details[e.prevOfTarget].nextOfTarget = e.nextOfTarget;
    else
        c->first = e.nextOfTarget;
    if (e.nextOfTarget != kNone)
        details[e.nextOfTarget].prevOfTarget = e.prevOfTarget;
    else
        c->last = e.prevOfTarget;
    e.prevOfTarget = e.nextOfTarget = kNone;
    if (c->first == kNone) EraseAt(static_cast<size_t>(c - slots_.data()));
}

// Backward-shift deletion: later members of the probe run move up so lookups stop at no gap.
void TweenSystem::TargetIndex::EraseAt(size_t slot) {
    const size_t mask = slots_.size() - 1;
    size_t hole = slot;
    for (size_t i = (hole + 1) & mask; slots_[i].target; i = (i + 1) & mask) {
        const size_t home = SlotOf(slots_[i].target);
        // Moves up when its home is not inside (hole, i].
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            slots_[hole] = slots_[i];
            hole = i;
        }
    }
    slots_[hole] = Chain{};
    --used_;
}

namespace Tweens {
TweenHandle MoveY(Transform& target, float endY, float duration) {
    return target.sceneObject().scene().GetSystem<TweenSystem>().MoveY(target, endY, duration);
}
TweenHandle Color(SpriteRenderer& target, const engine::Color& end, float duration) {
    return target.sceneObject().scene().GetSystem<TweenSystem>().Color(target, end, duration);
}
TweenHandle Float(Component& owner, std::function<float()> get, std::function<void(float)> set,
                  float end, float duration) {
    return owner.sceneObject().scene().GetSystem<TweenSystem>().Float(
        &owner, std::move(get), std::move(set), end, duration);
}
TweenHandle Float(Component& owner, float& value, float end, float duration) {
    return owner.sceneObject().scene().GetSystem<TweenSystem>().Float(owner, value, end, duration);
}
int Kill(Transform& target, bool complete) {
    auto* s = target.sceneObject().scene().FindSystem<TweenSystem>();
    return s ? s->Kill(&target, complete) : 0;
}
int Kill(const Object& target, bool complete) {
    const auto* c = dynamic_cast<const Component*>(&target);
    const auto* o = c ? &c->sceneObject() : dynamic_cast<const SceneObject*>(&target);
    auto* s = o ? o->scene().FindSystem<TweenSystem>() : nullptr;
    int n = s ? s->Kill(&target, complete) : 0;
    // An object's tweens include those of its transform.
    if (s && !c && o) n += s->Kill(&o->transform(), complete);
    return n;
}
}  // namespace Tweens

}  // namespace engine
