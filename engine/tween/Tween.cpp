#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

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
        if (auto* e = system_->Find(id_)) e->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (system_)
        if (auto* e = system_->Find(id_)) e->onComplete = std::move(callback);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    if (!system_) return;
    // A completion callback may kill other tweens; the list is swept once they are done.
    const bool outermost = system_->stepping_ == 0;
    ++system_->stepping_;
    auto* e = system_->Find(id_);
    if (e) system_->Finish(*e, complete);
    --system_->stepping_;
    // The entry leaves the list at the next step; what it holds goes now.
    if (e && outermost) TweenSystem::Release(*e);
}

bool TweenHandle::IsActive() const {
    return system_ && const_cast<TweenSystem*>(system_)->Find(id_) != nullptr;
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry* e, uint64_t v) { return e->id < v; });
    if (it == entries_.end() || (*it)->id != id || (*it)->done) return nullptr;
    return *it;
}

TweenSystem::Entry& TweenSystem::Start(const Object* lifeOwner, const void* target, float duration,
                                       Kind kind) {
    if (free_.empty()) {
        // Each block doubles the room, up to a cap, so a few blocks hold any crowd.
        const size_t size = std::clamp<size_t>(entries_.size(), 16, 1024);
        blocks_.push_back(std::make_unique<Entry[]>(size));
        Entry* block = blocks_.back().get();
        // Handed out from the front of the block first.
        for (size_t i = size; i-- > 0;) free_.push_back(&block[i]);
    }
    Entry* e = free_.back();
    free_.pop_back();
    e->id = nextId_++;
    e->target = target;
    if (lifeOwner) e->life = lifeOwner->LifeToken();
    e->duration = std::max(0.0f, duration);
    e->kind = kind;
    ++active_;
    byTarget_.Link(*e);
    entries_.push_back(e);
    return *e;
}

void TweenSystem::Apply(Entry& e, float k) {
    switch (e.kind) {
        case Kind::MoveY: {
            Vec3 p = e.transform->position();
            p.y = e.from + (e.to - e.from) * k;
            e.transform->SetPosition(p);
            return;
        }
        case Kind::Color:
            e.renderer->color = Lerp(e.fromColor, e.toColor, k);
            return;
        case Kind::Float:
            if (e.set) e.set(e.from + (e.to - e.from) * k);
            return;
    }
}

TweenHandle TweenSystem::MoveY(Transform& target, float endY, float duration) {
    const float from = target.position().y;
    Entry& e = Start(&target.sceneObject(), &target, duration, Kind::MoveY);
    e.transform = &target;
    e.from = from;
    e.to = endY;
    return {this, e.id};
}

TweenHandle TweenSystem::Color(SpriteRenderer& target, const engine::Color& end, float duration) {
    const engine::Color from = target.color;
    Entry& e = Start(&target, &target, duration, Kind::Color);
    e.renderer = &target;
    e.fromColor = from;
    e.toColor = end;
    return {this, e.id};
}

TweenHandle TweenSystem::Float(const Object* owner, std::function<float()> get,
                               std::function<void(float)> set, float end, float duration) {
    const float from = get ? get() : 0.0f;
    Entry& e = Start(owner, owner, duration, Kind::Float);
    e.set = std::move(set);
    e.from = from;
    e.to = end;
    return {this, e.id};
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
        Entry& e = *chain->first;
        if (e.id > last) break;
        Finish(e, complete);
        if (outermost) Release(e);
        ++n;
    }
    --stepping_;
    return n;
}

void TweenSystem::MarkDone(Entry& e) {
    e.done = true;
    --active_;
    byTarget_.Unlink(e);
}

void TweenSystem::Release(Entry& e) {
    e.set = nullptr;
    e.onComplete = nullptr;
    e.life.reset();
}

void TweenSystem::Finish(Entry& e, bool complete) {
    if (e.done) return;
    MarkDone(e);
    // A destroyed target stops silently, as it does while stepping.
    if (!complete || (e.life && !e.life->alive)) return;
    Guard("tween", [&] { Apply(e, 1.0f); });
    if (e.onComplete) {
        auto callback = std::move(e.onComplete);
        Guard("tween completion", [&] { callback(); });
    }
}

void TweenSystem::OnTweens() {
    const float dt = Time::deltaTime();
    ++stepping_;
    // Tweens started by a callback begin on the next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.done) continue;
        if (e.life && !e.life->alive) {
            MarkDone(e);
            continue;
        }
        e.elapsed += dt;
        if (e.elapsed >= e.duration) {
            Finish(e, true);
            continue;
        }
        const float k = Evaluate(e.ease, e.elapsed / e.duration);
        Guard("tween", [&] { Apply(e, k); });
    }
    --stepping_;
    Sweep();
}

void TweenSystem::Sweep() {
    if (stepping_ > 0 || entries_.size() == active_) return;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->done) {
            if (kept != i) entries_[kept] = entries_[i];
            ++kept;
            continue;
        }
        // Its callbacks and target go now, as they did when the entry was destroyed.
        *entries_[i] = Entry();
        free_.push_back(entries_[i]);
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

void TweenSystem::TargetIndex::Link(Entry& e) {
    if (!e.target) return;
    if (Chain* c = Find(e.target)) {
        e.prevOfTarget = c->last;
        c->last->nextOfTarget = &e;
        c->last = &e;
        return;
    }
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t i = SlotOf(e.target);
    while (slots_[i].target) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = {e.target, &e, &e};
    ++used_;
}

void TweenSystem::TargetIndex::Unlink(Entry& e) {
    Chain* c = e.target ? Find(e.target) : nullptr;
    if (!c) return;
    if (e.prevOfTarget)
        e.prevOfTarget->nextOfTarget = e.nextOfTarget;
    else
        c->first = e.nextOfTarget;
    if (e.nextOfTarget)
        e.nextOfTarget->prevOfTarget = e.prevOfTarget;
    else
        c->last = e.prevOfTarget;
    e.prevOfTarget = e.nextOfTarget = nullptr;
    if (!c->first) EraseAt(static_cast<size_t>(c - slots_.data()));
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
