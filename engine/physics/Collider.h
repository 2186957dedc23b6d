#pragma once
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldsFwd.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// The shapes of a collider in its object's local space (before the object's scale), as the
// collider describes them to the physics backend.
class ShapeBuilder {
public:
    struct Circle {
        Vec2 center{0, 0};
        float radius = 0;
    };
    // A convex polygon of 3 to 8 points.
    struct Polygon {
        std::array<Vec2, 8> points{};
        int count = 0;
    };

    void AddCircle(Vec2 center, float radius) { circles_.push_back({center, radius}); }
    // An axis-aligned box, or one turned by `degrees` about its centre.
    void AddBox(Vec2 center, Vec2 size, float degrees = 0);
    // A convex polygon of 3 to 8 points; false (nothing added) otherwise.
    bool AddConvex(const Vec2* points, int count);
    // Any simple polygon, convex or not, split into convex pieces; false when it is not a
    // simple polygon of 3 or more points.
    bool AddPolygon(const std::vector<Vec2>& points);

    const std::vector<Circle>& circles() const { return circles_; }
    const std::vector<Polygon>& polygons() const { return polygons_; }
    size_t count() const { return circles_.size() + polygons_.size(); }
    void Clear() {
        circles_.clear();
        polygons_.clear();
    }

private:
    std::vector<Circle> circles_;
    std::vector<Polygon> polygons_;
};

// Base of the 2D colliders. A collider belongs to the Rigidbody2D on its own object; without
// one it is static, following its transform when that moves. Its object's layer decides what
// it touches and which query masks find it; a layer change takes effect at the next step.
class Collider : public Component {
public:
    // Shape offset in the object's local space.
    Vec2 offset{0, 0};
    // A trigger reports contacts and never blocks bodies.
    bool isTrigger = false;

    void SetOffset(Vec2 value);
    void SetTrigger(bool value);
    // The Rigidbody2D on this object, or nullptr.
    Rigidbody2D* attachedRigidbody() const;
    // Rebuilds the shapes at the next step, after a change of their settings.
    void MarkShapeDirty();
    // Adds the collider's shapes (offset included) in its object's local space.
    virtual void BuildShapes(ShapeBuilder& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Fields<Collider>& f);

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldAccess;
    PhysicsWorld* world_ = nullptr;
    void* record_ = nullptr;
};

}  // namespace engine
