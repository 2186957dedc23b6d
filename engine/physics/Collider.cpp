/*
 * Collects the circles and convex polygons that make up a collider and ties the collider to the
 * physics world. A collider fills a ShapeBuilder in BuildShapes, where outlines that fail the
 * convex test are cut into triangles. Enabling adds the collider to the scene's PhysicsWorld and
 * disabling removes it; the setters only mark the shape dirty. While world_ is null, marking and
 * removing do nothing.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Positive for counterclockwise outlines. The unit square from (0, 0) sums 0 + 1 + 1 + 0 = 2, so
// its area is 1.
float SignedArea(const std::vector<Vec2>& p) {
    float area = 0;
    for (size_t i = 0; i < p.size(); ++i) area += Cross(p[i], p[(i + 1) % p.size()]);
    return area * 0.5f;
}

// Convex when every turn has the same sign (straight corners allowed).
bool IsConvex(const Vec2* p, int n) {
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const float c = Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        // A nearly straight corner has no usable sign; if all corners are like that, sign stays 0
        // and the outline is refused.
        if (std::fabs(c) < 1e-12f) continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

// Expects a, b, c counterclockwise; points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

}  // namespace

void ShapeBuilder::AddBox(Vec2 center, Vec2 size, float degrees) {
    // Negative sizes count by their magnitude, which keeps the corners below counterclockwise.
    const Vec2 h = glm::abs(size) * 0.5f;
    const float r = glm::radians(degrees);
    const Vec2 ax{std::cos(r), std::sin(r)};
    const Vec2 ay{-ax.y, ax.x};
    Polygon p;
    p.count = 4;
    p.points = {center - ax * h.x - ay * h.y, center + ax * h.x - ay * h.y,
                center + ax * h.x + ay * h.y, center - ax * h.x + ay * h.y};
    polygons_.push_back(p);
}

bool ShapeBuilder::AddConvex(const Vec2* points, int count) {
    // Eight is the capacity of Polygon::points.
    if (count < 3 || count > 8 || !IsConvex(points, count)) return false;
    Polygon p;
    p.count = count;
    for (int i = 0; i < count; ++i) p.points[static_cast<size_t>(i)] = points[i];
    polygons_.push_back(p);
    return true;
}

bool ShapeBuilder::AddPolygon(const std::vector<Vec2>& points) {
    if (points.size() < 3) return false;
    if (AddConvex(points.data(), static_cast<int>(points.size()))) return true;
    std::vector<Vec2> ring = points;
    const float area = SignedArea(ring);
    if (std::fabs(area) < 1e-12f) return false;
    // The corner and triangle tests below assume a counterclockwise ring.
    if (area < 0) std::reverse(ring.begin(), ring.end());
    // Ear clipping: cut off a convex corner whose triangle holds no other point.
    std::vector<Polygon> pieces;
    // Each pass removes one point, so an L shape with 6 corners ends as 4 triangles.
    while (ring.size() > 3) {
        bool cut = false;
        const size_t n = ring.size();
        for (size_t i = 0; i < n && !cut; ++i) {
            const Vec2 a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            // Straight and inward corners cannot be cut off.
            if (Cross(b - a, c - b) <= 0) continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j)
                if (j != i && j != (i + 1) % n && j != (i + n - 1) % n &&
                    InTriangle(ring[j], a, b, c))
                    empty = false;
            if (!empty) continue;
            Polygon p;
            p.count = 3;
            p.points[0] = a;
            p.points[1] = b;
            p.points[2] = c;
            pieces.push_back(p);
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        // No ear: the outline crosses itself.
        if (!cut) return false;
    }
    Polygon last;
    last.count = 3;
    for (int i = 0; i < 3; ++i) last.points[static_cast<size_t>(i)] = ring[static_cast<size_t>(i)];
    pieces.push_back(last);
    // Pieces are added only after the whole split succeeds, so a failure leaves the builder
    // unchanged.
    polygons_.insert(polygons_.end(), pieces.begin(), pieces.end());
    return true;
}

void Collider::SetOffset(Vec2 value) {
    offset = value;
    MarkShapeDirty();
}

void Collider::SetTrigger(bool value) {
    // Setting the same value again causes no rebuild.
    if (isTrigger == value) return;
    isTrigger = value;
    MarkShapeDirty();
}

Rigidbody2D* Collider::attachedRigidbody() const {
    return GetComponent<Rigidbody2D>();
}

void Collider::MarkShapeDirty() {
    if (world_) world_->MarkShapeDirty(*this);
}

void Collider::OnEnable() {
    sceneObject().scene().GetSystem<PhysicsWorld>().Add(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Remove(*this);
}

void Collider::Reflect(Fields<Collider>& f) {
    f.Field("offset", &Collider::offset).Field("isTrigger", &Collider::isTrigger);
}

}  // namespace engine
