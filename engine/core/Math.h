#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2i = glm::ivec2;
using Vec3i = glm::ivec3;
using Quat = glm::quat;

// RGBA colour, each channel in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    friend bool operator==(const Color&, const Color&) = default;
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Squared length below which a vector counts as zero.
inline constexpr float kZeroVectorSqr = 9.99999944e-11f;

inline bool IsZero(const Vec3& v) { return glm::dot(v, v) < kZeroVectorSqr; }

// Rotation from Euler degrees, applied z first, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
// Euler degrees in [0, 360) of a rotation, the inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);

}  // namespace engine
