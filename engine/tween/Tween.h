#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

class Transform;
class SpriteRenderer;
class TweenSystem;

// Easing curves; OutQuad is the default.
enum class Ease { Linear, InExpo, OutQuad };

// The eased fraction of a tween at linear progress t in [0, 1].
float Evaluate(Ease ease, float t);

// A running tween, by id; every call on a finished or killed tween does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenSystem* system, uint64_t id) : system_(system), id_(id) {}

    TweenHandle& SetEase(Ease ease);
    // Runs once when the tween reaches its end value (not when killed).
    TweenHandle& OnComplete(std::function<void()> callback);
    // Stops the tween where it is; with complete, it jumps to its end and calls OnComplete.
    void Kill(bool complete = false);
    bool IsActive() const;
    uint64_t id() const { return id_; }

private:
    TweenSystem* system_ = nullptr;
    uint64_t id_ = 0;
};

// Moves values from where they are at the start to an end value over a duration of scaled
// time, in the tweens stage. Tweens step in creation order, so of two tweens of one value the
// later one wins. A tween whose target object is destroyed stops silently.
class TweenSystem : public SceneSystem {
public:
    explicit TweenSystem(Scene& scene) : scene_(scene) {}

    // The world y of a transform.
    TweenHandle MoveY(Transform& target, float endY, float duration);
    // The colour of a sprite renderer.
    TweenHandle Color(SpriteRenderer& target, const engine::Color& end, float duration);
    // Any float through a getter and a setter; `owner` (may be null) ties the tween's life and
    // Kill(target) to an object.
    TweenHandle Float(const Object* owner, std::function<float()> get,
                      std::function<void(float)> set, float end, float duration);

    // Stops every tween of an object (the transform, renderer or owner given at the start).
    // Returns how many.
    int Kill(const void* target, bool complete = false);
    size_t activeCount() const { return active_; }

    void OnTweens() override;

private:
    friend class TweenHandle;
    // What a tween moves; the built-in kinds need no callback, so starting one allocates
    // nothing.
    enum class Kind { MoveY, Color, Float };
    // What each step reads comes first, within one cache line.
    struct Entry {
        uint64_t id = 0;
        std::shared_ptr<detail::Life> life;  // the target object's; null for none
        float duration = 0, elapsed = 0;
        float from = 0, to = 0;
        Ease ease = Ease::OutQuad;
        Kind kind = Kind::Float;
        bool done = false;
        Transform* transform = nullptr;
        SpriteRenderer* renderer = nullptr;
        const void* target = nullptr;
        engine::Color fromColor, toColor;
        std::function<void(float)> set;
        std::function<void()> onComplete;
        // The live tweens of one target, in creation order.
        Entry* prevOfTarget = nullptr;
        Entry* nextOfTarget = nullptr;
    };
    // The first and last live tween of each target, found by address without a scan of the
    // list; open addressing, so adding and removing targets allocates nothing once grown.
    class TargetIndex {
    public:
        struct Chain {
            const void* target = nullptr;
            Entry* first = nullptr;
            Entry* last = nullptr;
        };
        Chain* Find(const void* target);
        void Link(Entry& e);
        void Unlink(Entry& e);

    private:
        size_t SlotOf(const void* target) const;
        void Grow();
        void EraseAt(size_t slot);
        std::vector<Chain> slots_;
        size_t used_ = 0;
    };
    // A fresh entry at the end of the list (a swept one reused when there is one).
    Entry& Start(const Object* lifeOwner, const void* target, float duration, Kind kind);
    // Applies the eased fraction k.
    static void Apply(Entry& e, float k);
    Entry* Find(uint64_t id);
    void MarkDone(Entry& e);
    void Finish(Entry& e, bool complete);
    // Drops what a done entry holds; only when nothing of it may be running.
    static void Release(Entry& e);
    void Sweep();

    Scene& scene_;
    // Entries live in blocks made together, so that a step over many tweens walks through
    // neighbouring memory instead of one allocation each; they never move.
    std::vector<std::unique_ptr<Entry[]>> blocks_;
    // In creation order, so by rising id.
    std::vector<Entry*> entries_;
    std::vector<Entry*> free_;
    TargetIndex byTarget_;
    size_t active_ = 0;
    uint64_t nextId_ = 1;
    int stepping_ = 0;
};

// Shortcuts that find the target's scene.
namespace Tweens {
TweenHandle MoveY(Transform& target, float endY, float duration);
TweenHandle Color(SpriteRenderer& target, const engine::Color& end, float duration);
// A float of a component (the alpha of a label or a canvas group).
TweenHandle Float(Component& owner, std::function<float()> get, std::function<void(float)> set,
                  float end, float duration);
int Kill(Transform& target, bool complete = false);
int Kill(const Object& target, bool complete = false);
}  // namespace Tweens

}  // namespace engine
