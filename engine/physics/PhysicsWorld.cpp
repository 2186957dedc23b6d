// The Box2D backend: with its two detail headers, the only code that sees Box2D.
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/detail/Box2DHelpers.h"
#include "engine/physics/detail/PhysicsRecords.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kMaxRayDistance = 1000.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

struct PhysicsWorld::Impl : b2ContactFilter, b2ContactListener {
    struct Event {
        bool begin = true;
        Weak<Collider> a, b;
    };

    explicit Impl(Scene& s) : scene(s), world(b2Vec2(0, 0)) {
        world.SetContactFilter(this);
        world.SetContactListener(this);
        // A resting body would miss colliders moved onto or off it by their transforms (Box2D
        // updates no contact between two bodies that are both asleep or static).
        world.SetAllowSleeping(false);
        matrixVersion = Physics2D::matrixVersion();
    }

    ~Impl() override {
        world.SetContactListener(nullptr);
        // The records unlink their components as they go.
        colliders.clear();
        rigids.clear();
    }

    // ---- contact filtering and events ----

    static bool Moving(const ColliderRecord* r) {
        return r->rigid && r->rigid->rb->bodyType != RigidbodyType2D::Static;
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const ColliderRecord* a = RecordOf(fa);
        const ColliderRecord* b = RecordOf(fb);
        if (!a || !b || a->object == b->object) return false;
        if (!Physics2D::LayersCollide(a->layer, b->layer)) return false;
        if (fa->IsSensor() || fb->IsSensor()) return Moving(a) || Moving(b);
        return true;
    }

    static bool IsTriggerContact(b2Contact* c) {
        return c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    }

    void BeginContact(b2Contact* contact) override {
        if (!IsTriggerContact(contact)) return;
        ColliderRecord* a = RecordOf(contact->GetFixtureA());
        ColliderRecord* b = RecordOf(contact->GetFixtureB());
        const uint64_t key = PairKey(a->id, b->id);
        if (++pairs[key] != 1) return;
        // A rebuilt shape that still touches continues its contact.
        if (suspended.erase(key) != 0) return;
        events.push_back({true, a->collider, b->collider});
    }

    void EndContact(b2Contact* contact) override {
        if (!IsTriggerContact(contact)) return;
        ColliderRecord* a = RecordOf(contact->GetFixtureA());
        ColliderRecord* b = RecordOf(contact->GetFixtureB());
        const uint64_t key = PairKey(a->id, b->id);
        auto it = pairs.find(key);
        if (it == pairs.end() || --it->second > 0) return;
        pairs.erase(it);
        if (rebuilding) {
            suspended[key] = {false, a->collider, b->collider};
            return;
        }
        events.push_back({false, a->collider, b->collider});
    }

    // Ends of rebuilt shapes that did not touch again in the step after.
    void EndSuspended() {
        for (auto& [key, e] : suspended) events.push_back(e);
        suspended.clear();
    }

    void EndSuspendedOf(uint32_t id) {
        for (auto it = suspended.begin(); it != suspended.end();) {
            if ((it->first >> 32) == id || (it->first & 0xFFFFFFFFu) == id) {
                events.push_back(it->second);
                it = suspended.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void DeliverTo(Collider& self, Collider& other, bool begin) {
        SceneObject& o = self.sceneObject();
        if (o.destroyPending()) return;
        const uint32_t bit = begin ? kHookTriggerBegin : kHookTriggerEnd;
        // By index: a hook may add components.
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* c = o.components()[i].get();
            if (!(c->hooks() & bit)) continue;
            if (begin)
                Guard("OnTriggerBegin", [&] { c->OnTriggerBegin(other); });
            else
                Guard("OnTriggerEnd", [&] { c->OnTriggerEnd(other); });
        }
    }

    // Delivers the queued events; hooks may cause more, which are delivered in turn.
    void Flush() {
        if (stepping || flushing) return;
        flushing = true;
        for (size_t i = 0; i < events.size(); ++i) {
            const Event e = events[i];
            if (Collider* a = e.a.get())
                if (Collider* b = e.b.get()) DeliverTo(*a, *b, e.begin);
            if (Collider* b = e.b.get())
                if (Collider* a = e.a.get()) DeliverTo(*b, *a, e.begin);
        }
        events.clear();
        flushing = false;
    }

    // ---- bodies and fixtures ----

    static void Place(b2Body* body, const Transform& t) {
        const Vec3 p = t.position();
        body->SetTransform({p.x, p.y}, AngleOf(t));
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    }

    b2Body* CreateOwnBody(ColliderRecord& r) {
        b2BodyDef def;
        const bool trigger = r.collider->isTrigger;
        // Box2D pairs only bodies of which one is dynamic; a trigger's body is one so that
        // triggers meet static and kinematic colliders. It carries only sensors, so nothing
        // pushes it.
        def.type = trigger ? b2_dynamicBody : b2_staticBody;
        def.fixedRotation = true;
        def.allowSleep = !trigger;
        def.gravityScale = 0;
        const Transform& t = r.object->transform();
        const Vec3 p = t.position();
        def.position = {p.x, p.y};
        def.angle = AngleOf(t);
        return world.CreateBody(&def);
    }

    void AddFixture(ColliderRecord& r, const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1;
        def.friction = 0;
        def.restitution = 0;
        def.isSensor = r.collider->isTrigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
        r.fixtures.push_back(r.body->CreateFixture(&def));
    }

    void CreateFixtures(ColliderRecord& r) {
        shapes.Clear();
        r.collider->BuildShapes(shapes);
        const Vec2 s = r.scale;
        const float radiusScale = std::max(std::fabs(s.x), std::fabs(s.y));
        for (const auto& c : shapes.circles()) {
            b2CircleShape circle;
            circle.m_p = ToB2(c.center * s);
            circle.m_radius = c.radius * radiusScale;
            if (circle.m_radius <= 0) continue;
            AddFixture(r, circle);
        }
        for (const auto& p : shapes.polygons()) {
            b2Vec2 points[b2_maxPolygonVertices];
            for (int i = 0; i < p.count; ++i)
                points[i] = ToB2(p.points[static_cast<size_t>(i)] * s);
            // Too small to simulate (a zero scale, a sliver); the collider simply has no such
            // piece.
            if (!UsablePolygon(points, p.count)) continue;
            b2PolygonShape polygon;
            polygon.Set(points, p.count);
            AddFixture(r, polygon);
        }
    }

    void UpdateMass(RigidRecord& rr) {
        b2Body* body = rr.body;
        if (body->GetType() != b2_dynamicBody) return;
        body->ResetMassData();
        b2MassData md;
        body->GetMassData(&md);
        const float mass = rr.rb->mass > 0 ? rr.rb->mass : 1.0f;
        md.I = md.mass > 0 ? md.I * (mass / md.mass) : 0;
        md.mass = mass;
        body->SetMassData(&md);
    }

    void Attach(ColliderRecord& r) {
        RigidRecord* rr = r.rigid;
        const bool onRigid =
            rr && (rr->rb->bodyType == RigidbodyType2D::Dynamic || !r.collider->isTrigger);
        const Transform& t = r.object->transform();
        r.version = t.worldVersion();
        r.scale = PlanarScale(t);
        r.layer = r.object->layer();
        r.ownsBody = !onRigid;
        r.body = onRigid ? rr->body : CreateOwnBody(r);
        CreateFixtures(r);
        if (onRigid) UpdateMass(*rr);
        if (!onRigid && rr) r.body->SetLinearVelocity(rr->body->GetLinearVelocity());
    }

    void Detach(ColliderRecord& r) {
        if (!r.body) return;
        if (r.ownsBody) {
            world.DestroyBody(r.body);
        } else {
            for (b2Fixture* f : r.fixtures) r.body->DestroyFixture(f);
            if (r.rigid) UpdateMass(*r.rigid);
        }
        r.fixtures.clear();
        r.body = nullptr;
        r.ownsBody = false;
    }

    // Builds the collider anew; contacts that go on touching go on without an end and a begin.
    void Rebuild(ColliderRecord& r) {
        rebuilding = true;
        Detach(r);
        Attach(r);
        rebuilding = false;
    }

    void RebuildDirty() {
        // By index: building shapes may mark more.
        for (size_t i = 0; i < dirty.size(); ++i) {
            ColliderRecord* r = dirty[i];
            r->dirty = false;
            Rebuild(*r);
        }
        dirty.clear();
    }

    static RigidRecord* RigidOf(const SceneObject& o) {
        std::vector<Rigidbody2D*> list;
        o.GetComponents(list);
        for (Rigidbody2D* rb : list)
            if (void* r = Access::Record(*rb)) return static_cast<RigidRecord*>(r);
        return nullptr;
    }

    void AddCollider(PhysicsWorld& owner, Collider& c) {
        if (Access::Record(c)) return;
        colliders.push_back(std::make_unique<ColliderRecord>(c, owner));
        ColliderRecord* r = colliders.back().get();
        r->id = nextId++;
        r->index = colliders.size() - 1;
        r->rigid = RigidOf(*r->object);
        if (r->rigid) r->rigid->colliders.push_back(r);
        WarnAboutLayer(*r);
        Attach(*r);
    }

    void RemoveCollider(Collider& c) {
        auto* r = static_cast<ColliderRecord*>(Access::Record(c));
        if (!r) return;
        Detach(*r);
        EndSuspendedOf(r->id);
        if (r->rigid) {
            auto& list = r->rigid->colliders;
            list.erase(std::remove(list.begin(), list.end(), r), list.end());
        }
        dirty.erase(std::remove(dirty.begin(), dirty.end(), r), dirty.end());
        Drop(colliders, r);
        Flush();
    }

    void MarkDirty(Collider& c) {
        auto* r = static_cast<ColliderRecord*>(Access::Record(c));
        if (!r || r->dirty) return;
        r->dirty = true;
        dirty.push_back(r);
    }

    static b2BodyType TypeOf(RigidbodyType2D t) {
        switch (t) {
            case RigidbodyType2D::Kinematic:
                return b2_kinematicBody;
            case RigidbodyType2D::Static:
                return b2_staticBody;
            default:
                return b2_dynamicBody;
        }
    }

    void AddRigid(PhysicsWorld& owner, Rigidbody2D& rb) {
        if (Access::Record(rb)) return;
        SceneObject& o = rb.sceneObject();
        if (RigidOf(o)) {
            Log::Warning("\"{}\" has a second Rigidbody2D; only the first moves the object",
                         o.name());
            return;
        }
        rigids.push_back(std::make_unique<RigidRecord>(rb, owner));
        RigidRecord* rr = rigids.back().get();
        rr->index = rigids.size() - 1;
        const Transform& t = o.transform();
        b2BodyDef def;
        def.type = TypeOf(rb.bodyType);
        def.fixedRotation = rb.fixedRotation;
        def.gravityScale = 0;
        def.position = {t.position().x, t.position().y};
        def.angle = AngleOf(t);
        def.linearVelocity = ToB2(Access::StoredVelocity(rb));
        rr->body = world.CreateBody(&def);
        rr->version = t.worldVersion();
        rr->lastPosition = rr->body->GetPosition();
        rr->lastAngle = rr->body->GetAngle();
        // The object's colliders move onto the new body.
        for (const auto& r : colliders) {
            if (r->object != &o) continue;
            r->rigid = rr;
            rr->colliders.push_back(r.get());
            Rebuild(*r);
        }
        UpdateMass(*rr);
        Flush();
    }

    void RemoveRigid(Rigidbody2D& rb) {
        auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
        if (!rr) return;
        Access::StoredVelocity(rb) = FromB2(rr->body->GetLinearVelocity());
        rebuilding = true;
        for (ColliderRecord* r : rr->colliders) Detach(*r);
        world.DestroyBody(rr->body);
        for (ColliderRecord* r : rr->colliders) {
            r->rigid = nullptr;
            Attach(*r);
        }
        rebuilding = false;
        Drop(rigids, rr);
        Flush();
    }

    void RigidSettingsChanged(Rigidbody2D& rb) {
        auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
        if (!rr) return;
        rebuilding = true;
        for (ColliderRecord* r : rr->colliders) Detach(*r);
        rr->body->SetType(TypeOf(rb.bodyType));
        rr->body->SetFixedRotation(rb.fixedRotation);
        for (ColliderRecord* r : rr->colliders) Attach(*r);
        rebuilding = false;
        UpdateMass(*rr);
        Flush();
    }

    // ---- the step ----

    static void WarnAboutLayer(const ColliderRecord& r) {
        const int layer = r.object->layer();
        if (layer >= 0 && layer < 32) return;
        Log::Warning("\"{}\" is on layer {}, outside 0..31; its colliders touch nothing",
                     r.object->name(), layer);
    }

    static void Refilter(ColliderRecord& r) {
        for (b2Fixture* f : r.fixtures) f->Refilter();
    }

    void RefilterChangedLayers() {
        const uint64_t version = Physics2D::matrixVersion();
        const bool matrixChanged = version != matrixVersion;
        matrixVersion = version;
        for (const auto& r : colliders) {
            const int layer = r->object->layer();
            if (layer == r->layer && !matrixChanged) continue;
            if (layer != r->layer) WarnAboutLayer(*r);
            r->layer = layer;
            Refilter(*r);
        }
    }

    void SyncBodies() {
        for (const auto& rr : rigids) {
            const Transform& t = rr->object->transform();
            if (t.worldVersion() == rr->version) continue;
            Place(rr->body, t);
            rr->version = t.worldVersion();
            rr->lastPosition = rr->body->GetPosition();
            rr->lastAngle = rr->body->GetAngle();
        }
        for (const auto& r : colliders) {
            const Transform& t = r->object->transform();
            // A trigger riding along a kinematic body moves with it through the step.
            if (r->ownsBody && r->rigid)
                r->body->SetLinearVelocity(r->rigid->body->GetLinearVelocity());
            if (t.worldVersion() == r->version) continue;
            r->version = t.worldVersion();
            if (PlanarScale(t) != r->scale) MarkDirty(*r->collider);
            if (r->ownsBody) Place(r->body, t);
        }
    }

    void Prepare() {
        RefilterChangedLayers();
        SyncBodies();
        RebuildDirty();
    }

    void WriteBack() {
        for (const auto& rr : rigids) {
            const b2Body* body = rr->body;
            if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
            const b2Vec2 p = body->GetPosition();
            const float angle = body->GetAngle();
            if (p == rr->lastPosition && angle == rr->lastAngle) continue;
            rr->lastPosition = p;
            rr->lastAngle = angle;
            Transform& t = rr->object->transform();
            t.SetPosition({p.x, p.y, t.position().z});
            if (!rr->rb->fixedRotation) t.SetRotation(glm::angleAxis(angle, Vec3(0, 0, 1)));
            rr->version = t.worldVersion();
        }
    }

    void Step(float dt) {
        Prepare();
        stepping = true;
        world.Step(dt, kVelocityIterations, kPositionIterations);
        stepping = false;
        WriteBack();
        EndSuspended();
        Flush();
    }

    // ---- queries ----

    bool Accept(const ColliderRecord* r, uint32_t mask) const {
        return r && r->stamp != stamp && InMask(mask, r->object->layer());
    }

    size_t OverlapCircle(Vec2 center, float radius, uint32_t mask, std::vector<Collider*>& out) {
        out.clear();
        if (!(radius >= 0)) return 0;
        RebuildDirty();
        ++stamp;
        b2CircleShape circle;
        circle.m_radius = radius;
        const b2Transform xf(ToB2(center), b2Rot(0));
        b2AABB box;
        box.lowerBound = ToB2(center - Vec2(radius));
        box.upperBound = ToB2(center + Vec2(radius));
        QueryCallback cb([&](b2Fixture* f) {
            ColliderRecord* r = RecordOf(f);
            if (!Accept(r, mask)) return true;
            if (!ShapesOverlap(&circle, xf, f->GetShape(), f->GetBody()->GetTransform()))
                return true;
            r->stamp = stamp;
            out.push_back(r->collider);
            return true;
        });
        world.QueryAABB(&cb, box);
        return out.size();
    }

    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) {
        RaycastHit2D hit;
        const float length = glm::length(direction);
        if (!(length > 1e-12f) || !(distance > 0)) return hit;
        RebuildDirty();
        const Vec2 dir = direction / length;
        const float reach = std::min(distance, kMaxRayDistance);
        // A collider holding the origin is the first one met.
        b2AABB box;
        box.lowerBound = ToB2(origin - Vec2(1e-4f));
        box.upperBound = ToB2(origin + Vec2(1e-4f));
        QueryCallback inside([&](b2Fixture* f) {
            ColliderRecord* r = RecordOf(f);
            if (!r || !InMask(mask, r->object->layer()) || !f->TestPoint(ToB2(origin))) return true;
            hit = {r->collider, origin, -dir, 0};
            return false;
        });
        world.QueryAABB(&inside, box);
        if (hit) return hit;
        RayCallback cb(
            [&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) {
                ColliderRecord* r = RecordOf(f);
                if (!r || !InMask(mask, r->object->layer())) return -1.0f;
                hit = {r->collider, FromB2(point), FromB2(normal), fraction * reach};
                return fraction;
            });
        world.RayCast(&cb, ToB2(origin), ToB2(origin + dir * reach));
        return hit;
    }

    size_t OverlapCollider(const Collider& c, uint32_t mask, std::vector<Collider*>& out) {
        out.clear();
        RebuildDirty();
        auto* self = static_cast<ColliderRecord*>(Access::Record(c));
        if (!self) return 0;
        ++stamp;
        self->stamp = stamp;
        for (b2Fixture* mine : self->fixtures) {
            const b2Transform& xf = mine->GetBody()->GetTransform();
            QueryCallback cb([&](b2Fixture* f) {
                ColliderRecord* r = RecordOf(f);
                if (!Accept(r, mask)) return true;
                if (!ShapesOverlap(mine->GetShape(), xf, f->GetShape(),
                                   f->GetBody()->GetTransform()))
                    return true;
                r->stamp = stamp;
                out.push_back(r->collider);
                return true;
            });
            world.QueryAABB(&cb, mine->GetAABB(0));
        }
        return out.size();
    }

    Scene& scene;
    b2World world;
    // The world owns its records; everything else holds plain pointers to them.
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<RigidRecord>> rigids;
    std::vector<ColliderRecord*> dirty;
    // Touching fixture pairs per collider pair in trigger contact.
    std::unordered_map<uint64_t, int> pairs;
    // Ends held back while a shape is rebuilt.
    std::unordered_map<uint64_t, Event> suspended;
    std::vector<Event> events;
    ShapeBuilder shapes;
    uint64_t matrixVersion = 0;
    uint64_t stamp = 0;
    uint32_t nextId = 1;
    bool stepping = false;
    bool flushing = false;
    bool rebuilding = false;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::SyncTransforms() {
    impl_->Prepare();
    impl_->Flush();
}

std::vector<Collider*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t mask) {
    std::vector<Collider*> out;
    impl_->OverlapCircle(center, radius, mask, out);
    return out;
}

size_t PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t mask,
                                      std::vector<Collider*>& out) {
    return impl_->OverlapCircle(center, radius, mask, out);
}

RaycastHit2D PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) {
    return impl_->Raycast(origin, direction, distance, mask);
}

std::vector<Collider*> PhysicsWorld::OverlapCollider(const Collider& collider, uint32_t mask) {
    std::vector<Collider*> out;
    impl_->OverlapCollider(collider, mask, out);
    return out;
}

size_t PhysicsWorld::OverlapCollider(const Collider& collider, uint32_t mask,
                                     std::vector<Collider*>& out) {
    return impl_->OverlapCollider(collider, mask, out);
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(impl_->world.GetBodyCount());
}
size_t PhysicsWorld::triggerPairCount() const {
    return impl_->pairs.size();
}

void PhysicsWorld::Add(Collider& c) {
    impl_->AddCollider(*this, c);
}
void PhysicsWorld::Remove(Collider& c) {
    impl_->RemoveCollider(c);
}
void PhysicsWorld::MarkShapeDirty(Collider& c) {
    impl_->MarkDirty(c);
}
void PhysicsWorld::Add(Rigidbody2D& rb) {
    impl_->AddRigid(*this, rb);
}
void PhysicsWorld::Remove(Rigidbody2D& rb) {
    impl_->RemoveRigid(rb);
}
void PhysicsWorld::BodySettingsChanged(Rigidbody2D& rb) {
    impl_->RigidSettingsChanged(rb);
}

Vec2 PhysicsWorld::VelocityOf(const Rigidbody2D& rb) const {
    auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
    return rr ? FromB2(rr->body->GetLinearVelocity()) : Vec2(0, 0);
}

void PhysicsWorld::SetVelocity(Rigidbody2D& rb, Vec2 v) {
    auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
    if (!rr) return;
    rr->body->SetLinearVelocity(ToB2(v));
    if (rr->body->GetType() == b2_kinematicBody) rr->body->SetAwake(true);
}

Vec2 PhysicsWorld::PositionOf(const Rigidbody2D& rb) const {
    auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
    return rr ? FromB2(rr->body->GetPosition()) : Vec2(0, 0);
}

}  // namespace engine
