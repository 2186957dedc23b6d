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
    ++system_->stepping_;
    if (auto* e = system_->Find(id_)) system_->Finish(*e, complete);
    --system_->stepping_;
    system_->Sweep();
}

bool TweenHandle::IsActive() const {
    return system_ && const_cast<TweenSystem*>(system_)->Find(id_) != nullptr;
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), id,
                         [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
    if (it == entries_.end() || (*it)->id != id || (*it)->done) return nullptr;
    return it->get();
}

TweenSystem::Entry& TweenSystem::Start(const Object* lifeOwner, const void* target, float duration,
                                       Kind kind) {
    std::unique_ptr<Entry> e;
    if (free_.empty()) {
        e = std::make_unique<Entry>();
    } else {
        e = std::move(free_.back());
        free_.pop_back();
    }
    e->id = nextId_++;
    e->target = target;
    if (lifeOwner) e->life = lifeOwner->LifeToken();
    e->duration = std::max(0.0f, duration);
    e->kind = kind;
    ++active_;
    entries_.push_back(std::move(e));
    return *entries_.back();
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
    if (!target) return 0;
    int n = 0;
    // Callbacks may start or kill tweens: the list is swept afterwards, and tweens they start
    // are not part of this kill.
    ++stepping_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.done || e.target != target) continue;
        Finish(e, complete);
        ++n;
    }
    --stepping_;
    Sweep();
    return n;
}

void TweenSystem::MarkDone(Entry& e) {
    e.done = true;
    --active_;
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
    if (stepping_ > 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->done) {
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
            continue;
        }
        // Its callbacks and target go now, as they did when the entry was destroyed.
        *entries_[i] = Entry();
        free_.push_back(std::move(entries_[i]));
    }
    entries_.resize(kept);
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
