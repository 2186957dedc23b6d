// Trigger contacts where the world's own pass could part from what Box2D sensors did: shapes
// crossing in one step, many contacts changing at once, colliders leaving or changing mid-contact,
// the grid's edge cases, and no allocation per step.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/physics/detail/SensorGrid.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tilemap.h"
#include "heap/AllocationCounter.h"
#include "support/SceneTest.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes down every trigger hook it receives as "+other" / "-other".
class HookLog : public Component {
public:
    void OnTriggerBegin(Collider& other) override {
        seen.push_back("+" + other.sceneObject().name());
    }
    void OnTriggerEnd(Collider& other) override {
        seen.push_back("-" + other.sceneObject().name());
    }
    size_t Count(const std::string& entry) const {
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), entry));
    }
    std::vector<std::string> seen;
};

// Deactivates the named object when a contact begins.
class Switcher : public Component {
public:
    SceneObject* target = nullptr;
    void OnTriggerBegin(Collider&) override {
        if (target) target->SetActive(false);
    }
};

// The same numbers in [0, 1) on every run.
struct Random {
    uint32_t seed;
    float operator()() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
};

class TriggerPassTest : public SceneTest {
protected:
    TriggerPassTest() { Physics2D::ReloadCollisionMatrix(); }
    ~TriggerPassTest() override { Physics2D::ReloadCollisionMatrix(); }

    PhysicsWorld& world() { return scene->GetSystem<PhysicsWorld>(); }

    // A trigger circle on the layer, with a kinematic body when `body` is set; it logs its hooks
    // unless told not to.
    SceneObject* Trigger(const std::string& name, Vec2 at, const char* layer, float radius,
                         bool body = false, bool log = true) {
        SceneObject* o = scene->CreateObject(name);
        o->transform().SetPosition({at.x, at.y, 0});
        o->SetLayer(Layers::NameToLayer(layer));
        if (body) o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        auto* c = o->AddComponent<CircleCollider2D>();
        c->SetRadius(radius);
        c->SetTrigger(true);
        if (log) o->AddComponent<HookLog>();
        return o;
    }

    // Wall tiles of 0.16 in column x, rows -halfHeight..halfHeight, on the "Wall" layer.
    SceneObject* WallColumn(int x, int halfHeight) {
        SceneObject* gridObject = scene->CreateObject("Grid");
        gridObject->AddComponent<Grid>();
        SceneObject* walls = scene->CreateObject("Walls", &gridObject->transform());
        walls->SetLayer(Layers::NameToLayer("Wall"));
        auto* map = walls->AddComponent<Tilemap>();
        auto tile = std::make_shared<TileAsset>();
        for (int y = -halfHeight; y <= halfHeight; ++y) map->SetTile({x, y, 0}, tile);
        walls->AddComponent<TilemapCollider2D>();
        return walls;
    }

    // A solid player circle on a dynamic body, and a wall column through the origin.
    SceneObject* PlayerBesideWall(float radius) {
        WallColumn(0, 20);
        SceneObject* player = scene->CreateObject("Player");
        player->SetLayer(Layers::NameToLayer("Player"));
        player->AddComponent<Rigidbody2D>()->SetFixedRotation(true);
        player->AddComponent<CircleCollider2D>()->SetRadius(radius);
        return player;
    }

    static HookLog& LogOf(SceneObject* o) { return *o->GetComponent<HookLog>(); }
    static void MoveTo(SceneObject* o, Vec2 at) { o->transform().SetPosition({at.x, at.y, 0}); }
};

// A query's finds less those within rounding of touching it, in order.
std::vector<Collider*> Certain(std::vector<Collider*> found,
                               const std::vector<Collider*>& doubtful) {
    found.erase(std::remove_if(
                    found.begin(), found.end(),
                    [&](Collider* c) { return std::count(doubtful.begin(), doubtful.end(), c); }),
                found.end());
    std::sort(found.begin(), found.end());
    return found;
}

// The grid reports each pair a brute force search over the boxes finds, once, and no other;
// there are more than `moreThan` of them.
void ExpectPairsAsABruteForceSearchFinds(const physics_detail::SensorGrid& grid,
                                         const std::vector<physics_detail::GridBox>& boxes,
                                         size_t moreThan) {
    using PairSet = std::set<std::pair<uint32_t, uint32_t>>;
    std::vector<std::pair<uint32_t, uint32_t>> found;
    grid.ForEachPair(boxes, [&](uint32_t i, uint32_t j) { found.push_back(std::minmax(i, j)); });
    PairSet expected;
    for (uint32_t i = 0; i < boxes.size(); ++i)
        for (uint32_t j = i + 1; j < boxes.size(); ++j) {
            const physics_detail::GridBox &a = boxes[i], &b = boxes[j];
            if ((a.moving || b.moving) && (a.trigger || b.trigger) && (a.mask & b.layerBit) &&
                b2TestOverlap(a.box, b.box))
                expected.insert({i, j});
        }
    std::sort(found.begin(), found.end());
    EXPECT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end())
        << "a pair reported twice";
    EXPECT_EQ(PairSet(found.begin(), found.end()), expected);
    EXPECT_GT(expected.size(), moreThan);
}

}  // namespace

TEST_F(TriggerPassTest, ContactsAreOverlapsAtEachStepSoAJumpAcrossAThinTargetMissesIt) {
    // Box2D never swept sensors either: what counts is where the shapes stand at each step.
    struct Case {
        const char* name;
        bool byVelocity;
        float landAt;  // where the bullet stands after the one step
        bool contact;
    };
    const Case cases[] = {{"jump across by transform", false, 1.0f, false},
                          {"jump across by velocity", true, 1.0f, false},
                          {"land on it by transform", false, 0.0f, true},
                          {"land on it by velocity", true, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* target = scene->CreateObject("Target");
        target->SetLayer(Layers::NameToLayer("Enemies"));
        auto* box = target->AddComponent<BoxCollider2D>();
        box->SetSize({0.04f, 1.0f});
        box->SetTrigger(true);
        target->AddComponent<HookLog>();
        SceneObject* bullet = Trigger("Bullet", {-1, 0}, "PlayerBollet", 0.05f, true);
        Frames(1);
        if (c.byVelocity) {
            // Contacts are taken before the step moves a body, so the landing shows one step on.
            bullet->GetComponent<Rigidbody2D>()->SetLinearVelocity({(c.landAt + 1) * 60, 0});
            Frames(1);
            bullet->GetComponent<Rigidbody2D>()->SetLinearVelocity({0, 0});
            EXPECT_NEAR(bullet->transform().position().x, c.landAt, 1e-3f);
        } else {
            MoveTo(bullet, {c.landAt, 0});
        }
        Frames(1);
        EXPECT_EQ(LogOf(target).Count("+Bullet"), c.contact ? 1u : 0u);
        EXPECT_EQ(LogOf(bullet).Count("+Target"), c.contact ? 1u : 0u);
        SceneObject::Destroy(target);
        SceneObject::Destroy(bullet);
        Frames(1);
    }
}

TEST_F(TriggerPassTest, ManyContactsEndAndBeginInOneStepEndsFirst) {
    // A sweeper on a kinematic body leaves thirty coins and meets thirty others in one step.
    std::vector<SceneObject*> left, right;
    for (int i = 0; i < 30; ++i) {
        const float y = 0.05f * static_cast<float>(i);
        left.push_back(Trigger("L" + std::to_string(i), {0, y}, "Default", 0.02f));
        right.push_back(Trigger("R" + std::to_string(i), {5, y}, "Default", 0.02f));
    }
    SceneObject* sweeper = scene->CreateObject("Sweeper");
    sweeper->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    auto* box = sweeper->AddComponent<BoxCollider2D>();
    box->SetSize({0.2f, 2});
    box->SetOffset({0, 0.7f});
    box->SetTrigger(true);
    auto* log = sweeper->AddComponent<HookLog>();
    Frames(2);
    ASSERT_EQ(log->seen.size(), 30u);
    EXPECT_EQ(world().triggerPairCount(), 30u);

    log->seen.clear();
    MoveTo(sweeper, {5, 0});
    Frames(1);
    ASSERT_EQ(log->seen.size(), 60u);
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(log->seen[i][0], '-') << i;
    for (size_t i = 30; i < 60; ++i) EXPECT_EQ(log->seen[i][0], '+') << i;
    for (int i = 0; i < 30; ++i) {
        EXPECT_THAT(LogOf(left[i]).seen, ElementsAre("+Sweeper", "-Sweeper"));
        EXPECT_THAT(LogOf(right[i]).seen, ElementsAre("+Sweeper"));
    }
    EXPECT_EQ(world().triggerPairCount(), 30u);
}

TEST_F(TriggerPassTest, AContactTakenOutByAnotherHookInTheSameStepBeginsAndEnds) {
    // The player meets two coins in one step; the first coin's begin deactivates the second.
    SceneObject* player = scene->CreateObject("Player");
    player->SetLayer(Layers::NameToLayer("Player"));
    player->AddComponent<Rigidbody2D>()->SetFixedRotation(true);
    player->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    auto* playerLog = player->AddComponent<HookLog>();
    SceneObject* first = Trigger("First", {3, 0}, "Coin", 0.05f);
    SceneObject* second = Trigger("Second", {3, 0.05f}, "Coin", 0.05f);
    first->AddComponent<Switcher>()->target = second;
    Frames(1);
    MoveTo(player, {3, 0});
    Frames(1);
    // In either order of the two begins, the second coin began and ended within the step.
    EXPECT_EQ(playerLog->Count("+First"), 1u);
    EXPECT_EQ(playerLog->Count("+Second"), 1u);
    EXPECT_EQ(playerLog->Count("-Second"), 1u);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_THAT(LogOf(second).seen, ElementsAre("+Player", "-Player"));
    EXPECT_THAT(LogOf(first).seen, ElementsAre("+Player"));
    EXPECT_EQ(world().triggerPairCount(), 1u);
}

TEST_F(TriggerPassTest, LeavingPlayEndsContactsAtOnceFromEitherSide) {
    struct Case {
        const char* name;
        bool movingSide;  // the bullet (kinematic) leaves, else the enemy (no body)
        int how;          // 0 deactivate the object, 1 disable the collider, 2 destroy
    };
    const Case cases[] = {
        {"bullet deactivated", true, 0},         {"bullet's collider disabled", true, 1},
        {"bullet destroyed", true, 2},           {"enemy deactivated", false, 0},
        {"enemy's collider disabled", false, 1}, {"enemy destroyed", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* enemy = Trigger("Enemy", {0, 0}, "Enemies", 0.07f);
        SceneObject* bullet = Trigger("Bullet", {0.05f, 0}, "PlayerBollet", 0.05f, true);
        Frames(1);
        ASSERT_EQ(world().triggerPairCount(), 1u);
        SceneObject* leaving = c.movingSide ? bullet : enemy;
        SceneObject* staying = c.movingSide ? enemy : bullet;
        const std::string other = c.movingSide ? "Bullet" : "Enemy";
        if (c.how == 0) leaving->SetActive(false);
        if (c.how == 1) leaving->GetComponent<Collider>()->SetEnabled(false);
        if (c.how == 2) SceneObject::Destroy(leaving);
        // A destroyed object goes at the end of the frame; the others go at once.
        if (c.how == 2) Frames(1);
        EXPECT_THAT(LogOf(staying).seen, ElementsAre("+" + other, "-" + other));
        EXPECT_EQ(world().triggerPairCount(), 0u);
        if (c.how != 2) {
            // Back in play, still in place: a new contact at the next step.
            if (c.how == 0) leaving->SetActive(true);
            if (c.how == 1) leaving->GetComponent<Collider>()->SetEnabled(true);
            Frames(1);
            EXPECT_EQ(LogOf(staying).Count("+" + other), 2u);
            SceneObject::Destroy(leaving);
        }
        SceneObject::Destroy(staying);
        Frames(1);
    }
}

TEST_F(TriggerPassTest, ChangesMidContactTakeEffectAtTheNextStep) {
    struct Case {
        const char* name;
        void (*change)(SceneObject* bullet);
        bool ends;
    };
    const Case cases[] = {
        {"layer that does not meet enemies",
         [](SceneObject* b) { b->SetLayer(Layers::NameToLayer("Coin")); }, true},
        {"layer that still meets them",
         [](SceneObject* b) { b->SetLayer(Layers::NameToLayer("Player")); }, false},
        {"matrix rules the pair out",
         [](SceneObject*) {
             Physics2D::IgnoreLayerCollision(Layers::NameToLayer("PlayerBollet"),
                                             Layers::NameToLayer("Enemies"));
         },
         true},
        {"bigger circle",
         [](SceneObject* b) { b->GetComponent<CircleCollider2D>()->SetRadius(0.2f); }, false},
        {"circle too small to reach",
         [](SceneObject* b) { b->GetComponent<CircleCollider2D>()->SetRadius(0.001f); }, true},
        {"scaled up",
         [](SceneObject* b) {
             b->transform().SetLocalScale({3, 3, 1});
         },
         false},
        {"offset away",
         [](SceneObject* b) {
             b->GetComponent<Collider>()->SetOffset({2, 0});
         },
         true},
        {"solid instead of trigger",
         [](SceneObject* b) { b->GetComponent<Collider>()->SetTrigger(false); }, false},
        {"dynamic body",
         [](SceneObject* b) {
             b->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
         },
         false},
        {"static body: neither side moves",
         [](SceneObject* b) {
             b->GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
         },
         true},
        {"body removed: neither side moves",
         [](SceneObject* b) { b->GetComponent<Rigidbody2D>()->SetEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics2D::ReloadCollisionMatrix();
        SceneObject* enemy = Trigger("Enemy", {0, 0}, "Enemies", 0.07f);
        SceneObject* bullet = Trigger("Bullet", {0.1f, 0}, "PlayerBollet", 0.05f, true);
        Frames(1);
        ASSERT_THAT(LogOf(enemy).seen, ElementsAre("+Bullet"));
        c.change(bullet);
        EXPECT_THAT(LogOf(enemy).seen, ElementsAre("+Bullet"));
        EXPECT_EQ(world().triggerPairCount(), 1u);
        Frames(2);
        if (c.ends)
            EXPECT_THAT(LogOf(enemy).seen, ElementsAre("+Bullet", "-Bullet"));
        else
            EXPECT_THAT(LogOf(enemy).seen, ElementsAre("+Bullet"));
        EXPECT_EQ(LogOf(bullet).seen.size(), LogOf(enemy).seen.size());
        SceneObject::Destroy(enemy);
        SceneObject::Destroy(bullet);
        Frames(1);
    }
}

// The step passes over colliders whose placement it saw last; every way a placement can change
// without the collider's own object being moved directly must still reach contacts and queries.
TEST_F(TriggerPassTest, PlacementsChangedFromAnywhereReachContactsAndQueries) {
    struct Parts {
        SceneObject* root;
        SceneObject* holder;
        SceneObject* bullet;
        SceneObject* other;
        std::function<void(int)> frames;
    };
    struct Case {
        const char* name;
        void (*change)(const Parts& p);
        bool touching;
    };
    const Case cases[] = {
        {"parent moved onto the target",
         [](const Parts& p) {
             MoveTo(p.holder, {-1, 0});
         },
         true},
        {"grandparent moved onto the target",
         [](const Parts& p) {
             MoveTo(p.root, {1, 0});
         },
         true},
        {"parent moved twice within the step",
         [](const Parts& p) {
             MoveTo(p.holder, {-1.5f, 0});
             MoveTo(p.holder, {-1, 0});
         },
         true},
        // Only the bullet's scaled circle reaches the target's edge.
        {"parent scaled so the bullet reaches the target",
         [](const Parts& p) {
             p.holder->transform().SetLocalScale({1.75f, 1.75f, 1});
         },
         true},
        {"parent turned half round away from the target",
         [](const Parts& p) {
             p.holder->transform().SetLocalEulerAngles({0, 0, 180});
         },
         false},
        {"moved onto the target and back within the step",
         [](const Parts& p) {
             MoveTo(p.bullet, {0, 0});
             MoveTo(p.bullet, {-1, 0});
         },
         false},
        {"re-parented keeping its local place, under an object standing off the target",
         [](const Parts& p) { p.bullet->transform().SetParent(&p.other->transform(), false); },
         true},
        {"re-parented keeping its world place",
         [](const Parts& p) { p.bullet->transform().SetParent(&p.other->transform(), true); },
         false},
        {"parent moved while the bullet was switched off, then switched on",
         [](const Parts& p) {
             p.bullet->SetActive(false);
             p.frames(1);
             MoveTo(p.holder, {-1, 0});
             p.frames(1);
             p.bullet->SetActive(true);
         },
         true},
        {"moved by its parent on a layer that misses the target, then put on one that meets it",
         [](const Parts& p) {
             p.bullet->SetLayer(Layers::NameToLayer("Coin"));
             MoveTo(p.holder, {-1, 0});
             p.frames(2);
             EXPECT_THAT(LogOf(p.bullet).seen, IsEmpty());
             p.bullet->SetLayer(Layers::NameToLayer("PlayerBollet"));
         },
         true},
    };
    const uint32_t bulletMask = 1u << Layers::NameToLayer("PlayerBollet");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parts p{};
        p.frames = [this](int n) { Frames(n); };
        p.root = scene->CreateObject("Root");
        p.holder = scene->CreateObject("Holder", &p.root->transform());
        MoveTo(p.holder, {-2, 0});
        p.other = scene->CreateObject("Other");
        MoveTo(p.other, {-1, 0});
        SceneObject* target = Trigger("Target", {0, 0}, "Enemies", 0.18f);
        p.bullet = Trigger("Bullet", {0, 0}, "PlayerBollet", 0.05f, true);
        p.bullet->transform().SetParent(&p.holder->transform(), false);
        p.bullet->transform().SetLocalPosition({1, 0, 0});
        Frames(2);
        ASSERT_THAT(LogOf(target).seen, IsEmpty());
        c.change(p);
        Frames(1);
        const auto found = world().OverlapCircleAll({0, 0}, 0.18f, bulletMask);
        if (c.touching) {
            EXPECT_THAT(LogOf(target).seen, ElementsAre("+Bullet"));
            EXPECT_THAT(found, ElementsAre(p.bullet->GetComponent<Collider>()));
        } else {
            EXPECT_THAT(LogOf(target).seen, IsEmpty());
            EXPECT_THAT(found, IsEmpty());
        }
        EXPECT_EQ(LogOf(p.bullet).seen.size(), LogOf(target).seen.size());
        SceneObject::Destroy(p.root);
        SceneObject::Destroy(p.other);
        SceneObject::Destroy(target);
        Frames(1);
    }
}

TEST_F(TriggerPassTest, StillCollidersStayWhereTheyAreWhileOthersComeGoAndChange) {
    // The step passes over colliders that did not change by what it kept of them in a list;
    // when others leave (their slots refilled from the end of it), come back, or a still one
    // gets a body and moves off, every collider is still met, and found, where it stands.
    constexpr int kPairs = 24;
    std::vector<SceneObject*> enemies, bullets;
    for (int i = 0; i < kPairs; ++i) {
        const Vec2 at{static_cast<float>(i) * 0.5f, 0};
        enemies.push_back(Trigger("E" + std::to_string(i), at, "Enemies", 0.1f, false, false));
        bullets.push_back(Trigger("B" + std::to_string(i), at, "PlayerBollet", 0.05f, true));
    }
    const uint32_t enemyMask = Layers::GetMask({"Enemies"});
    std::vector<Collider*> found;
    // Each live enemy is found alone at its place, and pairs with its bullet while both live.
    const auto expectAll = [&](const char* when) {
        SCOPED_TRACE(when);
        size_t pairs = 0;
        for (int i = 0; i < kPairs; ++i) {
            SceneObject* e = enemies[static_cast<size_t>(i)];
            const bool bulletLive = bullets[static_cast<size_t>(i)]->activeSelf();
            if (!e->activeSelf()) continue;
            const Vec3 p = e->transform().position();
            world().OverlapCircleAll({p.x, p.y}, 0.01f, enemyMask, found);
            EXPECT_THAT(found, ElementsAre(e->GetComponent<Collider>())) << e->name();
            if (bulletLive && glm::length(Vec2(p.x, p.y) - Vec2(i * 0.5f, 0)) < 0.1f) ++pairs;
        }
        EXPECT_EQ(world().triggerPairCount(), pairs);
    };
    Frames(2);
    expectAll("at first");
    for (const int i : {3, 10, 17}) enemies[static_cast<size_t>(i)]->SetActive(false);
    bullets[5]->SetActive(false);
    Frames(2);
    expectAll("after some left");
    enemies[10]->SetActive(true);
    bullets[5]->SetActive(true);
    Frames(2);
    expectAll("after some came back");
    EXPECT_EQ(LogOf(bullets[5]).Count("+E5"), 2u);
    // A still enemy given a body drifts off its bullet.
    auto* rb = enemies[20]->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetLinearVelocity({0, 6});
    Frames(3);
    EXPECT_GT(enemies[20]->transform().position().y, 0.2f);
    expectAll("after one drifted off");
    EXPECT_EQ(LogOf(bullets[20]).Count("-E20"), 1u);
    for (SceneObject* o : enemies) SceneObject::Destroy(o);
    for (SceneObject* o : bullets) SceneObject::Destroy(o);
    Frames(1);
}

TEST_F(TriggerPassTest, TriggersMeetSolidBodiesAndWallsAsBefore) {
    SceneObject* walls = WallColumn(10, 5);  // a wall face at x = 1.6
    auto* wallLog = walls->AddComponent<HookLog>();
    SceneObject* player = scene->CreateObject("Player");
    player->SetLayer(Layers::NameToLayer("Player"));
    player->transform().SetPosition({-3, 0, 0});
    player->AddComponent<Rigidbody2D>()->SetFixedRotation(true);
    player->AddComponent<CircleCollider2D>()->SetRadius(0.08f);
    auto* playerLog = player->AddComponent<HookLog>();

    // A bullet (kinematic) meets the wall; an enemy (no body) meets neither the wall nor, as a
    // still trigger, a coin, but it meets the player's body.
    SceneObject* bullet = Trigger("Bullet", {1.62f, 0}, "PlayerBollet", 0.05f, true);
    SceneObject* enemy = Trigger("Enemy", {1.62f, 0.5f}, "Enemies", 0.07f);
    SceneObject* coin = Trigger("Coin", {1.62f, 0.55f}, "Coin", 0.05f);
    Frames(1);
    EXPECT_THAT(LogOf(bullet).seen, ElementsAre("+Walls"));
    EXPECT_THAT(wallLog->seen, ElementsAre("+Bullet"));
    EXPECT_THAT(LogOf(enemy).seen, IsEmpty());
    EXPECT_THAT(LogOf(coin).seen, IsEmpty());
    MoveTo(enemy, {-3, 0.1f});
    Frames(1);
    EXPECT_THAT(playerLog->seen, ElementsAre("+Enemy"));
    // A trigger never blocks: the player walks through the enemy and on to the wall.
    player->GetComponent<Rigidbody2D>()->SetLinearVelocity({3, 0});
    Frames(120);
    EXPECT_THAT(playerLog->seen, ElementsAre("+Enemy", "-Enemy"));
    EXPECT_NEAR(player->transform().position().x, 1.6f - 0.08f, 0.03f);
}

TEST_F(TriggerPassTest, QueriesSeeTriggersWhereTheStepLeftThem) {
    SceneObject* bullet = Trigger("Bullet", {0, 0}, "PlayerBollet", 0.05f, true);
    SceneObject* coin = Trigger("Coin", {0, 2}, "Coin", 0.1f);
    SceneObject* wall = scene->CreateObject("Wall");
    wall->transform().SetPosition({0, 3, 0});
    wall->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
    Frames(1);
    bullet->GetComponent<Rigidbody2D>()->SetLinearVelocity({60, 0});
    Frames(1);
    ASSERT_NEAR(bullet->transform().position().x, 1, 1e-4f);
    const uint32_t all = kAllLayers;
    EXPECT_EQ(world().OverlapCircleAll({1, 0}, 0.01f, all).size(), 1u);
    EXPECT_THAT(world().OverlapCircleAll({0, 0}, 0.01f, all), IsEmpty());

    // The nearest of a trigger and a solid along a ray; a ray from inside a trigger hits it.
    RaycastHit2D hit = world().Raycast({0, 0}, {0, 1}, 10, all);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->sceneObject().name(), "Coin");
    EXPECT_NEAR(hit.distance, 1.9f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, -1, 1e-4f);
    hit = world().Raycast({0, 0}, {0, 1}, 10, Layers::GetMask({"Default"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->sceneObject().name(), "Wall");
    hit = world().Raycast({0, 2}, {1, 0}, 10, all);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->sceneObject().name(), "Coin");
    EXPECT_FLOAT_EQ(hit.distance, 0);

    // A trigger's own overlaps, with triggers and solids alike.
    MoveTo(coin, {0, 2.85f});
    MoveTo(bullet, {0.1f, 2.85f});
    world().SyncTransforms();
    auto found = world().OverlapCollider(*coin->GetComponent<Collider>(), all);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->sceneObject().name());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("Bullet", "Wall"));
}

// A collider changed and then synced outside a step is still one the next step has to index:
// queries after that step find it where it stands, though it has not moved since.
TEST_F(TriggerPassTest, CollidersChangedBeforeASyncOutsideTheStepAreFoundAfterTheNextStep) {
    struct Case {
        const char* name;
        // Returns the collider to look for, at (1, 0).
        std::function<SceneObject*()> change;
    };
    const std::vector<Case> cases = {
        {"a trigger added",
         [this] {
             return Trigger("Late", {1, 0}, "Enemies", 0.1f);
         }},
        {"a trigger's circle made larger",
         [this] {
             SceneObject* o = scene->Find("Still");
             o->GetComponent<CircleCollider2D>()->SetRadius(0.2f);
             return o;
         }},
        {"a trigger switched off and on again",
         [this] {
             SceneObject* o = scene->Find("Still");
             o->SetActive(false);
             Frames(1);
             o->SetActive(true);
             return o;
         }},
    };
    const uint32_t enemyMask = Layers::GetMask({"Enemies"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* still = Trigger("Still", {1, 0}, "Enemies", 0.1f);
        std::vector<SceneObject*> crowd;
        for (int i = 0; i < 8; ++i)
            crowd.push_back(Trigger("E" + std::to_string(i),
                                    {-3.0f + static_cast<float>(i) * 0.4f, 2}, "Enemies", 0.1f,
                                    false, false));
        Frames(2);
        SceneObject* changed = c.change();
        world().SyncTransforms();
        Frames(1);
        const auto found = world().OverlapCircleAll({1, 0}, 0.01f, enemyMask);
        EXPECT_THAT(found, ::testing::Contains(changed->GetComponent<Collider>()));
        if (changed != still) SceneObject::Destroy(changed);
        SceneObject::Destroy(still);
        for (SceneObject* o : crowd) SceneObject::Destroy(o);
        Frames(1);
    }
}

// Rays on layers where only Box2D's shapes lie in the grid pass the crowd by; a trigger that comes
// onto those layers, by a layer change, a solid turned trigger or a new trigger, is met again.
TEST_F(TriggerPassTest, SightRaysAmongSolidsMeetTriggersThatComeOntoTheirLayers) {
    struct Case {
        const char* name;
        // Called after a first step; the joiner is at (2, 0), radius 0.1.
        std::function<void()> change;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a trigger moved onto the layer",
         [this] { scene->Find("Joiner")->SetLayer(Layers::NameToLayer("Player")); }, "Joiner"},
        {"a solid turned trigger",
         [this] {
             SceneObject* o = scene->Find("Joiner");
             o->SetLayer(Layers::NameToLayer("Player"));
             o->GetComponent<Collider>()->SetTrigger(false);
             Frames(1);
             o->GetComponent<Collider>()->SetTrigger(true);
         },
         "Joiner"},
        {"a new trigger",
         [this] {
             scene->Find("Joiner")->SetLayer(Layers::NameToLayer("Enemies"));
             Trigger("Newcomer", {1.5f, 0}, "Player", 0.1f, false, false);
         },
         "Newcomer"},
        {"a trigger leaving the layer",
         [this] {
             SceneObject* o = scene->Find("Joiner");
             o->SetLayer(Layers::NameToLayer("Player"));
             Frames(1);
             o->SetLayer(Layers::NameToLayer("Enemies"));
         },
         "Player"},
    };
    const uint32_t sight = Layers::GetMask({"Player", "Wall"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop.reset();
        scene = std::make_unique<Scene>();
        Scene::SetCurrent(scene.get());
        loop = std::make_unique<FrameLoop>(*scene);
        SceneObject* player = PlayerBesideWall(0.1f);
        MoveTo(player, {3, 0});
        for (int i = 0; i < 40; ++i)
            Trigger("Enemy",
                    {0.5f + 0.06f * static_cast<float>(i), 0.01f * static_cast<float>(i % 3)},
                    "Enemies", 0.07f, true, false);
        Trigger("Joiner", {2, 0}, "Enemies", 0.1f, false, false);
        Frames(1);
        RaycastHit2D hit = world().Raycast({1, 0}, {1, 0}, 10, sight);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->sceneObject().name(), "Player");
        EXPECT_NEAR(hit.distance, 1.9f, 1e-4f);
        hit = world().Raycast({1, 0}, {-1, 0}, 10, sight);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->sceneObject().name(), "Walls");

        c.change();
        Frames(1);
        const Vec3 at = scene->Find(c.expected)->transform().position();
        hit = world().Raycast({1, 0}, {1, 0}, 10, sight);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->sceneObject().name(), c.expected);
        EXPECT_NEAR(hit.distance, at.x - 0.1f - 1, 1e-4f);
    }
}

TEST_F(TriggerPassTest, TriggersTakeNoBodyOfTheirOwn) {
    const size_t before = world().bodyCount();
    Trigger("Enemy", {0, 0}, "Enemies", 0.07f);
    Trigger("Coin", {1, 0}, "Coin", 0.05f);
    Frames(1);
    EXPECT_EQ(world().bodyCount(), before);
    // A bullet's kinematic body is the one it has.
    Trigger("Bullet", {2, 0}, "PlayerBollet", 0.05f, true);
    Frames(1);
    EXPECT_EQ(world().bodyCount(), before + 1);
}

TEST_F(TriggerPassTest, HugeAndFarShapesStillMeet) {
    struct Case {
        const char* name;
        Vec2 at;
        Vec2 size;
        float bulletOffset;
    };
    // Shapes over many grid cells, and places whose cell numbers would overflow (where floats
    // are a unit apart).
    const Case cases[] = {{"huge box", {0, 0}, {40, 40}, 0.2f},
                          {"far away", {1.5e7f, -1.5e7f}, {40, 40}, 8},
                          {"long and thin", {0, 0}, {30, 0.02f}, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* area = scene->CreateObject("Area");
        area->transform().SetPosition({c.at.x, c.at.y, 0});
        auto* box = area->AddComponent<BoxCollider2D>();
        box->SetSize(c.size);
        box->SetTrigger(true);
        SceneObject* bullet =
            Trigger("Bullet", c.at + Vec2(c.bulletOffset, 0), "Default", 0.05f, true);
        Frames(1);
        EXPECT_THAT(LogOf(bullet).seen, ElementsAre("+Area"));
        EXPECT_EQ(world().OverlapCircleAll(c.at, 0.01f).size(), 1u);
        SceneObject::Destroy(area);
        SceneObject::Destroy(bullet);
        Frames(1);
    }
    // A trigger moved to a place that is not a number touches nothing and breaks nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SceneObject* lost = Trigger("Lost", {0, 0}, "Default", 0.05f);
    SceneObject* near = Trigger("Near", {0, 0}, "Default", 0.05f, true);
    MoveTo(lost, {nan, 0});
    Frames(2);
    EXPECT_THAT(LogOf(lost).seen, IsEmpty());
    EXPECT_THAT(LogOf(near).seen, IsEmpty());
    EXPECT_EQ(world().OverlapCircleAll({0, 0}, 1).size(), 1u);
}

TEST(SensorGridTest, FindsEachOverlappingPairOnceAsABruteForceSearchDoes) {
    using physics_detail::GridBox;
    using physics_detail::SensorGrid;
    // One floor's worth of boxes (a plain array of cells), and the same split between two
    // places far apart (hashed cells).
    for (const float apart : {0.0f, 4e5f}) {
        SCOPED_TRACE(apart);
        Random next{7u};
        // Boxes of many sizes (some over more cells than the grid keeps), on a few layers.
        std::vector<GridBox> boxes;
        for (int i = 0; i < 600; ++i) {
            GridBox g;
            const float x = next() * 6 - 3 + (i % 2 ? apart : 0), y = next() * 6 - 3;
            const float w = i % 50 == 0 ? 8.0f : next() * (i % 7 == 0 ? 1.0f : 0.15f);
            const float h = next() * 0.3f;
            g.box.lowerBound = {x, y};
            g.box.upperBound = {x + w, y + h};
            const int layer = static_cast<int>(next() * 3);
            g.layerBit = 1u << layer;
            g.mask = layer == 2 ? 0b011u : 0b111u;
            g.moving = next() < 0.5f;
            g.trigger = next() < 0.7f;
            boxes.push_back(g);
        }
        SensorGrid grid;
        grid.Build(boxes);
        ExpectPairsAsABruteForceSearchFinds(grid, boxes, 50);

        // Queries find every box a brute force search finds, each once.
        for (int q = 0; q < 50; ++q) {
            b2AABB box;
            box.lowerBound = {next() * 6 - 3 + (q % 2 ? apart : 0), next() * 6 - 3};
            box.upperBound = box.lowerBound + b2Vec2(next() * (q % 10 == 0 ? 8.0f : 0.5f), 0.2f);
            std::vector<uint32_t> hits;
            grid.Query(boxes, box, [&](uint32_t i) { hits.push_back(i); });
            std::sort(hits.begin(), hits.end());
            std::vector<uint32_t> want;
            for (uint32_t i = 0; i < boxes.size(); ++i)
                if (b2TestOverlap(boxes[i].box, box)) want.push_back(i);
            EXPECT_EQ(hits, want) << "query " << q;

            // On a mask, the same minus the boxes on other layers.
            const uint32_t mask = 1u + static_cast<uint32_t>(q % 6);
            hits.clear();
            grid.Query(boxes, box, mask, [&](uint32_t i) { hits.push_back(i); });
            std::sort(hits.begin(), hits.end());
            want.erase(std::remove_if(want.begin(), want.end(),
                                      [&](uint32_t i) { return !(boxes[i].layerBit & mask); }),
                       want.end());
            EXPECT_EQ(hits, want) << "masked query " << q;
        }

        // A ray meets, each once, every box on its mask that the part of it up to `best`
        // crosses, in any direction (along an axis too), short or over many cells.
        for (int q = 0; q < 200; ++q) {
            const b2Vec2 p1{next() * 6 - 3 + (q % 2 ? apart : 0), next() * 6 - 3};
            const float length = q % 10 == 0 ? 9.0f : next() * 2;
            const float angle =
                q % 8 == 0 ? 1.5707963f * static_cast<float>(q % 4) : next() * 6.2831853f;
            const b2Vec2 p2 = p1 + length * b2Vec2(std::cos(angle), std::sin(angle));
            const uint32_t mask = 1u + static_cast<uint32_t>(q % 7);
            const float best = q % 3 == 0 ? 1.0f : next();
            std::vector<uint32_t> met;
            grid.Raycast(boxes, p1, p2, mask, best, [&](uint32_t i) { met.push_back(i); });
            std::sort(met.begin(), met.end());
            EXPECT_TRUE(std::adjacent_find(met.begin(), met.end()) == met.end())
                << "a box met twice by ray " << q;
            for (uint32_t i : met) EXPECT_TRUE(boxes[i].layerBit & mask) << "ray " << q;
            for (uint32_t i = 0; i < boxes.size(); ++i) {
                if (!(boxes[i].layerBit & mask)) continue;
                // Whether the segment's part up to `best` crosses the box (slab test).
                float t0 = 0, t1 = best;
                for (int axis = 0; axis < 2; ++axis) {
                    const float from = axis ? p1.y : p1.x, d = axis ? p2.y - p1.y : p2.x - p1.x;
                    const float lo = axis ? boxes[i].box.lowerBound.y : boxes[i].box.lowerBound.x;
                    const float hi = axis ? boxes[i].box.upperBound.y : boxes[i].box.upperBound.x;
                    if (std::fabs(d) < 1e-9f) {
                        if (from < lo || from > hi) t1 = -1;
                        continue;
                    }
                    const float a = (lo - from) / d, b = (hi - from) / d;
                    t0 = std::max(t0, std::min(a, b));
                    t1 = std::min(t1, std::max(a, b));
                }
                if (t0 > t1) continue;
                EXPECT_TRUE(std::binary_search(met.begin(), met.end(), i))
                    << "ray " << q << " missed box " << i << " at " << t0;
            }
        }
    }
}

TEST(SensorGridTest, CrowdedCellsPairOnlyLayersThatCollideAsABruteForceSearchDoes) {
    using physics_detail::GridBox;
    using physics_detail::SensorGrid;
    // A game-like matrix on six layers (both ways, as the collision matrix is): 0 (enemies)
    // meets 0, 2, 3, 4; 1 (coins) only 3; 2 (bullets) 0 and 4; 3 (player) all but 2 and 5;
    // 4 (walls) all but 1 and 5; 5 nothing; and boxes on no layer at all.
    const uint32_t masks[6] = {0b011101u, 0b001000u, 0b010001u, 0b011011u, 0b011101u, 0};
    struct Case {
        const char* name;
        float side;    // of the square the crowd packs into
        float apart;   // odd boxes this far away (hashed cells)
        int bigEvery;  // every so many boxes one over more cells than the grid keeps (0: none)
    };
    const Case cases[] = {{"one packed cell block", 0.6f, 0, 0},
                          {"a floor", 5, 0, 0},
                          {"two places far apart", 0.6f, 3e5f, 0},
                          {"big boxes over a floor, some reaching far off it", 5, 0, 25},
                          {"big boxes over a packed cell block", 0.6f, 0, 40},
                          {"big boxes over two places far apart", 0.6f, 3e5f, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random next{23u};
        std::vector<GridBox> boxes;
        for (int i = 0; i < 700; ++i) {
            GridBox g;
            const float x = next() * c.side + (i % 2 ? c.apart : 0), y = next() * c.side;
            const float w = 0.02f + next() * 0.2f, h = 0.02f + next() * 0.2f;
            g.box.lowerBound = {x, y};
            g.box.upperBound = {x + w, y + h};
            if (c.bigEvery && i % c.bigEvery == 0) {
                g.box.lowerBound = {x - 1 - next() * 2, y - 1 - next() * 2};
                g.box.upperBound = {x + next() * 3, y + next() * 3};
                if (i % (3 * c.bigEvery) == 0) g.box.lowerBound.x = -1e8f;
                if (i % (3 * c.bigEvery) == c.bigEvery) g.box.upperBound.y = 1e9f;
            }
            const int layer = static_cast<int>(next() * 7);
            g.layerBit = layer < 6 ? 1u << layer : 0;
            g.mask = layer < 6 ? masks[layer] : 0;
            g.moving = next() < 0.4f;
            g.trigger = next() < 0.8f;
            boxes.push_back(g);
        }
        SensorGrid grid;
        grid.Build(boxes);
        ExpectPairsAsABruteForceSearchFinds(grid, boxes, 50);
    }
}

TEST(SensorGridTest, AnUpdatedGridAnswersAsOneBuiltAnewOverChurn) {
    using physics_detail::GridBox;
    using physics_detail::SensorGrid;
    // Step after step a crowd changes as the game changes it; one grid is updated from its last
    // build, another built anew: pairs, queries and rays meet the same boxes in the same order,
    // and the pairs are those a brute force search finds.
    struct Case {
        const char* name;
        float apart;      // odd boxes this far away (hashed cells)
        float move;       // the most a box moves per step
        float moveShare;  // boxes that move each step
        int grow;         // boxes added (or, negative, taken from the end) each step
        bool regroup;     // a few change layer, or start or stop moving, each step
        bool oddOnes;     // now and then a box grows over many cells or to a non-finite place
        bool remask;      // a few still boxes change what they collide with, or turn triggers
    };
    const Case cases[] = {
        {"still", 0, 0, 0, 0, false, false, false},
        {"most move a little, staying in their cells", 0, 0.01f, 0.9f, 0, false, false, false},
        {"most move across cells", 0, 0.2f, 0.9f, 0, false, false, false},
        {"a few move far", 0, 3.0f, 0.05f, 0, false, false, false},
        {"boxes come and go", 0, 0.05f, 0.5f, 7, false, false, false},
        {"the crowd thins", 0, 0.05f, 0.5f, -9, false, false, false},
        {"layers and motion change", 0, 0.05f, 0.5f, 0, true, false, false},
        {"big and lost boxes", 0, 0.05f, 0.5f, 0, false, true, false},
        {"still boxes change masks and triggers", 0, 0, 0, 0, false, false, true},
        {"two places far apart", 3e5f, 0.1f, 0.7f, 3, true, true, false},
    };
    const uint32_t masks[4] = {0b1101u, 0b1000u, 0b1001u, 0b1111u};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random next{41u};
        std::vector<GridBox> boxes;
        const auto regroup = [&](GridBox& g) {
            const int layer = static_cast<int>(next() * 5);
            g.layerBit = layer < 4 ? 1u << layer : 0;
            g.mask = layer < 4 ? masks[layer] : 0;
            g.moving = next() < 0.5f;
            g.trigger = next() < 0.8f;
        };
        const auto add = [&] {
            GridBox g;
            const float x = next() * 5 + (boxes.size() % 2 ? c.apart : 0), y = next() * 5;
            g.box.lowerBound = {x, y};
            g.box.upperBound = {x + 0.02f + next() * 0.3f, y + 0.02f + next() * 0.3f};
            regroup(g);
            boxes.push_back(g);
        };
        for (int i = 0; i < 500; ++i) add();
        SensorGrid updated;
        updated.Build(boxes);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            for (GridBox& g : boxes) {
                if (next() >= c.moveShare) continue;
                const b2Vec2 d{(next() * 2 - 1) * c.move, (next() * 2 - 1) * c.move};
                g.box.lowerBound += d;
                g.box.upperBound += d;
            }
            if (c.regroup)
                for (int k = 0; k < 10; ++k)
                    regroup(boxes[static_cast<size_t>(next() * static_cast<float>(boxes.size()))]);
            if (c.oddOnes && step % 3 == 0) {
                GridBox& g = boxes[static_cast<size_t>(next() * static_cast<float>(boxes.size()))];
                if (step % 2)
                    g.box.upperBound = g.box.lowerBound + b2Vec2(4, 4);
                else
                    g.box.lowerBound.x = std::numeric_limits<float>::quiet_NaN();
            }
            if (c.remask)
                for (int k = 0; k < 3; ++k) {
                    GridBox& g =
                        boxes[static_cast<size_t>(next() * static_cast<float>(boxes.size()))];
                    if (k == 0) g.trigger = !g.trigger;
                    if (k == 1 && g.layerBit) g.mask ^= 0b0100u;
                }
            for (int k = 0; k < c.grow; ++k) add();
            for (int k = 0; k < -c.grow && boxes.size() > 50; ++k) boxes.pop_back();
            updated.Update(boxes);
            SensorGrid fresh;
            fresh.Build(boxes);

            std::vector<std::pair<uint32_t, uint32_t>> got, want;
            updated.ForEachPair(boxes, [&](uint32_t i, uint32_t j) { got.push_back({i, j}); });
            fresh.ForEachPair(boxes, [&](uint32_t i, uint32_t j) { want.push_back({i, j}); });
            ASSERT_EQ(got, want);
            if (step % 10 == 0 && !c.oddOnes)
                ExpectPairsAsABruteForceSearchFinds(updated, boxes, 0);
            for (int q = 0; q < 20; ++q) {
                b2AABB box;
                box.lowerBound = {next() * 5 + (q % 2 ? c.apart : 0), next() * 5};
                box.upperBound = box.lowerBound + b2Vec2(next() * (q % 5 ? 0.6f : 6.0f), 0.3f);
                const uint32_t mask = q % 3 ? 1u + static_cast<uint32_t>(q % 15) : ~0u;
                std::vector<uint32_t> hits, expected;
                updated.Query(boxes, box, mask, [&](uint32_t i) { hits.push_back(i); });
                fresh.Query(boxes, box, mask, [&](uint32_t i) { expected.push_back(i); });
                ASSERT_EQ(hits, expected) << "query " << q;
                const b2Vec2 p1 = box.lowerBound;
                const float angle = next() * 6.2831853f, length = next() * 3;
                const b2Vec2 p2 = p1 + length * b2Vec2(std::cos(angle), std::sin(angle));
                hits.clear();
                expected.clear();
                const float best = 1.0f;
                updated.Raycast(boxes, p1, p2, mask, best, [&](uint32_t i) { hits.push_back(i); });
                fresh.Raycast(boxes, p1, p2, mask, best,
                              [&](uint32_t i) { expected.push_back(i); });
                ASSERT_EQ(hits, expected) << "ray " << q;
            }
        }
    }
}

TEST_F(TriggerPassTest, QueriesAfterManyChangesSinceTheStepFindWhatABruteForceSearchFinds) {
    // Between two steps colliders are added and reshaped (a few, tested one by one; more, in a
    // grid of their own; many, with the index built again), and a long run of queries follows,
    // during which one changed already changes again and another changes first: each query
    // sees every collider with its shape of now.
    for (const int changed : {8, 40, 150}) {
        SCOPED_TRACE(changed);
        std::vector<CircleCollider2D*> circles;
        std::vector<Vec2> centres;
        Random next{5u};
        const auto add = [&](const std::string& name) {
            const Vec2 at{next() * 4 - 2, next() * 4 - 2};
            SceneObject* o = Trigger(name, at, "Enemies", 0.05f + next() * 0.1f, false, false);
            circles.push_back(o->GetComponent<CircleCollider2D>());
            centres.push_back(at);
        };
        for (int i = 0; i < 400; ++i) add("E" + std::to_string(changed) + "_" + std::to_string(i));
        world().OnFixedStep(1.0f / 60);
        for (int i = 0; i < changed; ++i) {
            circles[static_cast<size_t>(i) * 2]->SetRadius(0.3f);
            add("N" + std::to_string(changed) + "_" + std::to_string(i));
        }
        std::vector<Collider*> out;
        for (int q = 0; q < 300; ++q) {
            // Beside each, where only its new shape reaches.
            Vec2 at{next() * 4 - 2, next() * 4 - 2};
            if (q == 150) circles[0]->SetRadius(0.45f);
            if (q == 151) circles[1]->SetRadius(0.4f);
            if (q == 150 || q == 151) at = centres[static_cast<size_t>(q - 150)] + Vec2(0.38f, 0);
            const float radius = q == 150 || q == 151 ? 0.01f : next() * 0.4f;
            // Circles within rounding of touching the query count either way.
            std::vector<Collider*> want, doubtful;
            for (size_t i = 0; i < circles.size(); ++i) {
                const float gap = glm::length(centres[i] - at) - radius - circles[i]->radius;
                if (std::fabs(gap) < 1e-4f)
                    doubtful.push_back(circles[i]);
                else if (gap < 0)
                    want.push_back(circles[i]);
            }
            world().OverlapCircleAll(at, radius, kAllLayers, out);
            std::sort(want.begin(), want.end());
            ASSERT_EQ(Certain(out, doubtful), want) << "query " << q;
        }
        for (CircleCollider2D* c : circles) SceneObject::Destroy(&c->sceneObject());
        Frames(1);
    }
}

TEST_F(TriggerPassTest, QueriesRightAfterAStepThatMovedBodiesFindWhatABruteForceSearchFinds) {
    // Bodies with velocities among still triggers: kinematic ones carrying triggers alone,
    // kinematic ones with a solid circle beside the trigger, and dynamic ones; a few or most of
    // them, slow (staying in their cells) or fast (leaving them). Queries right after each step
    // see every collider where its body went.
    struct Case {
        int moving;
        float speed;
    };
    for (const Case c : {Case{20, 0.2f}, Case{20, 12.0f}, Case{600, 0.2f}, Case{600, 12.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.moving << " at " << c.speed);
        struct Circle {
            CircleCollider2D* collider;
            SceneObject* object;
        };
        std::vector<Circle> circles;
        std::vector<SceneObject*> objects;
        Random next{17u};
        const auto place = [&] { return Vec2{next() * 4 - 2, next() * 4 - 2}; };
        for (int i = 0; i < 300; ++i) {
            SceneObject* o = Trigger("Still" + std::to_string(i), place(), "Coin",
                                     0.03f + next() * 0.05f, false, false);
            circles.push_back({o->GetComponent<CircleCollider2D>(), o});
            objects.push_back(o);
        }
        for (int i = 0; i < c.moving; ++i) {
            SceneObject* o = Trigger("Moving" + std::to_string(i), place(), "Enemies",
                                     0.03f + next() * 0.05f, true, false);
            auto* rb = o->GetComponent<Rigidbody2D>();
            if (i % 3 == 1) {
                auto* solid = o->AddComponent<CircleCollider2D>();
                solid->SetRadius(0.02f);
                circles.push_back({solid, o});
            }
            if (i % 3 == 2) rb->SetBodyType(RigidbodyType2D::Dynamic);
            const float angle = next() * 6.283f;
            rb->SetLinearVelocity(Vec2{std::cos(angle), std::sin(angle)} * c.speed);
            circles.push_back({o->GetComponent<CircleCollider2D>(), o});
            objects.push_back(o);
        }
        std::vector<Collider*> out;
        for (int step = 0; step < 3; ++step) {
            world().OnFixedStep(1.0f / 60);
            for (int q = 0; q < 200; ++q) {
                const Vec2 at = place();
                const float radius = next() * 0.3f;
                // Circles within rounding of touching the query count either way.
                std::vector<Collider*> want, doubtful;
                for (const Circle& k : circles) {
                    const Vec2 centre{k.object->transform().position()};
                    const float gap = glm::length(centre - at) - radius - k.collider->radius;
                    if (std::fabs(gap) < 1e-4f)
                        doubtful.push_back(k.collider);
                    else if (gap < 0)
                        want.push_back(k.collider);
                }
                world().OverlapCircleAll(at, radius, kAllLayers, out);
                std::sort(want.begin(), want.end());
                ASSERT_EQ(Certain(out, doubtful), want) << "step " << step << ", query " << q;
            }
        }
        for (SceneObject* o : objects) SceneObject::Destroy(o);
        Frames(1);
    }
}

TEST_F(TriggerPassTest, RaycastFindsTheNearestColliderOnTheMaskAsABruteForceCastDoes) {
    // Triggers alone, on kinematic and dynamic bodies, and solid boxes, on five layers; rays of
    // every length from random places, some starting inside a shape, on random masks.
    const char* layers[] = {"Enemies", "PlayerBollet", "Coin", "Player", "Wall"};
    struct Placed {
        Collider* collider;
        bool circle;
        Vec2 at;
        Vec2 size;  // the radius in x for a circle
        int layer;
    };
    Random next{11u};
    std::vector<Placed> placed;
    for (int i = 0; i < 400; ++i) {
        SceneObject* o = scene->CreateObject("S" + std::to_string(i));
        const Vec2 at{next() * 8 - 4, next() * 8 - 4};
        o->transform().SetPosition({at.x, at.y, 0});
        const int layer = Layers::NameToLayer(layers[i % 5]);
        o->SetLayer(layer);
        const int kind = i % 4;
        if (kind == 1) o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        if (kind == 2) o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Dynamic);
        const bool circle = i % 3 != 0;
        Placed p{nullptr, circle, at, {}, layer};
        if (circle) {
            auto* c = o->AddComponent<CircleCollider2D>();
            c->SetRadius(0.03f + next() * 0.2f);
            p.size = {c->radius, 0};
            p.collider = c;
        } else {
            auto* b = o->AddComponent<BoxCollider2D>();
            b->SetSize({0.05f + next() * 0.5f, 0.05f + next() * 0.5f});
            p.size = b->size;
            p.collider = b;
        }
        // Solid boxes stand still; the rest are triggers.
        p.collider->SetTrigger(!(kind == 3 && !circle));
        placed.push_back(p);
    }
    Frames(2);
    // Some move after the step, so the queries also test shapes the index has not caught up
    // with.
    for (size_t i = 0; i < placed.size(); i += 40) {
        placed[i].at += Vec2(0.1f, -0.05f);
        MoveTo(&placed[i].collider->sceneObject(), placed[i].at);
    }
    world().SyncTransforms();
    int hits = 0, inside = 0;
    for (int q = 0; q < 400; ++q) {
        const Vec2 origin{next() * 9 - 4.5f, next() * 9 - 4.5f};
        const float angle = next() * 6.2831853f;
        const Vec2 dir{std::cos(angle), std::sin(angle)};
        const float distance = q % 10 == 0 ? 50.0f : next() * 3;
        uint32_t mask = 0;
        for (const char* l : layers)
            if (next() < 0.5f) mask |= 1u << Layers::NameToLayer(l);
        // The brute force: each collider's own distance along the ray.
        float nearest = std::numeric_limits<float>::infinity();
        std::vector<float> own(placed.size(), nearest);
        const b2Vec2 p1{origin.x, origin.y};
        const b2Vec2 p2{origin.x + dir.x * distance, origin.y + dir.y * distance};
        for (size_t i = 0; i < placed.size(); ++i) {
            const Placed& p = placed[i];
            if (!((mask >> p.layer) & 1u)) continue;
            b2CircleShape c;
            b2PolygonShape b;
            c.m_radius = p.size.x;
            b.SetAsBox(p.size.x / 2, p.size.y / 2);
            const b2Shape& shape = p.circle ? static_cast<const b2Shape&>(c) : b;
            const b2Transform xf({p.at.x, p.at.y}, b2Rot(0));
            b2RayCastOutput out;
            if (shape.TestPoint(xf, p1))
                own[i] = 0;
            else if (shape.RayCast(&out, {p1, p2, 1.0f}, xf, 0))
                own[i] = out.fraction * distance;
            nearest = std::min(nearest, own[i]);
        }
        const RaycastHit2D hit = world().Raycast(origin, dir, distance, mask);
        SCOPED_TRACE(q);
        ASSERT_EQ(static_cast<bool>(hit), nearest < std::numeric_limits<float>::infinity());
        if (!hit) continue;
        ++hits;
        inside += nearest == 0;
        EXPECT_NEAR(hit.distance, nearest, 1e-4f);
        const auto it = std::find_if(placed.begin(), placed.end(),
                                     [&](const Placed& p) { return p.collider == hit.collider; });
        ASSERT_NE(it, placed.end());
        // Of colliders at the same distance, any.
        EXPECT_NEAR(own[static_cast<size_t>(it - placed.begin())], nearest, 1e-4f);
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(inside, 5);
}

TEST_F(TriggerPassTest, AStepInSteadyStateAllocatesNothing) {
    // Enemies, bullets and coins going back and forth over the player and a wall, the same
    // positions every 120 steps; the first round lets every list reach its size.
    SceneObject* player = PlayerBesideWall(0.08f);
    struct Mover {
        SceneObject* o;
        Vec2 base;
    };
    std::vector<Mover> movers;
    const char* layers[] = {"Enemies", "PlayerBollet", "Coin"};
    for (int i = 0; i < 600; ++i) {
        const Vec2 base{-1.5f + 0.1f * static_cast<float>(i % 30),
                        -1 + 0.1f * static_cast<float>(i / 30 % 20)};
        movers.push_back(
            {Trigger("M" + std::to_string(i), base, layers[i % 3], 0.06f, i % 3 == 1, false),
             base});
    }
    const auto place = [&](int step) {
        const float phase = 6.2831853f * static_cast<float>(step % 120) / 120.0f;
        for (size_t i = 0; i < movers.size(); ++i) {
            const float s = std::sin(phase + static_cast<float>(i));
            MoveTo(movers[i].o, movers[i].base + Vec2(0.5f * s, 0.3f * s));
        }
        MoveTo(player, {std::sin(phase), 0.5f * std::cos(phase)});
    };
    for (int step = 0; step < 240; ++step) {
        place(step);
        world().OnFixedStep(1.0f / 60);
    }
    ASSERT_GT(world().triggerPairCount(), 50u);
    size_t allocations = 0;
    for (int step = 240; step < 360; ++step) {
        place(step);
        CountAllocations count;
        world().OnFixedStep(1.0f / 60);
        allocations += count.count();
    }
    EXPECT_EQ(allocations, 0u);
}

TEST_F(TriggerPassTest, PooledObjectsSwitchedOffAndOnInSteadyStateAllocateNothing) {
    // What a pool does to bullets, coins and enemies: a tenth of the crowd switched off each
    // step and the tenth switched off before switched on again, with contacts beginning and
    // ending as they go; solid bodies, kinematic and plain triggers alike.
    SceneObject* player = PlayerBesideWall(0.3f);
    std::vector<SceneObject*> crowd;
    const char* layers[] = {"Enemies", "PlayerBollet", "Coin"};
    for (int i = 0; i < 300; ++i) {
        const Vec2 at{-1 + 0.1f * static_cast<float>(i % 20),
                      -0.7f + 0.1f * static_cast<float>(i / 20)};
        SceneObject* o = scene->CreateObject("C" + std::to_string(i));
        o->transform().SetPosition({at.x, at.y, 0});
        o->SetLayer(Layers::NameToLayer(layers[i % 3]));
        if (i % 4 == 1) o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        if (i % 4 == 2) o->AddComponent<Rigidbody2D>()->SetFixedRotation(true);
        auto* c = o->AddComponent<CircleCollider2D>();
        c->SetRadius(0.07f);
        c->SetTrigger(i % 4 != 2);
        crowd.push_back(o);
    }
    const auto step = [&](int n) {
        const size_t group = static_cast<size_t>(n % 10) * 30;
        for (size_t i = 0; i < 30; ++i) crowd[(group + 270 + i) % 300]->SetActive(true);
        for (size_t i = 0; i < 30; ++i) crowd[group + i]->SetActive(false);
        const float phase = 6.2831853f * static_cast<float>(n % 120) / 120.0f;
        MoveTo(player, {std::sin(phase), 0.5f * std::cos(phase)});
        world().OnFixedStep(1.0f / 60);
    };
    for (int n = 0; n < 240; ++n) step(n);
    ASSERT_GT(world().triggerPairCount(), 20u);
    size_t allocations = 0;
    for (int n = 240; n < 360; ++n) {
        CountAllocations count;
        step(n);
        allocations += count.count();
    }
    EXPECT_EQ(allocations, 0u);
}
