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
        case Ease::Linear: return t;
        case Ease::InExpo: return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutQuad: return -t * (t - 2);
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

bool TweenHandle::IsActive() const { return system_ && const_cast<TweenSystem*>(system_)->Find(id_) != nullptr; }

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second->done) return nullptr;
    return it->second;
}

TweenHandle TweenSystem::Start(const Object* lifeOwner, const void* target, float duration,
                               std::function<void(float)> apply) {
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->target = target;
    if (lifeOwner) e->life = lifeOwner->LifeToken();
    e->duration = std::max(0.0f, duration);
    e->apply = std::move(apply);
    byId_[e->id] = e.get();
    const uint64_t id = e->id;
    entries_.push_back(std::move(e));
    return {this, id};
}

TweenHandle TweenSystem::MoveY(Transform& target, float endY, float duration) {
    const float from = target.position().y;
    Transform* t = &target;
    return Start(&target.sceneObject(), &target, duration, [t, from, endY](float k) {
        Vec3 p = t->position();
        p.y = from + (endY - from) * k;
        t->SetPosition(p);
    });
}

TweenHandle TweenSystem::Color(SpriteRenderer& target, const engine::Color& end, float duration) {
    const engine::Color from = target.color;
    SpriteRenderer* r = &target;
    return Start(&target, &target, duration, [r, from, end](float k) { r->color = Lerp(from, end, k); });
}

TweenHandle TweenSystem::Float(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                               float end, float duration) {
    const float from = get ? get() : 0.0f;
    return Start(owner, owner, duration, [set = std::move(set), from, end](float k) {
        if (set) set(from + (end - from) * k);
    });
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

void TweenSystem::Finish(Entry& e, bool complete) {
    if (e.done) return;
    e.done = true;
    byId_.erase(e.id);
    // A destroyed target stops silently, as it does while stepping.
    if (!complete || (e.life && !e.life->alive)) return;
    Guard("tween", [&] { e.apply(1.0f); });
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
            e.done = true;
            byId_.erase(e.id);
            continue;
        }
        e.elapsed += dt;
        if (e.elapsed >= e.duration) {
            Finish(e, true);
            continue;
        }
        const float k = Evaluate(e.ease, e.elapsed / e.duration);
        Guard("tween", [&] { e.apply(k); });
    }
    --stepping_;
    Sweep();
}

void TweenSystem::Sweep() {
    if (stepping_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->done; }),
                   entries_.end());
}

namespace Tweens {
TweenHandle MoveY(Transform& target, float endY, float duration) {
    return target.sceneObject().scene().GetSystem<TweenSystem>().MoveY(target, endY, duration);
}
TweenHandle Color(SpriteRenderer& target, const engine::Color& end, float duration) {
    return target.sceneObject().scene().GetSystem<TweenSystem>().Color(target, end, duration);
}
TweenHandle Float(Component& owner, std::function<float()> get, std::function<void(float)> set, float end,
                  float duration) {
    return owner.sceneObject().scene().GetSystem<TweenSystem>().Float(&owner, std::move(get), std::move(set), end,
                                                                      duration);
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
