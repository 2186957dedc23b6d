/*
 * Runs the 2D physics world inside a scene and checks bodies, trigger hooks, layer rules, queries
 * and the shapes built for tiles and polygons. The tests build objects with the PhysicsTest
 * helpers, move them by velocity or by transform, run frames so that the world steps, and then
 * read positions, query results or the hook lists kept by Recorder. Other small components disturb
 * the world from inside a hook by throwing or by taking objects out. Expected numbers follow from
 * a step of 1/60 second, tile cells 0.16 wide and the sizes given in each test. The collision
 * matrix and the layer table are reached through static calls, not through the scene, so they are
 * loaded again around tests that change them.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tilemap.h"
#include "support/SceneTest.h"

using namespace engine;

namespace {

// Writes down every trigger hook it receives as "+other" / "-other".
class Recorder : public Component {
public:
    // The name is copied as text, so the list can still be read after the other object is
    // destroyed.
    void OnTriggerBegin(Collider& other) override {
        seen.push_back("+" + other.sceneObject().name());
    }
    void OnTriggerEnd(Collider& other) override {
        seen.push_back("-" + other.sceneObject().name());
    }
    std::vector<std::string> seen;
};

// Takes the other object out of play on contact, the way a pooled coin leaves.
class Collector : public Component {
public:
    void OnTriggerBegin(Collider& other) override { other.sceneObject().SetActive(false); }
};

// Fails inside its hook, to show that the other components still get theirs and that the error
// ends up in the log.
class Thrower : public Component {
public:
    void OnTriggerBegin(Collider&) override { throw std::runtime_error("hook failed"); }
};

// Leaves play on contact: destroys its own object, or only deactivates it.
class Leaver : public Component {
public:
    bool destroy = false;
    void OnTriggerBegin(Collider&) override {
        if (destroy)
            SceneObject::Destroy(&sceneObject());
        else
            sceneObject().SetActive(false);
    }
};

int Layer(const char* name) {
    return Layers::NameToLayer(name);
}

class PhysicsTest : public SceneTest {
protected:
    // Loaded again at both ends because tests here edit the matrix or read another one from
    // temporary settings, and neither may carry over to the next test.
    PhysicsTest() { Physics2D::ReloadCollisionMatrix(); }
    ~PhysicsTest() override { Physics2D::ReloadCollisionMatrix(); }

    PhysicsWorld& world() { return scene->GetSystem<PhysicsWorld>(); }

    // Position and layer are set before the callers add a body or a collider, so both are already
    // right when those components arrive.
    SceneObject* Object(const char* name, Vec2 at, const char* layer) {
        SceneObject* o = scene->CreateObject(name);
        o->transform().SetPosition({at.x, at.y, 0});
        o->SetLayer(Layer(layer));
        return o;
    }

    // A moving body: a Rigidbody2D of the type with a circle.
    SceneObject* Body(const char* name, Vec2 at, const char* layer, RigidbodyType2D type,
                      float radius = 0.08f, bool trigger = false) {
        SceneObject* o = Object(name, at, layer);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetBodyType(type);
        // With rotation locked a contact cannot turn the object, so the expected positions need no
        // angle.
        rb->SetFixedRotation(true);
        auto* c = o->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetTrigger(trigger);
        return o;
    }

    // A trigger circle with no body, like a coin.
    SceneObject* Trigger(const char* name, Vec2 at, const char* layer, float radius = 0.08f) {
        SceneObject* o = Object(name, at, layer);
        auto* c = o->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetTrigger(true);
        return o;
    }

    // Size is the full width and height: a box of 0.2 at x = 2 has its near face at 1.9. It has no
    // Rigidbody2D and is a plain collider, not a trigger.
    SceneObject* Box(const char* name, Vec2 at, Vec2 size, const char* layer) {
        SceneObject* o = Object(name, at, layer);
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        return o;
    }

    // A tile map on a grid of 0.16 cells, with a collider over its tiles.
    Tilemap* WallMap(const char* layer = "Wall") {
        // The map's object is a child of the grid's, which gives the cells their size: cell 10
        // starts at x = 1.6. Hooks and queries report the child's name, "Walls".
        SceneObject* gridObject = scene->CreateObject("Grid");
        gridObject->AddComponent<Grid>();
        SceneObject* o = scene->CreateObject("Walls", &gridObject->transform());
        o->SetLayer(Layer(layer));
        auto* map = o->AddComponent<Tilemap>();
        o->AddComponent<TilemapCollider2D>();
        return map;
    }

    // Both ends are painted, so -20 to 20 gives 41 cells.
    void PaintColumn(Tilemap& map, int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) map.SetTile({x, y, 0}, tile);
    }

    std::shared_ptr<TileAsset> tile = std::make_shared<TileAsset>();
};

// Sorted so that expectations do not depend on the order of a query's results. Duplicates stay: an
// object with two colliders found gives its name twice.
std::vector<std::string> Names(const std::vector<Collider*>& list) {
    std::vector<std::string> names;
    for (Collider* c : list) names.push_back(c->sceneObject().name());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST_F(PhysicsTest, VelocityBodyStopsAtATileWallAndSlidesAlongIt) {
    Tilemap* map = WallMap();
    PaintColumn(*map, 10, -20, 20);  // a wall whose face is at x = 1.6
    SceneObject* player = Body("Player", {1.0f, 0}, "Player", RigidbodyType2D::Dynamic);
    auto* rb = player->GetComponent<Rigidbody2D>();
    rb->SetLinearVelocity({1.0f, 0.5f});
    Frames(120);

    const Vec3 p = player->transform().position();
    // The rim of the circle meets the wall when its centre is at 1.6 - 0.08 = 1.52. The bounds
    // leave 0.01 for overlap and 0.02 for a gap. From x = 1 at speed 1 it gets there after about
    // 31 of the 120 frames.
    EXPECT_LE(p.x, 1.6f - 0.08f + 0.01f);
    EXPECT_GE(p.x, 1.6f - 0.08f - 0.02f);
    // Half a unit per second along the wall for two seconds.
    EXPECT_NEAR(p.y, 1.0f, 0.05f);
    // The wall takes away the blocked part of the velocity only; the part along the wall carries
    // on, as y has shown.
    EXPECT_NEAR(rb->linearVelocity().x, 0, 1e-3f);
    // The 41 cells merge into one rectangle, which leaves no inner edges for the sliding circle to
    // catch on.
    EXPECT_EQ(map->GetComponent<TilemapCollider2D>()->rectCount(), 1u);
}

TEST_F(PhysicsTest, TransformMovesBodiesAndVelocityMovesTransforms) {
    SceneObject* dyn = Body("Dyn", {0, 0}, "Player", RigidbodyType2D::Dynamic);
    SceneObject* kin = Body("Kin", {0, 1}, "Enemies", RigidbodyType2D::Kinematic);
    kin->GetComponent<Rigidbody2D>()->SetLinearVelocity({0, -1});
    Frames(1);
    dyn->transform().SetPosition({5, 5, 3});
    Frames(60);
    // The body has no velocity and must stay put for 60 frames, which also holds the world to
    // having no gravity. The step writes x and y but must leave z at 3.
    EXPECT_NEAR(dyn->transform().position().x, 5, 1e-4f);
    EXPECT_FLOAT_EQ(dyn->transform().position().z, 3);
    EXPECT_NEAR(dyn->GetComponent<Rigidbody2D>()->position().y, 5, 1e-4f);
    // One frame before the move and 60 after it make 61 steps of 1/60 at speed -1, so y goes from
    // 1 to about -0.017.
    EXPECT_NEAR(kin->transform().position().y, 1 - 61.0f / 60, 1e-3f);
}

TEST_F(PhysicsTest, AKinematicTriggerBodyMovedByItsTransformStandsThereForWhatReadsTheBodyNext) {
    // Such a body, like a bullet's, is outside the solver; whatever turns to it after its
    // object moved finds it where the last step put it.
    enum class Then { ReadPosition, SetVelocity, AddSolidCollider, BecomeDynamic };
    for (const Then then :
         {Then::ReadPosition, Then::SetVelocity, Then::AddSolidCollider, Then::BecomeDynamic}) {
        SCOPED_TRACE(static_cast<int>(then));
        SceneObject* o = Body("Bullet", {0, 0}, "Enemies", RigidbodyType2D::Kinematic, 0.05f, true);
        auto* rb = o->GetComponent<Rigidbody2D>();
        Frames(1);
        // From here each case is the first use of the body since its object was moved, so a body
        // left behind at (0, 0) would show in every one of them.
        o->transform().SetPosition({1, 0.5f, 0});
        Frames(1);
        switch (then) {
            case Then::ReadPosition:
                EXPECT_NEAR(glm::length(rb->position() - Vec2(1, 0.5f)), 0, 1e-5f);
                // Until the next step, as of the last one.
                o->transform().SetPosition({3, 3, 0});
                EXPECT_NEAR(glm::length(rb->position() - Vec2(1, 0.5f)), 0, 1e-5f);
                break;
            case Then::SetVelocity:
                rb->SetLinearVelocity({0, -1});
                Frames(1);
                // One step at speed -1 takes y from 0.5 to 0.4833. A body left at its old place
                // would end near (0, -0.017) instead.
                EXPECT_NEAR(
                    glm::length(Vec2(o->transform().position()) - Vec2(1, 0.5f - 1.0f / 60)), 0,
                    1e-4f);
                break;
            case Then::AddSolidCollider:
                o->AddComponent<CircleCollider2D>()->SetRadius(0.05f);
                // The name appears twice because the trigger circle and the new solid one both
                // cover the point. No frame has run since the collider was added, so the query has
                // to find it by itself.
                EXPECT_THAT(Names(world().OverlapCircleAll({1, 0.5f}, 0.01f)),
                            ElementsAre("Bullet", "Bullet"));
                EXPECT_THAT(Names(world().OverlapCircleAll({0, 0}, 0.01f)), IsEmpty());
                break;
            case Then::BecomeDynamic:
                rb->SetBodyType(RigidbodyType2D::Dynamic);
                EXPECT_NEAR(glm::length(rb->position() - Vec2(1, 0.5f)), 0, 1e-5f);
                Frames(1);
                EXPECT_NEAR(glm::length(Vec2(o->transform().position()) - Vec2(1, 0.5f)), 0, 1e-4f);
                break;
        }
        SceneObject::Destroy(o);
        Frames(1);
    }
}

TEST_F(PhysicsTest, AKinematicBodyWithTriggersOnlyMovesAsOneBox2DStepsThroughEveryChange) {
    // One body carries a trigger only, its twin a solid circle that Box2D steps; they start
    // together with one velocity, slow or past the most a body may move in one step, and must
    // stand at the same place after every step while the first gains and loses a solid
    // collider, turns dynamic and back, and has its velocity read and set.
    for (const float speed : {0.7f, 500.0f}) {
        // At 1/60 second a step, 0.7 is about 0.012 units along x, while 500 would be 8.3, so both
        // the plain and the limited move are compared.
        SCOPED_TRACE(speed);
        SceneObject* alone =
            Body("Alone", {0.5f, 0.25f}, "Enemies", RigidbodyType2D::Kinematic, 0.05f, true);
        // The layers Coin and Enemies do not meet in the matrix, so the two can share one spot
        // without affecting each other, even while the first is dynamic.
        SceneObject* twin = Body("Twin", {0.5f, 0.25f}, "Coin", RigidbodyType2D::Kinematic, 0.05f);
        auto* rb = alone->GetComponent<Rigidbody2D>();
        auto* twinRb = twin->GetComponent<Rigidbody2D>();
        // Both bodies are counted here, although one carries only a trigger. The count has to hold
        // through every change below and fall by two when both are destroyed.
        const size_t bodies = world().bodyCount();
        rb->SetLinearVelocity({speed, -speed / 3});
        twinRb->SetLinearVelocity({speed, -speed / 3});
        CircleCollider2D* solid = nullptr;
        for (int step = 0; step < 40; ++step) {
            // Changes are made before the frame of the same number: the solid collider is added at
            // step 10 and given up at 15, the body is dynamic for step 20 alone, and both
            // velocities turn round at 30.
            if (step == 10) solid = alone->AddComponent<CircleCollider2D>();
            if (step == 15) Component::Destroy(solid);
            if (step == 20) rb->SetBodyType(RigidbodyType2D::Dynamic);
            if (step == 21) rb->SetBodyType(RigidbodyType2D::Kinematic);
            if (step == 30) {
                rb->SetLinearVelocity(-rb->linearVelocity());
                twinRb->SetLinearVelocity(-twinRb->linearVelocity());
            }
            Frames(1);
            SCOPED_TRACE(step);
            // Compared exactly and not within a tolerance, since small differences between the two
            // ways of moving would add up over the steps. The assert stops at the first step where
            // they part.
            ASSERT_EQ(Vec2(alone->transform().position()), Vec2(twin->transform().position()));
            EXPECT_EQ(rb->position(), twinRb->position());
            EXPECT_EQ(rb->linearVelocity(), twinRb->linearVelocity());
            EXPECT_EQ(world().bodyCount(), bodies);
        }
        // Taken out and put back, it keeps its velocity.
        rb->SetEnabled(false);
        rb->SetEnabled(true);
        EXPECT_EQ(rb->linearVelocity(), twinRb->linearVelocity());
        SceneObject::Destroy(alone);
        SceneObject::Destroy(twin);
        Frames(1);
        EXPECT_EQ(world().bodyCount(), bodies - 2);
    }
}

TEST_F(PhysicsTest, TriggersBeginAndEndOnlyBetweenCollidingLayers) {
    struct Case {
        const char* triggerLayer;
        const char* bodyLayer;
        bool contact;
    };
    // From the shipped matrix: coins meet only the player; enemy bullets only the player.
    const Case cases[] = {{"Coin", "Player", true},          {"Coin", "Enemies", false},
                          {"EnemyBollet", "Player", true},   {"EnemyBollet", "Enemies", false},
                          {"PlayerBollet", "Enemies", true}, {"Default", "Wall", true},
                          {"A*Node", "Player", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.triggerLayer) + " / " + c.bodyLayer);
        SceneObject* body = Body("Body", {0, 0}, c.bodyLayer, RigidbodyType2D::Dynamic);
        SceneObject* trig = Trigger("Trigger", {1, 0}, c.triggerLayer);
        auto* bodyRec = body->AddComponent<Recorder>();
        auto* trigRec = trig->AddComponent<Recorder>();
        Frames(2);
        // The circles start 1 apart, far more than their two radii of 0.08 together. At 0.1 they
        // overlap, and back at 1 they are clear again.
        trig->transform().SetPosition({0.1f, 0, 0});
        Frames(3);
        trig->transform().SetPosition({1, 0, 0});
        Frames(3);
        if (c.contact) {
            // Each side gets one begin and one end naming the other, although only one of the two
            // has a body.
            EXPECT_THAT(bodyRec->seen, ElementsAre("+Trigger", "-Trigger"));
            EXPECT_THAT(trigRec->seen, ElementsAre("+Body", "-Body"));
        } else {
            EXPECT_THAT(bodyRec->seen, IsEmpty());
            EXPECT_THAT(trigRec->seen, IsEmpty());
        }
        // All cases use the same scene and the same places, so this pair has to be gone before the
        // next one is built.
        SceneObject::Destroy(body);
        SceneObject::Destroy(trig);
        Frames(1);
    }
}

TEST_F(PhysicsTest, TriggerContactNeedsAMovingBodyOnOneSide) {
    SceneObject* a = Trigger("A", {0, 0}, "Default");
    SceneObject* b = Trigger("B", {0.05f, 0}, "Default");
    // The three triggers overlap, but none can move: A and B have no body and the one of S is
    // static.
    SceneObject* s = Body("S", {0, 0.05f}, "Default", RigidbodyType2D::Static, 0.08f, true);
    auto* rec = a->AddComponent<Recorder>();
    b->AddComponent<Recorder>();
    Frames(3);
    EXPECT_THAT(rec->seen, IsEmpty());
    EXPECT_EQ(world().triggerPairCount(), 0u);
    // A kinematic body is enough, against triggers and plain colliders alike.
    s->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    Frames(3);
    // A still hears nothing of B, as neither has a moving body; the change opens contacts with S
    // only.
    EXPECT_THAT(rec->seen, ElementsAre("+S"));
}

TEST_F(PhysicsTest, DeactivatingOrDestroyingEndsContactsAtOnce) {
    SceneObject* player = Body("Player", {0, 0}, "Player", RigidbodyType2D::Dynamic);
    SceneObject* coin = Trigger("Coin", {0.05f, 0}, "Coin");
    auto* playerRec = player->AddComponent<Recorder>();
    auto* coinRec = coin->AddComponent<Recorder>();
    Frames(3);
    ASSERT_THAT(playerRec->seen, ElementsAre("+Coin"));

    // No frame runs before the checks: the end hooks are called inside SetActive, on both sides,
    // and so the leaving coin hears its own end too.
    coin->SetActive(false);
    EXPECT_THAT(playerRec->seen, ElementsAre("+Coin", "-Coin"));
    EXPECT_THAT(coinRec->seen, ElementsAre("+Player", "-Player"));
    EXPECT_EQ(world().triggerPairCount(), 0u);
    // Later steps must not report the same end a second time.
    Frames(3);
    EXPECT_EQ(playerRec->seen.size(), 2u);

    coin->SetActive(true);
    Frames(3);
    EXPECT_THAT(playerRec->seen, ElementsAre("+Coin", "-Coin", "+Coin"));

    // Destruction is given a frame to take effect. The end still comes once, and the coin's name
    // can still be read in the hook.
    SceneObject::Destroy(coin);
    Frames(1);
    EXPECT_THAT(playerRec->seen, ElementsAre("+Coin", "-Coin", "+Coin", "-Coin"));
    EXPECT_EQ(world().triggerPairCount(), 0u);
}

TEST_F(PhysicsTest, DeactivatingABodyBeforeItsColliderEndsContactsAtOnce) {
    // The Rigidbody2D goes first, so the collider is moved off it before it leaves.
    SceneObject* player = Body("Player", {0, 0}, "Player", RigidbodyType2D::Dynamic);
    SceneObject* coin = Trigger("Coin", {0.05f, 0}, "Coin");
    auto* coinRec = coin->AddComponent<Recorder>();
    Frames(3);
    player->SetActive(false);
    // One end and no new begin: the collider's short stay without its Rigidbody2D must not show up
    // as a contact of its own.
    EXPECT_THAT(coinRec->seen, ElementsAre("+Player", "-Player"));
    EXPECT_EQ(world().triggerPairCount(), 0u);
    player->SetActive(true);
    Frames(3);
    SceneObject::Destroy(player);
    Frames(1);
    EXPECT_THAT(coinRec->seen, ElementsAre("+Player", "-Player", "+Player", "-Player"));
}

TEST_F(PhysicsTest, ContactsKeepUpdatingAroundABodyAtRest) {
    Tilemap* map = WallMap("Default");
    // Cell (0, 0) spans 0 to 0.16 on both axes, so the sensor at (0.08, 0.08) with radius 0.05
    // lies wholly inside the painted column.
    PaintColumn(*map, 0, 0, 3);
    // A trigger on a dynamic body that stands still long enough for Box2D to put it to sleep.
    SceneObject* sensor =
        Body("Sensor", {0.08f, 0.08f}, "Default", RigidbodyType2D::Dynamic, 0.05f, true);
    auto* rec = sensor->AddComponent<Recorder>();
    SceneObject* kin = Body("Kin", {3, 0}, "Default", RigidbodyType2D::Kinematic);
    SceneObject* box = Box("Box", {-3, 0}, {0.2f, 0.2f}, "Default");
    Frames(120);
    ASSERT_THAT(rec->seen, ElementsAre("+Walls"));

    // Painting far from the sensor changes the collider it touches. The contact with the resting
    // body has to go on without an end and a second begin.
    map->SetTile({7, 7, 0}, tile);
    Frames(3);
    EXPECT_THAT(rec->seen, ElementsAre("+Walls"));

    // Kin has a kinematic body and Box has none; both are put onto the resting sensor by
    // transform, and both have to be noticed.
    kin->transform().SetPosition({0.1f, 0.1f, 0});
    box->transform().SetPosition({0.1f, 0.1f, 0});
    Frames(3);
    // Both contacts begin within the same few frames, so their order is left open.
    EXPECT_THAT(rec->seen, UnorderedElementsAre("+Walls", "+Kin", "+Box"));
    kin->transform().SetPosition({3, 0, 0});
    box->transform().SetPosition({-3, 0, 0});
    Frames(3);
    EXPECT_THAT(rec->seen, UnorderedElementsAre("+Walls", "+Kin", "+Box", "-Kin", "-Box"));
}

TEST_F(PhysicsTest, HooksMayDeactivateTheOtherObjectAndThrow) {
    SceneObject* player = Body("Player", {0, 0}, "Player", RigidbodyType2D::Dynamic);
    // All three components hear each contact: after the throw, Collector must still deactivate the
    // coin and Recorder must still note it.
    player->AddComponent<Thrower>();
    player->AddComponent<Collector>();
    auto* playerRec = player->AddComponent<Recorder>();
    SceneObject* coins[3];
    for (int i = 0; i < 3; ++i) {
        // The coins sit at x = 0, 0.02 and 0.04, so all three overlap the player from the start
        // and one is taken out while contacts with the others are due.
        coins[i] = Trigger("Coin", {0.02f * i, 0}, "Coin");
        coins[i]->AddComponent<Recorder>();
    }
    Frames(3);
    for (SceneObject* c : coins) {
        EXPECT_FALSE(c->activeSelf());
        // A coin gets both its hooks although the player's hook deactivates it during that very
        // contact.
        EXPECT_THAT(c->GetComponent<Recorder>()->seen, ElementsAre("+Player", "-Player"));
    }
    EXPECT_EQ(std::count(playerRec->seen.begin(), playerRec->seen.end(), "+Coin"), 3);
    EXPECT_EQ(std::count(playerRec->seen.begin(), playerRec->seen.end(), "-Coin"), 3);
    // Thrower overrides the begin hook only, so three coins give three logged errors, and none of
    // them leaves Frames.
    EXPECT_EQ(log->Count("hook failed"), 3u);
}

TEST_F(PhysicsTest, HooksMayTakeTheirOwnObjectsOutAndTheSceneMayCloseOnLiveContacts) {
    SceneObject* player = Body("Player", {0, 0}, "Player", RigidbodyType2D::Dynamic);
    auto* playerRec = player->AddComponent<Recorder>();
    for (int i = 0; i < 4; ++i) {
        SceneObject* coin = Trigger("Coin", {0.02f * i, 0}, "Coin");
        // Coins 1 and 3 destroy their object, 0 and 2 only deactivate it; the player has to see an
        // end from all four.
        coin->AddComponent<Leaver>()->destroy = i % 2 == 1;
        coin->AddComponent<Recorder>();
    }
    Frames(3);
    EXPECT_EQ(std::count(playerRec->seen.begin(), playerRec->seen.end(), "-Coin"), 4);
    EXPECT_EQ(world().triggerPairCount(), 0u);

    // Closing the scene ends contacts whose hooks still reach other live objects.
    for (int i = 0; i < 3; ++i) {
        SceneObject* body = Body("Body", {0.01f * i, 0}, "Default", RigidbodyType2D::Dynamic);
        body->AddComponent<Collector>();
        body->AddComponent<Recorder>();
        Trigger("Trigger", {0.02f * i, 0}, "Default")->AddComponent<Recorder>();
    }
    Frames(2);
    // The loop goes first, then the scene, and the current scene is cleared last. The scene
    // pointer is null from here on, so world() can no longer be used. There is nothing left to
    // check: the test passes by getting through the teardown.
    loop.reset();
    scene.reset();
    Scene::SetCurrent(nullptr);
}

TEST_F(PhysicsTest, LayerChangesAndMatrixChangesTakeEffectAtTheNextStep) {
    // The matrix lets Coin meet Player but not Enemies, so changing the layer alone switches this
    // contact on and off while nothing moves.
    SceneObject* enemy = Body("Enemy", {0, 0}, "Enemies", RigidbodyType2D::Kinematic, 0.08f, true);
    SceneObject* coin = Trigger("Coin", {0.05f, 0}, "Coin");
    auto* rec = coin->AddComponent<Recorder>();
    Frames(3);
    EXPECT_THAT(rec->seen, IsEmpty());

    enemy->SetLayer(Layer("Player"));
    Frames(3);
    EXPECT_THAT(rec->seen, ElementsAre("+Enemy"));
    enemy->SetLayer(Layer("Enemies"));
    Frames(2);
    EXPECT_THAT(rec->seen, ElementsAre("+Enemy", "-Enemy"));

    // The last argument is the ignore flag, so false lets the pair collide. The check below asks
    // with the layers swapped, as the rule holds both ways.
    Physics2D::IgnoreLayerCollision(Layer("Coin"), Layer("Enemies"), false);
    EXPECT_TRUE(Physics2D::LayersCollide(Layer("Enemies"), Layer("Coin")));
    Frames(3);
    EXPECT_THAT(rec->seen, ElementsAre("+Enemy", "-Enemy", "+Enemy"));
}

TEST_F(PhysicsTest, CollisionMatrixReadsTheSettingsAndReportsBadNames) {
    {
        TempAssets assets;
        assets.Write("settings/Layers.json",
                     R"({"layers": {"Default": 0, "Hero": 3, "Ghost": 4, "Rock": 5},
            "collisions": {"Ghost": ["Hero", "Nobody"], "Rock": "Hero", "Zzz": []}})");
        Layers::Reload();
        Physics2D::ReloadCollisionMatrix();
        // Ghost lists Hero alone, so layer 4 meets 3 but neither 0 nor itself. Hero and Default
        // have no entry and collide by default.
        EXPECT_TRUE(Physics2D::LayersCollide(4, 3));
        EXPECT_FALSE(Physics2D::LayersCollide(4, 0));
        EXPECT_FALSE(Physics2D::LayersCollide(4, 4));
        EXPECT_TRUE(Physics2D::LayersCollide(3, 0));
        // A malformed entry rules nothing out.
        EXPECT_TRUE(Physics2D::LayersCollide(5, 0));
        // A number that is no layer has to give false instead of being used as an index.
        EXPECT_FALSE(Physics2D::LayersCollide(-1, 0));
        // Hero is layer 3, so the mask is 1 << 3 = 8; the unknown name "Nobody" adds no bit.
        EXPECT_EQ(Physics2D::GetLayerCollisionMask(4), 1u << 3);
        EXPECT_TRUE(log->Contains("\"Nobody\" is not a layer"));
        EXPECT_TRUE(log->Contains("\"Zzz\" is not a layer"));
        EXPECT_TRUE(log->Contains("Rock: expected a list of layer names"));
    }
    // Called after the block, when TempAssets has been destroyed. The fixture's destructor then
    // reads the matrix again, with the layer names already reloaded.
    Layers::Reload();
}

TEST_F(PhysicsTest, OverlapCircleTestsShapesNotCentres) {
    Box("Big", {1.5f, 0}, {2, 2}, "Enemies");      // reaches x = 0.5, centre far outside
    Trigger("Near", {0.7f, 0}, "Enemies", 0.05f);  // edge at 0.65: just outside
    Trigger("Inside", {0, 0.3f}, "Enemies", 0.01f);
    Box("OtherLayer", {0, 0}, {0.2f, 0.2f}, "Player");
    Tilemap* map = WallMap("Enemies");
    map->SetTile({-4, 0, 0}, tile);  // two rectangles of one collider
    map->SetTile({-3, 1, 0}, tile);
    map->SetTile({-2, 0, 0}, tile);
    Frames(1);
    const uint32_t enemies = Layers::GetMask({"Enemies"});
    // Walls is listed once although more than one of its tiles lies within 0.6: a query gives one
    // result per collider, not per shape.
    EXPECT_THAT(Names(world().OverlapCircleAll({0, 0}, 0.6f, enemies)),
                ElementsAre("Big", "Inside", "Walls"));
    EXPECT_THAT(Names(world().OverlapCircleAll({0, 0}, 0.6f)),
                ElementsAre("Big", "Inside", "OtherLayer", "Walls"));
    // The box around the origin is on another layer. The nearest shape on the mask is the tile of
    // cell -2, which ends at x = -0.16, outside the radius of 0.1.
    EXPECT_THAT(Names(Physics2D::OverlapCircleAll({0, 0}, 0.1f, enemies)), IsEmpty());
    // Starts with five nulls to show that the call replaces the contents. If it appended, Names
    // would follow a null pointer.
    std::vector<Collider*> reused(5, nullptr);
    EXPECT_EQ(world().OverlapCircleAll({0.7f, 0}, 0.01f, enemies, reused), 2u);
    EXPECT_THAT(Names(reused), ElementsAre("Big", "Near"));
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0.3f}, 0.01f, enemies, reused), 1u);
    EXPECT_THAT(Names(reused), ElementsAre("Inside"));
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestHitOnTheMask) {
    Box("Enemy", {1, 0}, {0.2f, 0.2f}, "Enemies");
    Box("WallNear", {2, 0}, {0.2f, 0.2f}, "Wall");
    Box("WallFar", {3, 0}, {0.2f, 0.2f}, "Wall");
    Box("Off", {2, 1}, {0.2f, 0.2f}, "Wall");
    Frames(1);
    const uint32_t walls = Layers::GetMask({"Wall"});

    // The direction has length 5, yet the distance comes out as 1.9 world units, the face of a 0.2
    // box at x = 2. The enemy box stands nearer, at 0.9, but is not on the mask.
    RaycastHit2D hit = world().Raycast({0, 0}, {5, 0}, 10, walls);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->sceneObject().name(), "WallNear");
    EXPECT_NEAR(hit.point.x, 1.9f, 1e-4f);
    EXPECT_NEAR(hit.distance, 1.9f, 1e-4f);
    // The normal points out of the surface, back toward the start of the ray.
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);

    hit = Physics2D::Raycast({0, 0}, {1, 0}, 10, Layers::GetMask({"Wall", "Enemies"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->sceneObject().name(), "Enemy");
    // Misses for different reasons: the ray ends at 1.5, before the face at 1.9; a direction
    // without length gives no hit; and no collider is on the last mask.
    EXPECT_FALSE(world().Raycast({0, 0}, {1, 0}, 1.5f, walls));
    EXPECT_FALSE(world().Raycast({0, 0}, {0, 0}, 10, walls));
    EXPECT_FALSE(world().Raycast({0, 0}, {1, 0}, 10, Layers::GetMask({"Player"})));

    // Starting inside a collider hits it at once.
    hit = world().Raycast({3, 0}, {0, 1}, 10, walls);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->sceneObject().name(), "WallFar");
    EXPECT_FLOAT_EQ(hit.distance, 0);
}

TEST_F(PhysicsTest, OverlapColliderFindsOthersOnTheMask) {
    SceneObject* probe = Box("Probe", {0, 0}, {1, 1}, "Default");
    Box("Touching", {0.6f, 0}, {0.4f, 0.4f}, "Enemies");
    // Its bounding square starts at (0.5, 0.5), right at the probe's corner, so only a test of the
    // true shapes leaves it out.
    Trigger("Corner", {0.6f, 0.6f}, "Enemies", 0.1f);  // the corner lies 0.14 away
    Box("Far", {3, 0}, {1, 1}, "Enemies");
    Box("Player", {-0.4f, 0}, {0.4f, 0.4f}, "Player");
    Frames(1);
    auto* c = probe->GetComponent<Collider>();
    EXPECT_THAT(Names(world().OverlapCollider(*c, Layers::GetMask({"Enemies"}))),
                ElementsAre("Touching"));
    // Without a mask the box on the Player layer counts as well. The probe overlaps itself but is
    // not among its own results.
    EXPECT_THAT(Names(Physics2D::OverlapCollider(*c)), ElementsAre("Player", "Touching"));
    probe->SetActive(false);
    // An inactive collider may still be passed in; it finds nothing.
    EXPECT_THAT(world().OverlapCollider(*c), IsEmpty());
}

TEST_F(PhysicsTest, TilemapColliderIsRebuiltAfterClearAndRepaint) {
    Tilemap* map = WallMap();
    auto* collider = map->GetComponent<TilemapCollider2D>();
    PaintColumn(*map, 5, -2, 2);
    Frames(1);
    const uint32_t walls = Layers::GetMask({"Wall"});
    RaycastHit2D hit = world().Raycast({0, 0}, {1, 0}, 10, walls);
    ASSERT_TRUE(hit);
    // Column 5 starts at 5 * 0.16 = 0.8.
    EXPECT_NEAR(hit.distance, 0.8f, 1e-4f);

    map->ClearAllTiles();
    Frames(1);
    EXPECT_FALSE(world().Raycast({0, 0}, {1, 0}, 10, walls));
    EXPECT_EQ(collider->rectCount(), 0u);

    PaintColumn(*map, 8, -2, 2);
    PaintColumn(*map, 9, -2, 2);
    map->SetTile({20, 20, 0}, tile);
    // Queries rebuild changed shapes before they look.
    hit = world().Raycast({0, 0}, {1, 0}, 10, walls);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 1.28f, 1e-4f);
    // Columns 8 and 9 merge into one rectangle of 2 by 5 cells, and the lone tile at (20, 20) is
    // the second. The ray met the first at 8 * 0.16 = 1.28.
    EXPECT_EQ(collider->rectCount(), 2u);
}

TEST_F(PhysicsTest, RepaintingKeepsOngoingContactsWithoutEndAndBegin) {
    Tilemap* map = WallMap("Default");
    PaintColumn(*map, 0, 0, 3);
    SceneObject* probe =
        Body("Probe", {0.08f, 0.08f}, "Default", RigidbodyType2D::Kinematic, 0.05f, true);
    auto* rec = probe->AddComponent<Recorder>();
    Frames(3);
    ASSERT_THAT(rec->seen, ElementsAre("+Walls"));
    // The collider's tiles change while the probe still touches it. A contact belongs to the pair
    // of colliders, so new shapes alone must not end it and begin it again.
    map->SetTile({7, 7, 0}, tile);
    Frames(3);
    EXPECT_THAT(rec->seen, ElementsAre("+Walls"));
    // Now the tiles under the probe are gone too, and the contact really ends.
    map->ClearAllTiles();
    Frames(2);
    EXPECT_THAT(rec->seen, ElementsAre("+Walls", "-Walls"));
}

TEST_F(PhysicsTest, MergeCellsCoversExactlyTheOccupiedCells) {
    struct Case {
        const char* name;
        std::vector<Vec2i> cells;
        size_t rects;
    };
    // The block crosses zero on both axes. The ring takes 4 rectangles, as each corner cell may
    // belong to only one side. The checker's 8 cells touch only at corners, so none can merge, and
    // the ell is an arm of 6 cells and one of 3.
    std::vector<Vec2i> block, ring, checker, ell;
    for (int x = -5; x < 5; ++x)
        for (int y = -2; y < 3; ++y) block.push_back({x, y});
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x == 0 || y == 0 || x == 9 || y == 9) ring.push_back({x, y});
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if ((x + y) % 2 == 0) checker.push_back({x, y});
    for (int y = 0; y < 6; ++y) ell.push_back({0, y});
    for (int x = 1; x < 4; ++x) ell.push_back({x, 0});
    const Case cases[] = {
        {"block", block, 1}, {"ring", ring, 4}, {"checker", checker, 8}, {"ell", ell, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o = scene->CreateObject(c.name);
        // Neither a Grid nor a collider component is needed: MergeCells works from the occupied
        // cells of the map alone.
        auto* map = o->AddComponent<Tilemap>();
        for (Vec2i cell : c.cells) map->SetTile({cell.x, cell.y, 0}, tile);
        const auto rects = TilemapCollider2D::MergeCells(*map);
        EXPECT_EQ(rects.size(), c.rects);
        size_t covered = 0;
        for (const CellRect& r : rects) {
            for (int x = r.min.x; x < r.min.x + r.size.x; ++x)
                for (int y = r.min.y; y < r.min.y + r.size.y; ++y)
                    EXPECT_TRUE(map->HasTile({x, y, 0}));
            covered += static_cast<size_t>(r.size.x * r.size.y);
        }
        // Areas are added in full, so a gap alone makes the sum too small and an overlap alone
        // makes it too large; the block has to give 10 * 5 = 50.
        EXPECT_EQ(covered, c.cells.size());
    }
}

TEST_F(PhysicsTest, ConcavePolygonsKeepTheirNotch) {
    SceneObject* o = Object("Ell", {0, 0}, "Default");
    // Both arms are 0.2 wide. A convex hull around these points would run along x + y = 1.2 and so
    // touch the circle searched at (0.6, 0.6), which lies in the notch.
    o->AddComponent<PolygonCollider2D>()->SetPoints(
        {{0, 0}, {1, 0}, {1, 0.2f}, {0.2f, 0.2f}, {0.2f, 1}, {0, 1}});
    SceneObject* bad = Object("Bow", {5, 5}, "Default");
    // The edges from (0, 0) to (1, 1) and from (1, 0) to (0, 1) cross at the middle. Such an
    // outline gets no shape, only a log entry, and the search around it below stays empty.
    bad->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
    Frames(1);
    EXPECT_THAT(Names(world().OverlapCircleAll({0.6f, 0.6f}, 0.1f)), IsEmpty());
    EXPECT_THAT(Names(world().OverlapCircleAll({0.8f, 0.1f}, 0.05f)), ElementsAre("Ell"));
    EXPECT_THAT(Names(world().OverlapCircleAll({0.1f, 0.8f}, 0.05f)), ElementsAre("Ell"));
    EXPECT_TRUE(log->Contains("do not outline a simple polygon"));
    EXPECT_THAT(Names(world().OverlapCircleAll({5.5f, 5.5f}, 1)), IsEmpty());
}

TEST_F(PhysicsTest, ShapesFollowScaleAndSetters) {
    SceneObject* o = Trigger("Light", {0, 0}, "Default", 0.1f);
    Frames(1);
    EXPECT_THAT(world().OverlapCircleAll({0.3f, 0}, 0.01f), IsEmpty());
    // A setter has to show in the very next query, without a frame in between.
    o->GetComponent<CircleCollider2D>()->SetRadius(0.5f);
    EXPECT_THAT(Names(world().OverlapCircleAll({0.3f, 0}, 0.01f)), ElementsAre("Light"));
    o->GetComponent<CircleCollider2D>()->SetRadius(0.1f);
    // Scale 4 turns the radius of 0.1 into 0.4, which covers x = 0.3 again.
    o->transform().SetLocalScale({4, 4, 1});
    Frames(1);
    EXPECT_THAT(Names(world().OverlapCircleAll({0.3f, 0}, 0.01f)), ElementsAre("Light"));
    // The offset is in local units and is scaled too: 5 * 4 = 20, so the circle spans 19.6 to 20.4
    // along x.
    o->GetComponent<Collider>()->SetOffset({5, 0});
    Frames(1);
    EXPECT_THAT(Names(world().OverlapCircleAll({20.3f, 0}, 0.01f)), ElementsAre("Light"));
}

TEST_F(PhysicsTest, RemovingTheBodyKeepsTheCollidersInTheWorld) {
    SceneObject* o = Body("Body", {0, 0}, "Default", RigidbodyType2D::Dynamic);
    o->GetComponent<Rigidbody2D>()->SetLinearVelocity({1, 0});
    Frames(1);
    const size_t bodies = world().bodyCount();
    o->GetComponent<Rigidbody2D>()->SetEnabled(false);
    // The count must not change although the Rigidbody2D is out: the collider stays in the world
    // and can be found, it just no longer moves.
    EXPECT_EQ(world().bodyCount(), bodies);
    const float x = o->transform().position().x;
    Frames(10);
    EXPECT_FLOAT_EQ(o->transform().position().x, x);
    EXPECT_THAT(Names(world().OverlapCircleAll({x, 0}, 0.01f)), ElementsAre("Body"));
    o->GetComponent<Rigidbody2D>()->SetEnabled(true);
    Frames(10);
    // The velocity is not set again, so it has to survive the time out. Ten frames at speed 1 are
    // about 0.17 units, well past the 0.1 asked for.
    EXPECT_GT(o->transform().position().x, x + 0.1f);
}

TEST_F(PhysicsTest, TemplatesBuildBodiesAndColliders) {
    TempAssets assets;
    assets.Write("Items/Coin.object.json", R"({"name": "Coin", "layer": "Coin", "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "fixedRotation": true},
        {"type": "CircleCollider2D", "radius": 0.1, "isTrigger": true, "offset": [0.5, 0]}]})");
    auto tpl = Resources::LoadTemplate("Items/Coin");
    ASSERT_TRUE(tpl);
    SceneObject* coin = tpl->Instantiate();
    ASSERT_TRUE(coin);
    // The text "Kinematic" in the template has to arrive as the enum value.
    EXPECT_EQ(coin->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Kinematic);
    Frames(1);
    // The object itself was never moved, so only the offset of 0.5 brings the circle here; at the
    // origin a radius of 0.1 would not reach. The mask checks the layer from the template along
    // with it, and the expected name is read from the instance, so it does not matter how
    // instances are named.
    EXPECT_THAT(Names(world().OverlapCircleAll({0.5f, 0}, 0.01f, Layers::GetMask({"Coin"}))),
                ElementsAre(coin->name()));
}
