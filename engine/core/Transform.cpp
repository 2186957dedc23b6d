#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
float WrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Rounding may give 360 for a tiny negative angle.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

Quat QuatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

Vec3 EulerFromQuat(const Quat& q) {
    float y = 0, x = 0, z = 0;
    const glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    // Looking straight up or down, y and z turn about one axis and the general formula splits
    // the turn between them by rounding noise; give it all to z.
    const float cosX = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    if (cosX < 1e-5f) {
        x = std::atan2(-m[2][1], cosX);
        z = std::atan2(-m[1][0], m[0][0]);
    } else {
        glm::extractEulerAngleYXZ(m, y, x, z);
    }
    Vec3 d = glm::degrees(Vec3(x, y, z));
    // Drop float noise so that a rotation of 90 degrees reads back as 90.
    for (int i = 0; i < 3; ++i) {
        const float rounded = std::round(d[i] * 1e4f) / 1e4f;
        d[i] = WrapDegrees(rounded);
    }
    return d;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkWorldDirty(kDirtyTranslation);
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkWorldDirty(kDirtyAll);
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkWorldDirty(kDirtyAll);
}

void Transform::MarkChildrenDirty(uint8_t level) {
    for (Transform* c : children_) c->MarkWorldDirty(level);
}

namespace {
bool IsIdentity(const Quat& q) {
    return q.w == 1.0f && q.x == 0.0f && q.y == 0.0f && q.z == 0.0f;
}
}  // namespace

void Transform::Rebuild() const {
    inverseValid_ = false;
    const glm::mat4* p = parent_ ? &parent_->localToWorldMatrix() : nullptr;
    if (dirty_ == kDirtyAll) {
        // The columns of translate * rotate * scale written out: the terms the full products
        // add are exact zeros, so the values are the same without 128 multiplications. Most
        // objects of a 2D scene are unrotated and skip the rotation matrix too.
        const bool unrotated = IsIdentity(localRotation_);
        const glm::mat3 r = unrotated ? glm::mat3(1.0f) : glm::mat3_cast(localRotation_);
        const Vec3 c0 = r[0] * localScale_.x;
        const Vec3 c1 = r[1] * localScale_.y;
        const Vec3 c2 = r[2] * localScale_.z;
        if (p) {
            // Both are affine (last row 0, 0, 0, 1), so only the upper rows need the sums,
            // added in the order of the general product.
            const Vec3 p0((*p)[0]), p1((*p)[1]), p2((*p)[2]);
            world_[0] = Vec4(p0 * c0.x + p1 * c0.y + p2 * c0.z, 0.0f);
            world_[1] = Vec4(p0 * c1.x + p1 * c1.y + p2 * c1.z, 0.0f);
            world_[2] = Vec4(p0 * c2.x + p1 * c2.y + p2 * c2.z, 0.0f);
            const Quat& pr = parent_->worldRotation_;
            worldRotation_ = unrotated && IsIdentity(pr) ? Quat(1, 0, 0, 0)
                                                         : glm::normalize(pr * localRotation_);
        } else {
            world_[0] = Vec4(c0, 0.0f);
            world_[1] = Vec4(c1, 0.0f);
            world_[2] = Vec4(c2, 0.0f);
            worldRotation_ = localRotation_;
        }
    }
    // The translation column depends on the parent and the local position alone, so a move
    // rebuilds only this.
    if (p) {
        const Vec3 p0((*p)[0]), p1((*p)[1]), p2((*p)[2]), p3((*p)[3]);
        world_[3] =
            Vec4(p0 * localPosition_.x + p1 * localPosition_.y + p2 * localPosition_.z + p3, 1.0f);
    } else {
        world_[3] = Vec4(localPosition_, 1.0f);
    }
    dirty_ = kClean;
}

const glm::mat4& Transform::inverseWorld() const {
    const glm::mat4& m = localToWorldMatrix();
    if (!inverseValid_) {
        inverse_ = glm::inverse(m);
        inverseValid_ = true;
    }
    return inverse_;
}

void Transform::PrefetchObjectLayer() const {
    // Every transform is its object's member, so the layer lies at the same distance from it
    // in every object; measured once, it needs no read of the owner.
    static const std::ptrdiff_t offset = reinterpret_cast<const char*>(&owner_->layer_) -
                                         reinterpret_cast<const char*>(&owner_->transform_);
    Prefetch(reinterpret_cast<const char*>(this) + offset);
}

void Transform::SetPosition(const Vec3& p) {
    // A crowd moves under a parent that stands still: its inverse is at hand, and the move is
    // one product and a few stores.
    if (parent_) {
        const Transform& up = *parent_;
        const glm::mat4& inverse =
            up.dirty_ == kClean && up.inverseValid_ ? up.inverse_ : up.inverseWorld();
        localPosition_ = Vec3(inverse * glm::vec4(p, 1.0f));
    } else {
        localPosition_ = p;
    }
    MarkWorldDirty(kDirtyTranslation);
}

void Transform::SetRotation(const Quat& q) {
    if (!parent_) return SetLocalRotation(q);
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

Vec3 Transform::lossyScale() const {
    // The axes alone: a move since the last read changes none of them.
    if (dirty_ == kDirtyAll) Rebuild();
    const glm::mat3 m(world_);
    const glm::mat3 unrotated = glm::mat3_cast(glm::inverse(worldRotation_)) * m;
    return {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(inverseWorld() * glm::vec4(p, 1.0f));
}

void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::World) return SetPosition(position() + delta);
    SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vec3& degrees, Space space) {
    const Quat r = QuatFromEuler(degrees);
    if (space == Space::Self) return SetLocalRotation(localRotation_ * r);
    SetRotation(r * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    if (glm::dot(axis, axis) < kZeroVectorSqr) return;
    const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

Transform::ChildList& Transform::SiblingList() {
    return parent_ ? parent_->children_ : owner_->scene().roots_;
}

void Transform::ChildList::PushBack(Transform* t) {
    // Gaps are closed before the list would turn mostly empty, or grow (an allocation) while a
    // good share of it is gaps; a list nearly full of live children grows instead, so a parent
    // whose children come and go is not compacted at every few arrivals.
    if (holes_ > 0 && (holes_ * 2 > items_.size() ||
                       (items_.size() == items_.capacity() && holes_ * 8 >= items_.size())))
        Compact();
    t->siblingSlot_ = static_cast<uint32_t>(items_.size());
    items_.push_back(t);
}

void Transform::ChildList::Insert(size_t index, Transform* t) {
    // To the end of the order (the last sibling) needs no closed gaps.
    if (index >= size()) {
        PushBack(t);
        return;
    }
    if (holes_ > 0) Compact();
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), t);
    for (size_t i = index; i < items_.size(); ++i)
        items_[i]->siblingSlot_ = static_cast<uint32_t>(i);
}

void Transform::ChildList::Remove(Transform* t) {
    const size_t slot = t->siblingSlot_;
    if (slot >= items_.size() || items_[slot] != t) {
        // Not where it believes it is: not in this list.
        return;
    }
    if (slot + 1 == items_.size()) {
        // The newest child, the one that comes and goes most, leaves no gap; nor do the gaps
        // it had before it.
        items_.pop_back();
        while (!items_.empty() && !items_.back()) {
            items_.pop_back();
            --holes_;
        }
        if (holes_ == 0) firstHole_ = 0;
        return;
    }
    items_[slot] = nullptr;
    if (holes_++ == 0 || slot < firstHole_) firstHole_ = slot;
}

size_t Transform::ChildList::IndexOf(const Transform* t) const {
    const auto& order = view();
    const size_t slot = t->siblingSlot_;
    return slot < order.size() && order[slot] == t ? slot : size();
}

void Transform::ChildList::Compact() const {
    size_t kept = firstHole_;
    for (size_t i = firstHole_; i < items_.size(); ++i) {
        Transform* t = items_[i];
        if (!t) continue;
        t->siblingSlot_ = static_cast<uint32_t>(kept);
        items_[kept++] = t;
    }
    items_.resize(kept);
    holes_ = 0;
    firstHole_ = 0;
}

void Transform::DetachFromParent() {
    SiblingList().Remove(this);
    if (parent_) parent_->mayHaveChildren_ = !parent_->children_.items_.empty();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this)
            throw std::invalid_argument("SetParent: a transform cannot become its own descendant");
    // Only a placement that stays in the world needs the old world values; the new parent
    // makes every cached world value stale either way.
    Vec3 worldPos{}, worldScale{};
    Quat worldRot{};
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }

    DetachFromParent();
    parent_ = parent;
    SiblingList().PushBack(this);
    if (parent_) parent_->mayHaveChildren_ = true;

    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            const Vec3 ps = parent_->lossyScale();
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    dirty_ = kClean;  // force the walk below to reach every descendant
    MarkWorldDirty(kDirtyAll);
    owner_->OnParentChanged();
}

int Transform::GetSiblingIndex() const {
    return static_cast<int>(const_cast<Transform*>(this)->SiblingList().IndexOf(this));
}

void Transform::SetSiblingIndex(int index) {
    ChildList& list = SiblingList();
    DetachFromParent();
    list.Insert(static_cast<size_t>(std::max(index, 0)), this);
    if (parent_) parent_->mayHaveChildren_ = true;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            next = at->parent_;
        } else {
            for (Transform* c : at->children_)
                if (c->owner_->name() == part) {
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace engine
