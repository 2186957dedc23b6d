// The Box2D backend: with its detail files, the only code that sees Box2D.
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/detail/Box2DHelpers.h"
#include "engine/physics/detail/PhysicsRecords.h"
#include "engine/physics/detail/SensorGrid.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kMaxRayDistance = 1000.0f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

}  // namespace

struct PhysicsWorld::Impl : b2ContactFilter {
    // The records stay unused until every event naming them is delivered.
    struct Event {
        bool begin = true;
        ColliderRecord* a = nullptr;
        ColliderRecord* b = nullptr;
    };
    // Two colliders in trigger contact; a has the lower id.
    struct Pair {
        uint64_t key = 0;
        ColliderRecord* a = nullptr;
        ColliderRecord* b = nullptr;
    };
    // One shape of the trigger pass, beside its box in `boxes`.
    struct Proxy {
        ColliderRecord* record = nullptr;
        const SceneObject* object = nullptr;
        uint32_t id = 0;
        uint32_t shape = 0;
        bool circle = false;
        b2Vec2 center{0, 0};
        float radius = 0;
    };
    // What the step reads of a collider, kept in the order of `colliders` in one cache line:
    // the transform it compares, and the one circle most colliders are as of its last sync
    // (its box and proxy follow from these), so that a collider that stayed put costs a read
    // of its transform and no visit to its record, and a trigger circle that moved one line of
    // its record.
    struct Watch {
        const Transform* transform = nullptr;
        ColliderRecord* record = nullptr;
        const SceneObject* object = nullptr;
        uint32_t version = 0;
        uint32_t id = 0;
        // The circle's centre in the world and on its object.
        b2Vec2 center{0, 0};
        b2Vec2 offset{0, 0};
        float radius = 0;
        uint32_t layerBit = 0;
        uint32_t mask = 0;
        bool moving = false;
        bool trigger = false;
        bool queried = false;
        // Its shapes' count when that is 0 or 1 circle (kept here); kMany reads the record's
        // shapes.
        uint8_t kept : 2;
        // The record changed since its last sync (built again, moved in the index, put on
        // another body): the next sync reads it.
        bool stale : 1;
        // A circle outside Box2D: a move is synced from this entry and the record's first line.
        bool plain : 1;
        // It stands on a body record, kept in `watchCold`.
        bool hasRigid : 1;
        Watch() : kept(0), stale(true), plain(false), hasRigid(false) {}
    };
    // What the step reads of a collider only when its layer may have changed or it stands on
    // a body.
    struct WatchCold {
        RigidRecord* rigid = nullptr;
        int layer = 0;
    };
    static constexpr uint8_t kMany = 2;
    static_assert(sizeof(void*) != 8 || sizeof(Watch) <= 64, "a watch entry fills one cache line");

    explicit Impl(Scene& s) : scene(s), world(b2Vec2(0, 0)) {
        world.SetContactFilter(this);
        // A resting body would miss colliders moved onto or off it by their transforms (Box2D
        // updates no contact between two bodies that are both asleep or static).
        world.SetAllowSleeping(false);
        matrixVersion = Physics2D::matrixVersion();
    }

    ~Impl() override {
        // The components forget the world; the pools free the records after.
        for (ColliderRecord* r : colliders) r->Unbind();
        for (RigidRecord* rr : rigids) rr->link.Unbind();
    }

    // ---- contact filtering and events ----

    static bool Moving(const ColliderRecord* r) {
        return r->rigid && r->rigid->rb->bodyType != RigidbodyType2D::Static;
    }

    // Box2D pairs solid fixtures only; the trigger pass pairs every trigger.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        if (fa->IsSensor() || fb->IsSensor()) return false;
        const ColliderRecord* a = RecordOf(fa);
        const ColliderRecord* b = RecordOf(fb);
        if (!a || !b || a->object == b->object) return false;
        return Physics2D::LayersCollide(a->layer, b->layer);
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
            if (Collider* a = e.a->self.get())
                if (Collider* b = e.b->self.get()) DeliverTo(*a, *b, e.begin);
            if (Collider* b = e.b->self.get())
                if (Collider* a = e.a->self.get()) DeliverTo(*b, *a, e.begin);
        }
        events.clear();
        flushing = false;
    }

    // ---- the trigger pass ----

    enum class Reach { Apart, Touch, Edge };
    // Whether two circles overlap, unless that is within rounding of their edges: Box2D's own
    // test decides those.
    static Reach CirclesReach(b2Vec2 a, float ra, b2Vec2 b, float rb) {
        const float reach = ra + rb;
        const b2Vec2 d = a - b;
        const float d2 = b2Dot(d, d);
        const float slack = 1e-3f;
        if (d2 > (reach + slack) * (reach + slack)) return Reach::Apart;
        if (reach > slack && d2 < (reach - slack) * (reach - slack)) return Reach::Touch;
        return Reach::Edge;
    }

    static bool CirclesTouch(const Proxy& a, const Proxy& b) {
        const Reach reach = CirclesReach(a.center, a.radius, b.center, b.radius);
        if (reach != Reach::Edge) return reach == Reach::Touch;
        return b2TestOverlap(&a.record->shapes[a.shape].circleShape, 0,
                             &b.record->shapes[b.shape].circleShape, 0, a.record->xf, b.record->xf);
    }

    // Overlap as Box2D judges sensors: polygons with their collision skin.
    static bool Touch(const Proxy& a, const Proxy& b) {
        if (a.circle && b.circle) return CirclesTouch(a, b);
        return b2TestOverlap(a.record->shapes[a.shape].shape(), 0,
                             b.record->shapes[b.shape].shape(), 0, a.record->xf, b.record->xf);
    }

    // Indexes every collider's shapes where they stand now.
    void BuildIndex() {
        BeginIndex();
        for (const auto& r : colliders) AddToIndex(*r);
        FinishIndex();
    }

    void BeginIndex() {
        for (int l = 0; l < 32; ++l) layerMasks[l] = Physics2D::GetLayerCollisionMask(l);
        boxes.clear();
        proxies.clear();
    }

    void AddToIndex(ColliderRecord& record) {
        record.unindexed = false;
        firstBoxes[record.index] = static_cast<uint32_t>(boxes.size());
        AppendShapes(record, boxes, proxies);
    }

    // The collider's record changed outside the sync: its next sync reads it whole.
    void MarkStale(const ColliderRecord& r) {
        if (r.index < watch.size() && watch[r.index].record == &r) watch[r.index].stale = true;
    }

    // After a sync that read the record: what the next one compares, and its shape.
    void Remember(size_t k) {
        Watch& w = watch[k];
        const ColliderRecord& r = *w.record;
        w.version = r.version;
        watchCold[k] = {r.rigid, r.layer};
        w.hasRigid = r.rigid != nullptr;
        w.stale = false;
        // The one circle most colliders are needs no look at the list of shapes.
        w.kept = r.oneCircle ? 1 : r.shapes.empty() ? 0 : kMany;
        w.plain = r.oneCircle && !r.body;
        if (w.kept != 1) return;
        GridBox g;
        Proxy p;
        MakeShape(r, 0, g, p);
        w.center = p.center;
        w.offset = r.circleCenter;
        w.radius = p.radius;
        w.layerBit = g.layerBit;
        w.mask = g.mask;
        w.moving = g.moving;
        w.trigger = g.trigger;
        w.queried = g.queried;
    }

    // A circle's box in the index, padded like every shape's.
    static b2AABB CircleBox(b2Vec2 center, float radius) {
        const b2Vec2 ext(radius + kBoxPad, radius + kBoxPad);
        b2AABB box;
        box.lowerBound = center - ext;
        box.upperBound = center + ext;
        return box;
    }

    // The box and proxy of a kept circle, as MakeShape gives them.
    static void WriteCircle(const Watch& w, GridBox& g, Proxy& p) {
        g.layerBit = w.layerBit;
        g.mask = w.mask;
        g.moving = w.moving;
        g.trigger = w.trigger;
        g.queried = w.queried;
        g.box = CircleBox(w.center, w.radius);
        p.record = w.record;
        p.object = w.object;
        p.id = w.id;
        p.shape = 0;
        p.circle = true;
        p.center = w.center;
        p.radius = w.radius;
    }

    // The box and proxy of the collider's shape k where it stands now.
    void MakeShape(const ColliderRecord& r, size_t k, GridBox& g, Proxy& p) const {
        const bool valid = r.layer >= 0 && r.layer < 32;
        g.layerBit = valid ? 1u << r.layer : 0;
        g.mask = valid ? layerMasks[r.layer] : 0;
        g.moving = r.moving;
        g.trigger = r.trigger;
        g.queried = r.body == nullptr;
        p.record = const_cast<ColliderRecord*>(&r);
        p.object = r.object;
        p.id = r.id;
        p.shape = static_cast<uint32_t>(k);
        if (r.oneCircle) {
            p.circle = true;
            p.center = b2Mul(r.xf, r.circleCenter);
            p.radius = r.circleRadius;
            g.box = CircleBox(p.center, p.radius);
            return;
        }
        const LocalShape& s = r.shapes[k];
        p.circle = s.circle;
        if (s.circle) {
            p.center = b2Mul(r.xf, s.circleShape.m_p);
            p.radius = s.circleShape.m_radius;
            g.box = CircleBox(p.center, p.radius);
        } else {
            p.center = b2Vec2(0, 0);
            p.radius = 0;
            s.polygonShape.ComputeAABB(&g.box, r.xf, 0);
            g.box.lowerBound -= b2Vec2(kBoxPad, kBoxPad);
            g.box.upperBound += b2Vec2(kBoxPad, kBoxPad);
        }
    }

    // Adds the collider's shapes where they stand now, a box and a proxy each.
    void AppendShapes(ColliderRecord& record, std::vector<GridBox>& toBoxes,
                      std::vector<Proxy>& toProxies) const {
        for (size_t k = 0; k < record.shapes.size(); ++k) {
            MakeShape(record, k, toBoxes.emplace_back(), toProxies.emplace_back());
        }
    }

    enum class Refit { Failed, InPlace, OtherCells };

    // Moves an indexed collider's boxes to where it stands now; the grid still holds them in
    // the cells of the build unless they stay in those.
    Refit RefitBoxes(ColliderRecord& r) {
        if (!indexValid || r.unindexed) return Refit::Failed;
        refitBoxes.clear();
        refitProxies.clear();
        AppendShapes(r, refitBoxes, refitProxies);
        const size_t first = firstBoxes[r.index];
        if (refitBoxes.empty() || first + refitBoxes.size() > boxes.size() ||
            proxies[first].record != &r)
            return Refit::Failed;
        Refit result = Refit::InPlace;
        for (size_t k = 0; k < refitBoxes.size(); ++k) {
            if (!grid.CanRefit(static_cast<uint32_t>(first + k), refitBoxes[k].box))
                result = Refit::OtherCells;
            boxes[first + k] = refitBoxes[k];
            proxies[first + k] = refitProxies[k];
        }
        return result;
    }

    // After the step moved the colliders of `recelled` out of their cells: a grid over the boxes
    // of now when the queries would otherwise build the index again, else they are changed.
    void RecellMoved() {
        if (recelled.size() > std::max(kMaxUnindexed, boxes.size() / kChangedShare))
            grid.Update(boxes);
        else
            for (ColliderRecord* r : recelled) MarkUnindexed(*r);
        recelled.clear();
    }

    void FinishIndex() {
        grid.Update(boxes);
        unindexed.clear();
        changedValid = false;
        indexValid = true;
        ReleaseRetired();
    }

    void InvalidateIndex() {
        indexValid = false;
        changedValid = false;
        ReleaseRetired();
    }

    // Records taken out since the index was built may be reused once nothing points at them.
    void ReleaseRetired() {
        if (flushing) return;
        for (ColliderRecord* r : retired) colliderPool.Put(r);
        retired.clear();
    }

    void MarkUnindexed(ColliderRecord& r) {
        // Even one already listed may have moved or changed shape again.
        changedValid = false;
        MarkStale(r);
        if (r.unindexed) return;
        r.unindexed = true;
        if (indexValid) unindexed.push_back(&r);
    }

    // Finds the touching pairs where everything stands now and queues their begins and ends.
    // The index is built as the step syncs the colliders.
    void TriggerPass() {
        touching.clear();
        grid.ForEachPair(boxes, [&](uint32_t i, uint32_t j) {
            const Proxy& a = proxies[i];
            const Proxy& b = proxies[j];
            if (a.object == b.object || !Touch(a, b)) return;
            if (a.id < b.id)
                touching.push_back({PairKey(a.id, b.id), a.record, b.record});
            else
                touching.push_back({PairKey(a.id, b.id), b.record, a.record});
        });
        std::sort(touching.begin(), touching.end(),
                  [](const Pair& x, const Pair& y) { return x.key < y.key; });
        touching.erase(std::unique(touching.begin(), touching.end(),
                                   [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                       touching.end());
        // Ends first, so an object passing from one trigger to the next leaves before it enters.
        Diff(pairs, touching, false);
        Diff(touching, pairs, true);
        pairs.swap(touching);
    }

    // Queues an event for each pair of `from` missing from `against` (both sorted by key).
    void Diff(const std::vector<Pair>& from, const std::vector<Pair>& against, bool begin) {
        size_t j = 0;
        for (const Pair& p : from) {
            while (j < against.size() && against[j].key < p.key) ++j;
            if (j < against.size() && against[j].key == p.key) continue;
            const int change = begin ? 1 : -1;
            p.a->contacts += static_cast<uint32_t>(change);
            p.b->contacts += static_cast<uint32_t>(change);
            events.push_back({begin, p.a, p.b});
        }
    }

    // Ends the contacts of a collider leaving the world.
    void EndContactsOf(ColliderRecord& r) {
        if (r.contacts == 0) return;
        size_t kept = 0;
        for (const Pair& p : pairs) {
            if (p.a == &r || p.b == &r) {
                --p.a->contacts;
                --p.b->contacts;
                events.push_back({false, p.a, p.b});
                continue;
            }
            pairs[kept++] = p;
        }
        pairs.resize(kept);
    }

    // ---- bodies and fixtures ----

    static float FastAngle(const Transform& t) {
        const Quat q = t.parent() ? t.rotation() : t.localRotation();
        // Unturned objects, nearly all of them, skip the trigonometry.
        return q.x == 0 && q.y == 0 && q.z == 0 ? 0.0f : AngleOf(t);
    }

    // A root's world position is its local one exactly, without the world matrix.
    static Vec3 PositionOf(const Transform& t) {
        return t.parent() ? t.position() : t.localPosition();
    }

    // Where an object stands in the plane.
    struct Placement {
        b2Vec2 position;
        float angle;
    };
    static Placement PlacementOf(const Transform& t) {
        const Vec3 p = PositionOf(t);
        return {{p.x, p.y}, FastAngle(t)};
    }

    // The rotation of an unturned object without the trigonometry (sin and cos of +0 are 0 and 1
    // exactly).
    static b2Rot RotOf(float angle) {
        b2Rot q;
        if (angle == 0 && !std::signbit(angle))
            q.SetIdentity();
        else
            q.Set(angle);
        return q;
    }

    static b2Transform TransformOf(const Placement& at) {
        return b2Transform(at.position, RotOf(at.angle));
    }
    static b2Transform TransformOf(const Transform& t) { return TransformOf(PlacementOf(t)); }

    // Whether the world scale may differ from the one last read: it follows from the local
    // scale and rotation and the parent's placement.
    static bool ScaleMayHaveChanged(const ColliderRecord& r, const Transform& t) {
        const Transform* p = t.parent();
        return t.localScale() != r.localScale || t.localRotation() != r.localRotation ||
               p != r.parent || (p && p->worldVersion() != r.parentVersion);
    }

    // After reading the world placement, which leaves the parents' versions current.
    static void RememberScale(ColliderRecord& r, const Transform& t) {
        r.localScale = t.localScale();
        r.localRotation = t.localRotation();
        r.parent = t.parent();
        r.parentVersion = r.parent ? r.parent->worldVersion() : 0;
    }

    static void Place(b2Body* body, const Transform& t) {
        const Vec3 p = PositionOf(t);
        body->SetTransform({p.x, p.y}, FastAngle(t));
        if (body->GetType() == b2_dynamicBody) body->SetAwake(true);
    }

    b2Body* CreateOwnBody(ColliderRecord& r) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.fixedRotation = true;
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
        def.isSensor = r.trigger;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
        r.fixtures.push_back(r.body->CreateFixture(&def));
    }

    void BuildShapes(ColliderRecord& r) {
        shapes.Clear();
        r.collider->BuildShapes(shapes);
        r.shapes.clear();
        const Vec2 s = r.scale;
        const float radiusScale = std::max(std::fabs(s.x), std::fabs(s.y));
        for (const auto& c : shapes.circles()) {
            LocalShape& l = r.shapes.emplace_back();
            l.circle = true;
            l.circleShape.m_p = ToB2(c.center * s);
            l.circleShape.m_radius = c.radius * radiusScale;
            if (l.circleShape.m_radius <= 0) r.shapes.pop_back();
        }
        for (const auto& p : shapes.polygons()) {
            b2Vec2 points[b2_maxPolygonVertices];
            for (int i = 0; i < p.count; ++i)
                points[i] = ToB2(p.points[static_cast<size_t>(i)] * s);
            // Too small to simulate (a zero scale, a sliver); the collider simply has no such
            // piece.
            if (!UsablePolygon(points, p.count)) continue;
            LocalShape& l = r.shapes.emplace_back();
            l.circle = false;
            l.polygonShape.Set(points, p.count);
        }
        r.oneCircle = r.shapes.size() == 1 && r.shapes[0].circle;
        if (r.oneCircle) {
            r.circleCenter = r.shapes[0].circleShape.m_p;
            r.circleRadius = r.shapes[0].circleShape.m_radius;
        }
    }

    void UpdateMass(RigidRecord& rr) {
        b2Body* body = rr.body;
        if (!body || body->GetType() != b2_dynamicBody) return;
        body->ResetMassData();
        b2MassData md;
        body->GetMassData(&md);
        const float mass = rr.rb->mass > 0 ? rr.rb->mass : 1.0f;
        md.I = md.mass > 0 ? md.I * (mass / md.mass) : 0;
        md.mass = mass;
        body->SetMassData(&md);
    }

    // A kinematic body that carries no fixture (its colliders all triggers) is parked outside
    // Box2D; the world moves it by its velocity itself.
    void RefreshParking(RigidRecord& rr) {
        for (const ColliderRecord* r : rr.colliders) MarkStale(*r);
        const bool needsBody = rr.rb->bodyType != RigidbodyType2D::Kinematic ||
                               (rr.body && rr.body->GetFixtureList() != nullptr);
        if (needsBody) {
            PlacePending(rr);
            EnsureBody(rr);
        } else if (rr.body) {
            Park(rr);
        }
        NoteVelocity(rr);
        NoteSyncedBy(rr);
    }

    // Keeps the step's list of which bodies their colliders sync.
    void NoteSyncedBy(const RigidRecord& rr) {
        if (rr.index < rigids.size() && rigids[rr.index] == &rr)
            rigidByColliders[rr.index] = SyncedByColliders(rr) ? 1 : 0;
    }

    void Park(RigidRecord& rr) {
        const b2Body* body = rr.body;
        rr.parkedPosition = body->GetPosition();
        rr.parkedAngle = body->GetAngle();
        rr.parkedVelocity = body->GetLinearVelocity();
        rr.parkedAngularVelocity = body->GetAngularVelocity();
        rr.parkedFixedRotation = body->IsFixedRotation();
        world.DestroyBody(rr.body);
        rr.body = nullptr;
        ++parkedBodies;
        NoteSyncedBy(rr);
    }

    // The body in Box2D, made from the parked one's place and motion when it was parked (or,
    // `added`, from what the component kept, as Box2D makes a body from its definition).
    b2Body* EnsureBody(RigidRecord& rr, bool added = false) {
        if (rr.body) return rr.body;
        PlacePending(rr);
        b2BodyDef def;
        def.type = TypeOf(rr.rb->bodyType);
        def.fixedRotation = rr.parkedFixedRotation;
        def.gravityScale = 0;
        def.position = rr.parkedPosition;
        def.angle = rr.parkedAngle;
        // A body turned static keeps no motion, as when Box2D turns it static.
        if (def.type != b2_staticBody || added) {
            def.linearVelocity = rr.parkedVelocity;
            def.angularVelocity = rr.parkedAngularVelocity;
        }
        rr.body = world.CreateBody(&def);
        --parkedBodies;
        NoteSyncedBy(rr);
        return rr.body;
    }

    static void NoteVelocity(RigidRecord& rr) {
        const b2Vec2 v = rr.Velocity();
        rr.hasVelocity = !rr.body && (v.x != 0 || v.y != 0 || rr.AngularVelocity() != 0);
    }

    // Puts the body where the last sync left it, when that was put off.
    static void PlacePending(RigidRecord& rr) {
        if (!rr.placePending) return;
        rr.placePending = false;
        rr.SetPlacement(rr.pendingPosition, rr.pendingAngle);
        rr.lastPosition = rr.Position();
        rr.lastAngle = rr.Angle();
    }

    void Attach(ColliderRecord& r) {
        RigidRecord* rr = r.rigid;
        // Fixtures are made where the body stands.
        if (rr) PlacePending(*rr);
        const Transform& t = r.object->transform();
        r.version = t.worldVersion();
        r.scale = PlanarScale(t);
        r.layer = r.object->layer();
        r.trigger = r.collider->isTrigger;
        r.moving = Moving(&r);
        RememberScale(r, t);
        BuildShapes(r);
        // Triggers meet in the trigger pass; one on a dynamic body still gives the body its
        // mass, as a fixture Box2D never pairs.
        const bool dynamicRigid = rr && rr->rb->bodyType == RigidbodyType2D::Dynamic;
        if (r.trigger && !dynamicRigid) {
            r.body = nullptr;
            r.ownsBody = false;
            r.xf = TransformOf(t);
        } else {
            r.ownsBody = !rr;
            r.body = rr ? EnsureBody(*rr) : CreateOwnBody(r);
            for (const LocalShape& s : r.shapes) AddFixture(r, *s.shape());
            if (rr) UpdateMass(*rr);
            r.xf = r.body->GetTransform();
        }
        MarkUnindexed(r);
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

    // Builds the collider anew; contacts that go on touching go on without an end and a begin,
    // since the trigger pass compares collider pairs, not shapes.
    void Rebuild(ColliderRecord& r) {
        Detach(r);
        Attach(r);
        if (r.rigid) RefreshParking(*r.rigid);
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

    RigidRecord* RigidOf(const SceneObject& o) {
        rigidScratch.clear();
        o.GetComponents(rigidScratch);
        for (Rigidbody2D* rb : rigidScratch)
            if (void* r = Access::Record(*rb)) return static_cast<RigidRecord*>(r);
        return nullptr;
    }

    void AddCollider(PhysicsWorld& owner, Collider& c) {
        if (Access::Record(c)) return;
        ColliderRecord* r = colliderPool.Get();
        colliders.push_back(r);
        r->Bind(c, owner);
        Watch& w = watch.emplace_back();
        watchCold.emplace_back();
        firstBoxes.push_back(0);
        w.transform = &r->object->transform();
        w.object = r->object;
        w.record = r;
        r->id = nextId++;
        w.id = r->id;
        r->index = colliders.size() - 1;
        r->body = nullptr;
        r->ownsBody = false;
        r->unindexed = false;
        r->dirty = false;
        r->stamp = 0;
        r->contacts = 0;
        r->rigid = RigidOf(*r->object);
        if (r->rigid) r->rigid->colliders.push_back(r);
        WarnAboutLayer(*r);
        Attach(*r);
        if (r->rigid) RefreshParking(*r->rigid);
    }

    void RemoveCollider(Collider& c) {
        auto* r = static_cast<ColliderRecord*>(Access::Record(c));
        if (!r) return;
        Detach(*r);
        EndContactsOf(*r);
        if (r->rigid) {
            auto& list = r->rigid->colliders;
            list.erase(std::remove(list.begin(), list.end(), r), list.end());
            RefreshParking(*r->rigid);
        }
        dirty.erase(std::remove(dirty.begin(), dirty.end(), r), dirty.end());
        r->Unbind();
        // The index and the queued events may still point at the record; it is reused only
        // after the next build.
        watch[r->index] = watch.back();
        watch.pop_back();
        watchCold[r->index] = watchCold.back();
        watchCold.pop_back();
        firstBoxes[r->index] = firstBoxes.back();
        firstBoxes.pop_back();
        Unlist(colliders, r);
        retired.push_back(r);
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
        RigidRecord* rr = rigidPool.Get();
        rigids.push_back(rr);
        rigidByColliders.push_back(0);
        rr->Bind(rb, owner);
        rr->colliders.clear();
        rr->index = rigids.size() - 1;
        const Transform& t = o.transform();
        const Vec3 p = t.position();
        rr->parkedPosition = {p.x, p.y};
        rr->parkedAngle = AngleOf(t);
        rr->parkedVelocity = ToB2(Access::StoredVelocity(rb));
        rr->parkedAngularVelocity = 0;
        rr->parkedFixedRotation = rb.fixedRotation;
        rr->body = nullptr;
        ++parkedBodies;
        rr->hasVelocity = false;
        rr->placePending = false;
        // A kinematic body stays parked unless a collider brings a fixture.
        if (rb.bodyType != RigidbodyType2D::Kinematic) EnsureBody(*rr, true);
        rr->version = t.worldVersion();
        rr->lastPosition = rr->Position();
        rr->lastAngle = rr->Angle();
        // The object's colliders move onto the new body.
        colliderScratch.clear();
        o.GetComponents(colliderScratch);
        for (Collider* c : colliderScratch) {
            auto* r = static_cast<ColliderRecord*>(Access::Record(*c));
            if (!r) continue;
            r->rigid = rr;
            rr->colliders.push_back(r);
            Detach(*r);
            Attach(*r);
        }
        UpdateMass(*rr);
        RefreshParking(*rr);
        Flush();
    }

    void RemoveRigid(Rigidbody2D& rb) {
        auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
        if (!rr) return;
        Access::StoredVelocity(rb) = FromB2(rr->Velocity());
        for (ColliderRecord* r : rr->colliders) Detach(*r);
        if (rr->body)
            world.DestroyBody(rr->body);
        else
            --parkedBodies;
        rr->body = nullptr;
        for (ColliderRecord* r : rr->colliders) {
            r->rigid = nullptr;
            Attach(*r);
        }
        rr->colliders.clear();
        rr->link.Unbind();
        rr->rb = nullptr;
        rigidByColliders[rr->index] = rigidByColliders.back();
        rigidByColliders.pop_back();
        Unlist(rigids, rr);
        rigidPool.Put(rr);
        Flush();
    }

    void RigidSettingsChanged(Rigidbody2D& rb) {
        auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
        if (!rr) return;
        PlacePending(*rr);
        for (ColliderRecord* r : rr->colliders) Detach(*r);
        if (rr->body) {
            rr->body->SetType(TypeOf(rb.bodyType));
            rr->body->SetFixedRotation(rb.fixedRotation);
        } else if (rr->parkedFixedRotation != rb.fixedRotation) {
            // As in Box2D, a change of the setting stops the turning.
            rr->parkedFixedRotation = rb.fixedRotation;
            rr->parkedAngularVelocity = 0;
        }
        for (ColliderRecord* r : rr->colliders) Attach(*r);
        UpdateMass(*rr);
        RefreshParking(*rr);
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

    // The records and objects a few places ahead in a list read in order are fetched early:
    // thousands of them lie scattered over the heap, and waiting for each in turn is most of
    // the cost of a step that merely looks at them.
    static constexpr size_t kRecordsAhead = 16, kObjectsAhead = 8, kCacheLine = 64;

    // A parked body with colliders follows its transform as they are synced.
    static bool SyncedByColliders(const RigidRecord& rr) {
        return !rr.body && !rr.colliders.empty();
    }

    // A parked body's placement waits until something reads it.
    static void NotePlacement(RigidRecord& rr, const Placement& at) {
        rr.pendingPosition = at.position;
        rr.pendingAngle = at.angle;
        rr.placePending = true;
    }
    static void NotePlacement(RigidRecord& rr, const Transform& t) {
        NotePlacement(rr, PlacementOf(t));
    }

    // Refilters objects whose layer changed and moves the world to the transforms; indexes the
    // colliders for the trigger pass on the way when asked.
    void SyncBodies(bool index) {
        const uint64_t matrix = Physics2D::matrixVersion();
        const bool matrixChanged = matrix != matrixVersion;
        matrixVersion = matrix;
        // While no object's layer changed since the last sync, each collider's is the one it
        // was synced with, and no object is read for it.
        const bool layersChanged = SceneObject::layerChanges() != layerChanges;
        layerChanges = SceneObject::layerChanges();
        for (size_t k = 0; k < rigids.size(); ++k) {
            // Most bodies are parked with their colliders, which sync them: their records stay
            // unread.
            if (rigidByColliders[k]) continue;
            if (k + kRecordsAhead < rigids.size() && !rigidByColliders[k + kRecordsAhead])
                Prefetch(rigids[k + kRecordsAhead]);
            RigidRecord* rr = rigids[k];
            const Transform& t = rr->object->transform();
            if (t.worldVersion() == rr->version) continue;
            rr->version = t.worldVersion();
            if (!rr->body) {
                NotePlacement(*rr, t);
                continue;
            }
            Place(rr->body, t);
            rr->lastPosition = rr->body->GetPosition();
            rr->lastAngle = rr->body->GetAngle();
            // Only colliders with fixtures stand on the body (all of a dynamic one's do).
            if (rr->body->GetType() != b2_dynamicBody && !rr->body->GetFixtureList()) continue;
            for (ColliderRecord* r : rr->colliders)
                if (r->body) r->xf = r->body->GetTransform();
        }
        const size_t n = watch.size();
        for (size_t k = 0; k < n; ++k) {
            // The transforms' versions and the layers a few places ahead, straight from the list;
            // a little later, for the colliders that moved, their records and the rest of their
            // transforms.
            if (k + kRecordsAhead < n) {
                const Watch& ahead = watch[k + kRecordsAhead];
                Prefetch(reinterpret_cast<const char*>(ahead.transform) + sizeof(void*));
                if (layersChanged) ahead.transform->PrefetchObjectLayer();
            }
            if (k + kObjectsAhead < n) {
                const Watch& ahead = watch[k + kObjectsAhead];
                if (ahead.stale || ahead.transform->worldVersion() != ahead.version) {
                    // A circle's move reads the record's first line; anything else more.
                    if (ahead.plain && !ahead.stale)
                        Prefetch(ahead.record);
                    else
                        Prefetch(ahead.record,
                                 reinterpret_cast<const char*>(ahead.record) + 2 * kCacheLine);
                    // Up to the local rotation, which tells whether the scale may have changed.
                    Prefetch(ahead.transform, &ahead.transform->localRotation() + 1);
                    if (ahead.hasRigid) Prefetch(watchCold[k + kObjectsAhead].rigid);
                }
            }
            Watch& w = watch[k];
            const bool sameLayer = !layersChanged || w.object->layer() == watchCold[k].layer;
            if (!w.stale && !matrixChanged && sameLayer) {
                const uint32_t version = w.transform->worldVersion();
                if (version == w.version) {
                    if (index) Index(k);
                    continue;
                }
                if (w.plain && MoveCircle(k, version)) {
                    if (index) Index(k);
                    continue;
                }
            }
            ColliderRecord* r = w.record;
            SyncCollider(*r, matrixChanged, layersChanged);
            Remember(k);
            if (!index) {
                // A collider the index does not hold yet stays to be read by the next sync
                // that indexes.
                w.stale = r->unindexed;
                continue;
            }
            r->unindexed = false;
            Index(k);
        }
    }

    // Syncs the move of a circle outside Box2D whose layer, shape and body stayed as the entry
    // knows them, as SyncCollider would; false, touching nothing, when its world scale may
    // have changed.
    bool MoveCircle(size_t k, uint32_t version) {
        Watch& w = watch[k];
        ColliderRecord& r = *w.record;
        const Transform& t = *w.transform;
        if (ScaleMayHaveChanged(r, t)) return false;
        const Placement at = PlacementOf(t);
        if (w.hasRigid) {
            RigidRecord& rr = *watchCold[k].rigid;
            if (!rr.body && rr.version != version) {
                rr.version = version;
                NotePlacement(rr, at);
            }
        }
        r.version = version;
        r.xf = TransformOf(at);
        w.version = version;
        w.center = b2Mul(r.xf, w.offset);
        return true;
    }

    // Adds a synced collider's shapes to the index, its one circle from the list.
    void Index(size_t k) {
        const Watch& w = watch[k];
        firstBoxes[k] = static_cast<uint32_t>(boxes.size());
        if (w.kept == 1) {
            WriteCircle(w, boxes.emplace_back(), proxies.emplace_back());
        } else if (w.kept == kMany) {
            AppendShapes(*w.record, boxes, proxies);
        }
    }

    // Brings a collider that moved, changed layer or changed otherwise to where it stands.
    void SyncCollider(ColliderRecord& record, bool matrixChanged, bool layersChanged) {
        ColliderRecord* r = &record;
        const int layer = layersChanged ? r->object->layer() : r->layer;
        if (layer != r->layer || matrixChanged) {
            if (layer != r->layer) WarnAboutLayer(*r);
            r->layer = layer;
            Refilter(*r);
        }
        const Transform& t = r->object->transform();
        const uint32_t version = t.worldVersion();
        RigidRecord* rr = r->rigid;
        const bool placeBody = rr && !rr->body && rr->version != version;
        const bool moved = version != r->version;
        // A trigger on a parked body and the body stand at the same place, read once.
        Placement at{};
        if (placeBody || (moved && !r->body)) at = PlacementOf(t);
        if (placeBody) {
            rr->version = version;
            NotePlacement(*rr, at);
        }
        if (moved) {
            r->version = version;
            if (r->ownsBody) Place(r->body, t);
            r->xf = r->body ? r->body->GetTransform() : TransformOf(at);
            if (ScaleMayHaveChanged(*r, t)) {
                if (PlanarScale(t) != r->scale)
                    Rebuild(*r);
                else
                    RememberScale(*r, t);
            }
        }
    }

    void Prepare(bool index) {
        RebuildDirty();
        if (index) BeginIndex();
        SyncBodies(index);
        if (dirty.empty()) {
            if (index) FinishIndex();
            return;
        }
        // Shapes marked while syncing (not expected) are rebuilt and indexed again.
        RebuildDirty();
        if (index) BuildIndex();
    }

    // Parked bodies move as Box2D would move them.
    void MoveParkedBodies(float dt) {
        for (const auto& rr : rigids) {
            if (!rr->hasVelocity || rr->body) continue;
            b2Vec2 v = rr->parkedVelocity;
            float w = rr->parkedAngularVelocity;
            if (v.x == 0 && v.y == 0 && w == 0) continue;
            PlacePending(*rr);
            const b2Vec2 translation = dt * v;
            if (b2Dot(translation, translation) > b2_maxTranslationSquared) {
                v *= b2_maxTranslation / translation.Length();
                rr->parkedVelocity = v;
            }
            const float rotation = dt * w;
            if (rotation * rotation > b2_maxRotationSquared) {
                w *= b2_maxRotation / std::fabs(rotation);
                rr->parkedAngularVelocity = w;
            }
            rr->parkedPosition = rr->parkedPosition + dt * v;
            rr->parkedAngle = rr->parkedAngle + dt * w;
        }
    }

    void WriteBack() {
        for (const auto& rr : rigids) {
            // A body still to be placed has not moved.
            if (rr->placePending) continue;
            const b2Body* body = rr->body;
            if (body && (body->GetType() == b2_staticBody || !body->IsAwake())) continue;
            const b2Vec2 p = rr->Position();
            const float angle = rr->Angle();
            if (p == rr->lastPosition && angle == rr->lastAngle) continue;
            rr->lastPosition = p;
            rr->lastAngle = angle;
            Transform& t = rr->object->transform();
            t.SetPosition({p.x, p.y, t.position().z});
            if (!rr->rb->fixedRotation) t.SetRotation(glm::angleAxis(angle, Vec3(0, 0, 1)));
            rr->version = t.worldVersion();
            // The body's colliders stand where it went, for the queries until the next step;
            // Box2D answers those with fixtures, the index the others.
            for (ColliderRecord* r : rr->colliders) {
                r->xf = rr->Placement();
                MarkStale(*r);
                if (r->body) continue;
                const Refit fit = RefitBoxes(*r);
                if (fit == Refit::Failed)
                    MarkUnindexed(*r);
                else if (fit == Refit::OtherCells)
                    recelled.push_back(r);
            }
        }
        RecellMoved();
    }

    void Step(float dt) {
        Prepare(true);
        TriggerPass();
        stepping = true;
        MoveParkedBodies(dt);
        world.Step(dt, kVelocityIterations, kPositionIterations);
        stepping = false;
        WriteBack();
        Flush();
    }

    // ---- queries ----

    bool Accept(const ColliderRecord* r, uint32_t mask) const {
        return r && r->stamp != stamp && InMask(mask, r->object->layer());
    }

    // The index answers queries, with the colliders changed since it was built beside it,
    // until those are a good part of all.
    void EnsureIndex() {
        if (!indexValid || unindexed.size() > std::max(kMaxUnindexed, boxes.size() / kChangedShare))
            BuildIndex();
    }

    // Calls f(record, shape) for the shapes of triggers outside Box2D that the index holds.
    template <class F>
    auto IndexedShape(F& f) {
        return [this, &f](uint32_t i) {
            const Proxy& p = proxies[i];
            const ColliderRecord* r = p.record;
            if (!r->collider || r->body || r->unindexed) return true;
            return f(p.record, r->shapes[p.shape]);
        };
    }

    // Calls f(record, shape) for the shapes of triggers changed since the index was built
    // that the grid of those holds.
    template <class F>
    auto ChangedShape(F& f) {
        return [this, &f](uint32_t i) {
            const Proxy& p = changedProxies[i];
            const ColliderRecord* r = p.record;
            if (!r->collider || r->body || !r->unindexed) return true;
            return f(p.record, r->shapes[p.shape]);
        };
    }

    // A few changed colliders are tested one by one; more get a small grid of their own, built
    // again only when one of them changes again.
    bool UseChangedGrid() {
        if (unindexed.size() <= kMaxUnindexed) return false;
        if (changedValid) return true;
        changedBoxes.clear();
        changedProxies.clear();
        for (ColliderRecord* r : unindexed)
            if (r->collider && !r->body && r->unindexed)
                AppendShapes(*r, changedBoxes, changedProxies);
        changedGrid.Build(changedBoxes);
        changedValid = true;
        return true;
    }

    // The same for the shapes of triggers changed since the index was built that meet `box`.
    template <class F>
    void ForEachUnindexedShape(const b2AABB& box, uint32_t mask, F& f) {
        if (UseChangedGrid()) {
            if (changedGrid.Holds(mask))
                changedGrid.Query(changedBoxes, box, mask, ChangedShape(f));
            return;
        }
        for (ColliderRecord* r : unindexed) {
            if (!r->collider || r->body || !r->unindexed) continue;
            for (const LocalShape& s : r->shapes) {
                b2AABB b;
                s.shape()->ComputeAABB(&b, r->xf, 0);
                if (b2TestOverlap(b, box) && !f(r, s)) break;
            }
        }
    }

    // Calls f(record, shape) for the shapes of triggers outside Box2D whose boxes meet `box`;
    // the index passes over those whose layer (as of its build) is off the mask.
    template <class F>
    void ForEachPassShape(const b2AABB& box, uint32_t mask, F&& f) {
        if (grid.Holds(mask)) grid.Query(boxes, box, mask, IndexedShape(f));
        ForEachUnindexedShape(box, mask, f);
    }

    // Adds the colliders on the mask whose shapes overlap `shape` at `xf`.
    void OverlapShape(const b2Shape& shape, const b2Transform& xf, uint32_t mask,
                      std::vector<Collider*>& out) {
        b2AABB box;
        shape.ComputeAABB(&box, xf, 0);
        QueryCallback cb([&](b2Fixture* f) {
            ColliderRecord* r = RecordOf(f);
            if (!Accept(r, mask)) return true;
            if (!ShapesOverlap(&shape, xf, f->GetShape(), f->GetBody()->GetTransform()))
                return true;
            r->stamp = stamp;
            out.push_back(r->collider);
            return true;
        });
        world.QueryAABB(&cb, box);
        const auto pass = [&](ColliderRecord* r, const LocalShape& s) {
            if (!Accept(r, mask)) return true;
            if (!ShapesOverlap(&shape, xf, s.shape(), r->xf)) return true;
            r->stamp = stamp;
            out.push_back(r->collider);
            return true;
        };
        if (shape.GetType() != b2Shape::e_circle) {
            ForEachPassShape(box, mask, pass);
            return;
        }
        // A circle among the crowd's circles: the grid's candidates first, then their records a
        // few ahead, so thousands of finds do not wait on each record in turn; most pairs are
        // decided from the proxies' circles.
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        const b2Vec2 centre = b2Mul(xf, circle.m_p);
        candidates.clear();
        if (grid.Holds(mask))
            grid.Query(boxes, box, mask, [&](uint32_t i) { candidates.push_back(i); });
        const size_t n = candidates.size();
        for (size_t k = 0; k < n; ++k) {
            if (k + kRecordsAhead < n) Prefetch(&proxies[candidates[k + kRecordsAhead]]);
            if (k + kObjectsAhead < n) {
                const Proxy& ahead = proxies[candidates[k + kObjectsAhead]];
                Prefetch(ahead.record,
                         reinterpret_cast<const char*>(ahead.record) + 3 * kCacheLine);
                ahead.object->transform().PrefetchObjectLayer();
            }
            const Proxy& p = proxies[candidates[k]];
            ColliderRecord* r = p.record;
            if (!r->collider || r->body || r->unindexed || !Accept(r, mask)) continue;
            const Reach reach =
                p.circle ? CirclesReach(centre, circle.m_radius, p.center, p.radius) : Reach::Edge;
            if (reach == Reach::Apart) continue;
            if (reach == Reach::Edge &&
                !ShapesOverlap(&shape, xf, r->shapes[p.shape].shape(), r->xf))
                continue;
            r->stamp = stamp;
            out.push_back(r->collider);
        }
        ForEachUnindexedShape(box, mask, pass);
    }

    size_t OverlapCircle(Vec2 center, float radius, uint32_t mask, std::vector<Collider*>& out) {
        out.clear();
        if (!(radius >= 0)) return 0;
        RebuildDirty();
        EnsureIndex();
        ++stamp;
        b2CircleShape circle;
        circle.m_radius = radius;
        OverlapShape(circle, b2Transform(ToB2(center), b2Rot(0)), mask, out);
        return out.size();
    }

    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t mask) {
        RaycastHit2D hit;
        const float length = glm::length(direction);
        if (!(length > 1e-12f) || !(distance > 0)) return hit;
        RebuildDirty();
        EnsureIndex();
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
        ForEachPassShape(box, mask, [&](ColliderRecord* r, const LocalShape& s) {
            if (hit || !InMask(mask, r->object->layer()) ||
                !s.shape()->TestPoint(r->xf, ToB2(origin)))
                return true;
            hit = {r->collider, origin, -dir, 0};
            return false;
        });
        if (hit) return hit;
        const b2Vec2 p1 = ToB2(origin), p2 = ToB2(origin + dir * reach);
        float best = 1.0f;
        RayCallback cb(
            [&](b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) {
                ColliderRecord* r = RecordOf(f);
                if (!r || !InMask(mask, r->object->layer())) return -1.0f;
                hit = {r->collider, FromB2(point), FromB2(normal), fraction * reach};
                best = fraction;
                return fraction;
            });
        world.RayCast(&cb, p1, p2);
        const auto cast = [&](ColliderRecord* r, const LocalShape& s) {
            if (!InMask(mask, r->object->layer())) return true;
            b2RayCastInput in{p1, p2, best};
            b2RayCastOutput o;
            if (!s.shape()->RayCast(&o, in, r->xf, 0) || o.fraction >= best) return true;
            best = o.fraction;
            hit = {r->collider, FromB2(p1 + o.fraction * (p2 - p1)), FromB2(o.normal),
                   o.fraction * reach};
            return true;
        };
        // The cells in the ray's order, up to the nearest hit so far: a wall or a trigger met
        // early spares the rest of the ray. A ray on layers where only Box2D's shapes lie (the
        // walls, a solid player) has nothing to find there.
        if (grid.Holds(mask)) grid.Raycast(boxes, p1, p2, mask, best, IndexedShape(cast));
        if (UseChangedGrid()) {
            if (changedGrid.Holds(mask))
                changedGrid.Raycast(changedBoxes, p1, p2, mask, best, ChangedShape(cast));
        } else {
            b2AABB span;
            span.lowerBound = b2Min(p1, p2);
            span.upperBound = b2Max(p1, p2);
            ForEachUnindexedShape(span, mask, cast);
        }
        return hit;
    }

    size_t OverlapCollider(const Collider& c, uint32_t mask, std::vector<Collider*>& out) {
        out.clear();
        RebuildDirty();
        auto* self = static_cast<ColliderRecord*>(Access::Record(c));
        if (!self) return 0;
        EnsureIndex();
        ++stamp;
        self->stamp = stamp;
        for (const LocalShape& s : self->shapes) OverlapShape(*s.shape(), self->xf, mask, out);
        return out.size();
    }

    // Padding of the pass's boxes, wider than Box2D's tolerance of touching.
    static constexpr float kBoxPad = 1e-4f;
    // Changed colliders the queries test one by one rather than in a grid of their own.
    static constexpr size_t kMaxUnindexed = 64;
    // Beyond one changed collider in this many shapes, the index is built again.
    static constexpr size_t kChangedShare = 4;

    Scene& scene;
    b2World world;
    // The pools own the records; the lists hold those in use, and those taken out since the
    // index was built.
    RecordPool<ColliderRecord> colliderPool;
    RecordPool<RigidRecord> rigidPool;
    std::vector<ColliderRecord*> colliders;
    std::vector<RigidRecord*> rigids;
    // Beside `colliders`, what the step compares of each; beside `rigids`, whether its colliders
    // sync the body.
    std::vector<Watch> watch;
    std::vector<WatchCold> watchCold;
    // Beside `watch`: each collider's first box in the index, while indexed.
    std::vector<uint32_t> firstBoxes;
    std::vector<uint8_t> rigidByColliders;
    std::vector<ColliderRecord*> retired;
    std::vector<ColliderRecord*> dirty;
    std::vector<Rigidbody2D*> rigidScratch;
    std::vector<Collider*> colliderScratch;
    // The trigger pass: one box and proxy per shape, the grid over them, colliders changed
    // since, and the collider pairs in contact (sorted by key) with the step's fresh list.
    uint32_t layerMasks[32] = {};
    std::vector<GridBox> boxes;
    std::vector<Proxy> proxies;
    SensorGrid grid;
    std::vector<ColliderRecord*> unindexed;
    // A moved collider's boxes before they replace those in the index.
    std::vector<GridBox> refitBoxes;
    std::vector<Proxy> refitProxies;
    std::vector<ColliderRecord*> recelled;
    // A query's boxes from the grid, before their records are read.
    std::vector<uint32_t> candidates;
    // The changed colliders' shapes and their grid, while none changed again.
    std::vector<GridBox> changedBoxes;
    std::vector<Proxy> changedProxies;
    SensorGrid changedGrid;
    bool changedValid = false;
    bool indexValid = false;
    std::vector<Pair> pairs;
    std::vector<Pair> touching;
    std::vector<Event> events;
    ShapeBuilder shapes;
    uint64_t matrixVersion = 0;
    uint64_t layerChanges = 0;
    uint64_t stamp = 0;
    uint32_t nextId = 1;
    // Rigid bodies parked outside Box2D.
    size_t parkedBodies = 0;
    bool stepping = false;
    bool flushing = false;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnFixedStep(float dt) {
    impl_->Step(dt);
}

void PhysicsWorld::SyncTransforms() {
    impl_->Prepare(false);
    impl_->InvalidateIndex();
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
    return static_cast<size_t>(impl_->world.GetBodyCount()) + impl_->parkedBodies;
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
    return rr ? FromB2(rr->Velocity()) : Vec2(0, 0);
}

void PhysicsWorld::SetVelocity(Rigidbody2D& rb, Vec2 v) {
    auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
    if (!rr) return;
    if (rr->body) {
        rr->body->SetLinearVelocity(ToB2(v));
        if (rr->body->GetType() == b2_kinematicBody) rr->body->SetAwake(true);
    } else {
        rr->parkedVelocity = ToB2(v);
    }
    Impl::NoteVelocity(*rr);
}

Vec2 PhysicsWorld::PositionOf(const Rigidbody2D& rb) const {
    auto* rr = static_cast<RigidRecord*>(Access::Record(rb));
    if (!rr) return Vec2(0, 0);
    return FromB2(rr->placePending ? rr->pendingPosition : rr->Position());
}

}  // namespace engine
