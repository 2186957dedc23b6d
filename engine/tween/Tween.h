#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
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
enum class Ease : uint8_t { Linear, InExpo, OutQuad };

// The eased fraction of a tween at linear progress t in [0, 1].
float Evaluate(Ease ease, float t);

// Places a transform at a world position with the same floats Transform::SetPosition writes,
// cheaper under a parent that is only moved (the MoveY tween's step).
void SetWorldPosition(Transform& t, const Vec3& p);

// A running tween, by id; every call on a finished or killed tween does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenSystem* system, uint64_t id) : system_(system), id_(id) {}
    // With the slot the system keeps the tween's details in, so that a call finds its tween
    // without a search of the list.
    TweenHandle(TweenSystem* system, uint64_t id, uint32_t slot)
        : system_(system), id_(id), slot_(slot) {}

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
    uint32_t slot_ = 0xffffffffu;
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
    // A float that lives inside `owner` (an alpha, say), written in place each step.
    TweenHandle Float(const Object& owner, float& value, float end, float duration);

    // Stops every tween of an object (the transform, renderer or owner given at the start).
    // Returns how many.
    int Kill(const void* target, bool complete = false);
    // Kill for each of a few targets, their lookups overlapped (a pooled popup ending its
    // previous use stops the tweens of its transform, label and group at once).
    int Kill(std::initializer_list<const void*> targets, bool complete = false);
    size_t activeCount() const { return active_; }

    void OnTweens() override;

private:
    friend class TweenHandle;
    // What a tween moves; the built-in kinds need no callback, so starting one allocates
    // nothing.
    enum class Kind : uint8_t { MoveY, Color, Float, Value };
    // What each step reads, packed in creation order so a step over many tweens walks one
    // array (48 bytes, four entries to three lines): the kind says what `target` is (the
    // transform, renderer, float or nothing).
    struct Entry {
        uint64_t id = 0;
        detail::Life* life = nullptr;  // the target object's (held by its Detail); null for none
        void* target = nullptr;
        float duration = 0, elapsed = 0;
        float from = 0, to = 0;
        uint32_t detail = 0;  // its slot in details_
        Ease ease = Ease::OutQuad;
        Kind kind = Kind::Float;
        bool done = false;
    };
    static_assert(sizeof(void*) != 8 || sizeof(Entry) == 48,
                  "a step reads four entries per three cache lines");
    static constexpr uint32_t kNone = 0xffffffffu;
    // What only starting, finishing and killing read; these slots never move, so a callback
    // running from one stays put while tweens it starts take others.
    // What starting and finishing every tween touch comes first, in one line.
    struct alignas(64) Detail {
        std::shared_ptr<detail::Life> life;
        const void* owner = nullptr;  // what Kill(target) finds it by
        uint32_t entry = 0;           // its index in entries_
        // The live tweens of one owner, in creation order.
        uint32_t prevOfTarget = kNone;
        uint32_t nextOfTarget = kNone;
        std::function<void()> onComplete;
        std::function<void(float)> set;
        engine::Color fromColor, toColor;
    };
    // Detail slots in blocks made together; a slot never moves and growing moves none.
    class DetailSlots {
    public:
        Detail& operator[](uint32_t i) { return blocks_[i >> kShift][i & kMask]; }
        uint32_t size() const { return size_; }
        void Add() {
            if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<Detail[]>(kMask + 1));
            ++size_;
        }

    private:
        static constexpr uint32_t kShift = 9, kMask = (1u << kShift) - 1;
        std::vector<std::unique_ptr<Detail[]>> blocks_;
        uint32_t size_ = 0;
    };
    // The first and last live tween of each owner, found by address without a scan of the
    // list; open addressing, so adding and removing owners allocates nothing once grown.
    class TargetIndex {
    public:
        struct Chain {
            const void* target = nullptr;
            uint32_t first = kNone;
            uint32_t last = kNone;
        };
        Chain* Find(const void* target);
        // Asks for the line where a lookup of `target` starts.
        void Prefetch(const void* target) const;
        void Link(DetailSlots& details, uint32_t d);
        void Unlink(DetailSlots& details, uint32_t d);

    private:
        size_t SlotOf(const void* target) const;
        void Grow();
        void EraseAt(size_t slot);
        std::vector<Chain> slots_;
        size_t used_ = 0;
    };
    // A fresh entry at the end of the list; the reference lasts until the next start.
    Entry& Start(const Object* lifeOwner, const void* owner, float duration, Kind kind);
    // Applies the eased fraction k.
    void Apply(const Entry& e, float k);
    // The live entry of a tween; `slot`, its details' slot when known, finds it directly.
    Entry* Find(uint64_t id, uint32_t slot = kNone);
    TweenHandle HandleOf(const Entry& e) { return {this, e.id, e.detail}; }
    void MarkDone(Entry& e);
    // Ends the entry at `index`; callbacks it runs may add entries, so it goes by index.
    void Finish(size_t index, bool complete);
    // Drops what a done entry holds; only when nothing of it may be running.
    void Release(uint32_t detail);
    // Releases now, or at the end of the running step when `now` is false.
    void ReleaseWhenFree(uint32_t detail, bool now);
    void Sweep();

    Scene& scene_;
    // In creation order, so by rising id.
    std::vector<Entry> entries_;
    DetailSlots details_;
    std::vector<uint32_t> freeDetails_;
    // Done entries whose callbacks may have been running when they ended.
    std::vector<uint32_t> pendingRelease_;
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
TweenHandle Float(Component& owner, float& value, float end, float duration);
int Kill(Transform& target, bool complete = false);
int Kill(const Object& target, bool complete = false);
}  // namespace Tweens

}  // namespace engine
