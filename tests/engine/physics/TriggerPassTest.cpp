// Trigger contacts where the world's own pass could part from what Box2D sensors did: shapes
// crossing in one step, many contacts changing at once, colliders leaving or changing mid-contact,
// the grid's edge cases, and no allocation per step.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/AllocationCounter.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/TilemapCollider2D.h"
#include "engine/physics/detail/SensorGrid.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tilemap.h"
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

    static HookLog& LogOf(SceneObject* o) { return *o->GetComponent<HookLog>(); }
    static void MoveTo(SceneObject* o, Vec2 at) { o->transform().SetPosition({at.x, at.y, 0}); }
};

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
    using PairSet = std::set<std::pair<uint32_t, uint32_t>>;
    // One floor's worth of boxes (a plain array of cells), and the same split between two
    // places far apart (hashed cells).
    for (const float apart : {0.0f, 4e5f}) {
        SCOPED_TRACE(apart);
        uint32_t seed = 7;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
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
        std::vector<std::pair<uint32_t, uint32_t>> found;
        grid.ForEachPair(boxes,
                         [&](uint32_t i, uint32_t j) { found.push_back(std::minmax(i, j)); });
        PairSet expected;
        for (uint32_t i = 0; i < boxes.size(); ++i)
            for (uint32_t j = i + 1; j < boxes.size(); ++j) {
                const GridBox &a = boxes[i], &b = boxes[j];
                if ((a.moving || b.moving) && (a.trigger || b.trigger) && (a.mask & b.layerBit) &&
                    b2TestOverlap(a.box, b.box))
                    expected.insert({i, j});
            }
        std::sort(found.begin(), found.end());
        EXPECT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end())
            << "a pair reported twice";
        EXPECT_EQ(PairSet(found.begin(), found.end()), expected);
        EXPECT_GT(expected.size(), 50u);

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
        }
    }
}

TEST_F(TriggerPassTest, AStepInSteadyStateAllocatesNothing) {
    // Enemies, bullets and coins going back and forth over the player and a wall, the same
    // positions every 120 steps; the first round lets every list reach its size.
    WallColumn(0, 20);
    SceneObject* player = scene->CreateObject("Player");
    player->SetLayer(Layers::NameToLayer("Player"));
    player->AddComponent<Rigidbody2D>()->SetFixedRotation(true);
    player->AddComponent<CircleCollider2D>()->SetRadius(0.08f);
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
