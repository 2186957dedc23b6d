#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Prefetch.h"

namespace engine {

class SceneObject;
class Scene;

enum class Space { Self, World };

// Position, rotation and scale of a scene object, relative to its parent, with the world
// values derived and cached. Every scene object has exactly one.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *owner_; }

    // Local values, relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    // World values.
    Vec3 position() const {
        // A root's world position is its local one, exactly as the matrix would give it.
        if (!parent_) return localPosition_;
        return Vec3(localToWorldMatrix()[3]);
    }
    void SetPosition(const Vec3& p);
    Quat rotation() const {
        // A move leaves the world rotation as it was; only a turn, a scale or a new parent
        // makes it stale.
        if (dirty_ == kDirtyAll) Rebuild();
        return worldRotation_;
    }
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
    // World scale as the diagonal of the unrotated world matrix; skewed under rotated
    // non-uniform parents, like any such approximation.
    Vec3 lossyScale() const;

    const glm::mat4& localToWorldMatrix() const {
        if (dirty_ != kClean) Rebuild();
        return world_;
    }
    glm::mat4 worldToLocalMatrix() const { return inverseWorld(); }
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    // Rotates a direction into world space (no scale).
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    Vec3 right() const { return TransformDirection({1, 0, 0}); }
    Vec3 up() const { return TransformDirection({0, 1, 0}); }
    Vec3 forward() const { return TransformDirection({0, 0, 1}); }

    // Moves by a vector along the local axes (Self) or the world axes (World).
    void Translate(const Vec3& delta, Space space = Space::Self);
    // Rotates by Euler degrees about the local axes (Self) or the world axes (World).
    void Rotate(const Vec3& degrees, Space space = Space::Self);
    // Rotates position and rotation about a world point and axis.
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);

    // Hierarchy. A null parent means a root of the scene.
    Transform* parent() const { return parent_; }
    // Re-parents; worldPositionStays keeps the world values, otherwise the local ones.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return children_.view().at(index); }
    const std::vector<Transform*>& children() const { return children_.view(); }
    // Makes room for n children, so a parent that pooled objects come to and leave stops
    // growing its list while it plays.
    void ReserveChildren(size_t n) { children_.Reserve(n); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Descendant by a "child/grandchild" path of names; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root();

    // Increases when the world placement may have changed since a world value was last read
    // (systems that mirror transforms read the position, then remember this).
    uint32_t worldVersion() const { return worldVersion_; }

    // Hints for systems that read the world values of thousands of transforms in turn: ask for
    // the memory such a read meets (this transform's world state; its object's layer) a few
    // steps ahead. Nothing is read.
    void PrefetchWorld() const {
        Prefetch(this);
        Prefetch(&world_[1]);
        Prefetch(&world_[3][3]);
    }
    void PrefetchObjectLayer() const;

private:
    friend class SceneObject;
    friend class Scene;

    // The children of a transform, or the roots of a scene, in sibling order. A leaving child
    // clears the place it knows it holds, so a parent of thousands pays neither a search nor a
    // shift per removal; the gaps close in one pass when the list is next read in order, or
    // when it would otherwise grow.
    class ChildList {
    public:
        const std::vector<Transform*>& view() const {
            if (holes_ > 0) Compact();
            return items_;
        }
        size_t size() const { return items_.size() - holes_; }
        bool empty() const { return size() == 0; }
        // Walks the children in order over the gaps, closing none: the engine's own walks
        // (lookups, activation, placement) need no pass over a crowded parent first.
        class Iterator {
        public:
            Iterator(Transform* const* at, Transform* const* end) : at_(at), end_(end) { Skip(); }
            Transform* operator*() const { return *at_; }
            Iterator& operator++() {
                ++at_;
                Skip();
                return *this;
            }
            bool operator!=(const Iterator& other) const { return at_ != other.at_; }

        private:
            void Skip() {
                while (at_ != end_ && !*at_) ++at_;
            }
            Transform* const* at_;
            Transform* const* end_;
        };
        Iterator begin() const { return {items_.data(), items_.data() + items_.size()}; }
        Iterator end() const {
            return {items_.data() + items_.size(), items_.data() + items_.size()};
        }
        void Reserve(size_t n) { items_.reserve(n); }
        void PushBack(Transform* t);
        // Puts t at `index` of the order (clamped to the end).
        void Insert(size_t index, Transform* t);
        void Remove(Transform* t);
        // Where t stands in the order; size() when it is not in the list.
        size_t IndexOf(const Transform* t) const;

    private:
        friend class Transform;
        void Compact() const;
        mutable std::vector<Transform*> items_;
        mutable size_t holes_ = 0;
        // No gap lies before this place.
        mutable size_t firstHole_ = 0;
    };
    // How much of the cached world state is stale: a move makes only the translation stale
    // (for the whole subtree: a child's axes follow its parent's axes alone); a turn, a scale
    // or a new parent makes all of it stale. A node's descendants are at least as stale.
    enum : uint8_t { kClean = 0, kDirtyTranslation = 1, kDirtyAll = 2 };
    void MarkWorldDirty(uint8_t level) {
        ++worldVersion_;
        // A node as stale already has descendants as stale, so the walk stops there.
        if (dirty_ >= level) return;
        dirty_ = level;
        if (mayHaveChildren_) MarkChildrenDirty(level);
    }
    void MarkChildrenDirty(uint8_t level);
    // Brings the stale part of the world state up to date.
    void Rebuild() const;
    // The inverse of the world matrix, kept until the world matrix changes (a parent's
    // inverse turns every world position set on its children into a local one).
    const glm::mat4& inverseWorld() const;
    void DetachFromParent();
    ChildList& SiblingList();

    // What a move, a world read and a mark of a child touch comes first, so that they meet few
    // cache lines: a mark of a child without children reads only the line of its version.
    Transform* parent_ = nullptr;
    uint32_t worldVersion_ = 0;
    mutable uint8_t dirty_ = kDirtyAll;
    mutable bool inverseValid_ = false;
    // Set while the child list may hold children (it is never clear while it does).
    bool mayHaveChildren_ = false;
    Vec3 localPosition_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    // Hierarchy bookkeeping: this transform's place in its sibling list (gaps included), read
    // as it leaves its parent.
    mutable uint32_t siblingSlot_ = 0;
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable glm::mat4 world_{1.0f};
    Quat localRotation_{1, 0, 0, 0};
    SceneObject* owner_;
    ChildList children_;
    mutable glm::mat4 inverse_{1.0f};
};

}  // namespace engine
