/*
 * Stateless helpers that carry vectors across, reduce a 3D transform to an angle and scale in the
 * plane, and test layers, outlines and overlap. Two adapters let any callable serve as a Box2D
 * query or ray callback.
 */
#pragma once
// Conversions and small tests between the engine's types and Box2D's, for the physics world.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine::physics_detail {

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Radians about z, read from where the rotation takes the x axis: a quarter turn takes it to (0,
// 1), which gives pi/2.
inline float AngleOf(const Transform& t) {
    const Vec3 right = t.rotation() * Vec3(1, 0, 0);
    return std::atan2(right.y, right.x);
}

inline Vec2 PlanarScale(const Transform& t) {
    const Vec3 s = t.lossyScale();
    return {s.x, s.y};
}

// The range is checked first because shifting a 32-bit value by a negative count, or by 32 or
// more, is undefined.
inline bool InMask(uint32_t mask, int layer) {
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// Ordering the ids gives a pair one key whichever comes first: (7, 3) and (3, 7) both put 3 in the
// high half and 7 in the low.
inline uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// A polygon Box2D accepts: points apart by more than its weld distance and some area.
inline bool UsablePolygon(const b2Vec2* p, int n) {
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const b2Vec2& a = p[i];
        const b2Vec2& b = p[(i + 1) % n];
        // Squared lengths are compared, so an edge shorter than two slops fails; the modulo
        // includes the closing edge.
        if (b2DistanceSquared(a, b) < 4.0f * b2_linearSlop * b2_linearSlop) return false;
        area += b2Cross(a, b);
    }
    // The cross products sum to twice the signed area, so either winding passes.
    return std::fabs(area) * 0.5f > b2_linearSlop * b2_linearSlop;
}

// Overlap of two shapes as drawn: polygons without Box2D's collision skin.
inline bool ShapesOverlap(const b2Shape* a, const b2Transform& xa, const b2Shape* b,
                          const b2Transform& xb) {
    // Copies, so that the fixtures' own shapes keep their radius; declared out here because a and
    // b may point at them until the test.
    b2PolygonShape pa, pb;
    if (a->GetType() == b2Shape::e_polygon) {
        pa = *static_cast<const b2PolygonShape*>(a);
        pa.m_radius = 0;
        a = &pa;
    }
    if (b->GetType() == b2Shape::e_polygon) {
        pb = *static_cast<const b2PolygonShape*>(b);
        pb.m_radius = 0;
        b = &pb;
    }
    return b2TestOverlap(a, 0, b, 0, xa, xb);
}

template <class F>
struct QueryCallback : b2QueryCallback {
    explicit QueryCallback(F f) : fn(std::move(f)) {}
    // Returning false from the callable ends the query early.
    bool ReportFixture(b2Fixture* fixture) override { return fn(fixture); }
    F fn;
};

template <class F>
struct RayCallback : b2RayCastCallback {
    explicit RayCallback(F f) : fn(std::move(f)) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        // The result steers Box2D's cast: 0 ends it, the given fraction shortens the ray to this
        // hit, 1 goes on unchanged and -1 ignores the fixture.
        return fn(fixture, point, normal, fraction);
    }
    F fn;
};

}  // namespace engine::physics_detail
