#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/IResetable.h"
#include "core/ObjectPool.h"
#include "core/TransformExtensions.h"
#include "engine/core/Reflection.h"
#include "tests/game/core/GameFixture.h"

namespace {

// Counts how often the pool reset its object.
class ResetProbe : public engine::Component, public Common::IResetable {
public:
    void OnReset() override { ++resets; }
    int resets = 0;
};
ENGINE_REGISTER_COMPONENT(ResetProbe, "Test.ResetProbe");

class ObjectPoolTest : public GameSceneTest {
protected:
    ObjectPoolTest() {
        assets.Write("Items/Box.object.json",
                     R"({"name": "Box", "position": [7, 8, 0], "scale": [2, 3, 1],
                         "components": [{"type": "Test.ResetProbe"}]})");
        Index("Box = Items/Box\n");
        pool = Common::ObjectPool::Instance();
    }
    engine::SceneObject* Make(engine::Vec3 pos = {}, engine::Vec3 rot = {},
                              engine::Transform* parent = nullptr) {
        return pool->CreateObject("Box", pos, rot, parent);
    }
    Common::ObjectPool* pool = nullptr;
};

TEST_F(ObjectPoolTest, LivesUnderTheSingletonNode) {
    EXPECT_EQ(pool->transform().parent(), singletons);
    EXPECT_EQ(pool->sceneObject().name(), "Singleton of Common.ObjectPool");
}

TEST_F(ObjectPoolTest, ReusesTheOldestFreeObjectFirst) {
    auto* a = Make();
    auto* b = Make();
    auto* c = Make();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    pool->CollectObject(c);
    pool->CollectObject(a);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(pool->FindUsableObject("Box"), a);
    EXPECT_EQ(Make(), a);
    EXPECT_EQ(Make(), c);
    EXPECT_EQ(pool->ObjectsOf("Box").size(), 3u);
    auto* d = Make();
    EXPECT_NE(d, a);
    EXPECT_EQ(pool->ObjectsOf("Box").size(), 4u);
    EXPECT_EQ(pool->FindUsableObject("nothing"), nullptr);
}

// Past the first hundred objects of a key, in any order of collecting, the oldest free one
// still comes first, and a busy one never.
TEST_F(ObjectPoolTest, TheOldestFreeObjectComesFirstAmongMany) {
    std::vector<engine::SceneObject*> all;
    for (int i = 0; i < 200; ++i) all.push_back(Make());
    for (int i : {190, 7, 130, 64, 63, 199, 128}) pool->CollectObject(all[static_cast<size_t>(i)]);
    for (int expected : {7, 63, 64, 128, 130, 190, 199})
        EXPECT_EQ(Make(), all[static_cast<size_t>(expected)]) << expected;
    EXPECT_EQ(pool->ObjectsOf("Box").size(), 200u);
    pool->CollectObject(all[150]);
    pool->CollectObject(all[3]);
    EXPECT_EQ(Make(), all[3]);
    EXPECT_EQ(Make(), all[150]);
    EXPECT_EQ(pool->FindUsableObject("Box"), nullptr);
}

TEST_F(ObjectPoolTest, AnObjectUnderAnInactiveParentIsFreeAndBusyAgainWhenTheParentReturns) {
    auto* a = Make();
    auto* b = Make();
    auto* holder = scene->CreateObject("holder");
    b->transform().SetParent(&holder->transform());
    holder->SetActive(false);
    EXPECT_EQ(pool->FindUsableObject("Box"), b);
    holder->SetActive(true);
    EXPECT_EQ(pool->FindUsableObject("Box"), nullptr);
    holder->SetActive(false);
    // Taken again: back under the battle node, active.
    EXPECT_EQ(Make(), b);
    EXPECT_EQ(b->transform().parent(), battle);
    EXPECT_TRUE(b->activeInHierarchy());
    (void)a;
}

// The active count follows every way an object comes and goes: made, collected, reused,
// reserved, hidden with its parent (reported once however often the parent toggles), cleared.
TEST_F(ObjectPoolTest, TheActiveCountFollowsEveryChange) {
    EXPECT_EQ(pool->ActiveCountOf("Box"), 0u);
    auto* a = Make();
    auto* b = Make();
    EXPECT_EQ(pool->ActiveCountOf("Box"), 2u);
    pool->CollectObject(a);
    pool->CollectObject(a);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 1u);
    pool->Reserve("Box", 5);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 1u);
    EXPECT_EQ(Make(), a);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 2u);
    auto* holder = scene->CreateObject("holder");
    b->transform().SetParent(&holder->transform());
    holder->SetActive(false);
    holder->SetActive(false);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 1u);
    holder->SetActive(true);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 2u);
    // An object collected under a hidden parent comes back only when taken again.
    holder->SetActive(false);
    pool->CollectObject(b);
    holder->SetActive(true);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 1u);
    size_t active = 0;
    for (engine::SceneObject* o : pool->ObjectsOf("Box")) active += o->activeInHierarchy();
    EXPECT_EQ(active, 1u);
    pool->ClearAll();
    EXPECT_EQ(pool->ActiveCountOf("Box"), 0u);
    EXPECT_EQ(pool->ActiveCountOf("Ghost"), 0u);
}

TEST_F(ObjectPoolTest, PlacesAtXYWithZeroZAndResets) {
    auto* a = Make({3, 4, 5}, {0, 0, 90});
    EXPECT_EQ(a->transform().parent(), battle);
    EXPECT_FLOAT_EQ(a->transform().position().x, 3);
    EXPECT_FLOAT_EQ(a->transform().position().y, 4);
    EXPECT_FLOAT_EQ(a->transform().position().z, 0);
    EXPECT_NEAR(a->transform().eulerAngles().z, 90, 1e-3);
    EXPECT_EQ(a->GetComponent<ResetProbe>()->resets, 1);
}

TEST_F(ObjectPoolTest, ZeroPlacementKeepsTheLastLocalPositionAndSkipsTheReset) {
    battle->SetPosition({10, 0, 0});
    auto* a = Make();
    // The template's local values under the battle node.
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 7);
    EXPECT_FLOAT_EQ(a->transform().position().x, 17);
    EXPECT_EQ(a->GetComponent<ResetProbe>()->resets, 0);
    a->transform().SetLocalPosition({1, 2, 0});
    pool->CollectObject(a);
    EXPECT_EQ(Make({0.000001f, 0, 0}, {}), a);
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 1);
    EXPECT_FLOAT_EQ(a->transform().localPosition().y, 2);
    EXPECT_EQ(a->GetComponent<ResetProbe>()->resets, 0);
    pool->CollectObject(a);
    // Just above the zero bound counts as a position.
    EXPECT_EQ(Make({0.00002f, 0, 0}, {}), a);
    EXPECT_EQ(a->GetComponent<ResetProbe>()->resets, 1);
}

TEST_F(ObjectPoolTest, AlwaysUnitLocalScaleWhateverTemplateOrParent) {
    auto* parent = scene->CreateObject("parent");
    parent->transform().SetLocalScale({4, 4, 4});
    parent->transform().SetPosition({1, 1, 0});
    auto* a = Make({}, {}, &parent->transform());
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_EQ(a->transform().localScale(), engine::Vec3(1, 1, 1));
    auto* b = Make({5, 5, 0}, {});
    EXPECT_EQ(b->transform().localScale(), engine::Vec3(1, 1, 1));
}

TEST_F(ObjectPoolTest, DelayedCollectWaitsForScaledTime) {
    auto* a = Make();
    pool->CollectObject(a, 0.5f);
    Frames(20, 0.02f);
    EXPECT_TRUE(a->activeInHierarchy());
    Frames(10, 0.02f);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(Make(), a);
}

TEST_F(ObjectPoolTest, ReservedObjectsWaitInactiveAndComeAfterTheUsedOnes) {
    auto* used = Make();
    pool->CollectObject(used);
    pool->Reserve("Box", 4);
    const std::vector<engine::SceneObject*> all = pool->ObjectsOf("Box");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(pool->CountOf("Box"), 4u);
    for (engine::SceneObject* o : all) EXPECT_FALSE(o->activeInHierarchy());
    // Made in creation order after the used one, so the used one is handed out first.
    EXPECT_EQ(Make(), used);
    EXPECT_EQ(Make(), all[1]);
    EXPECT_EQ(pool->FirstActiveOf("Box"), used);
    // A reserve the key already holds makes nothing; a key without a template throws.
    pool->Reserve("Box", 2);
    EXPECT_EQ(pool->CountOf("Box"), 4u);
    EXPECT_THROW(pool->Reserve("Ghost", 1), std::invalid_argument);
    EXPECT_EQ(pool->CountOf("Ghost"), 0u);
    EXPECT_EQ(pool->FirstActiveOf("Ghost"), nullptr);
}

TEST_F(ObjectPoolTest, AMissingTemplateFailsAndCreatesNoKey) {
    EXPECT_THROW(pool->CreateObject("Ghost", {}, {}, nullptr), std::invalid_argument);
    EXPECT_TRUE(pool->ObjectsOf("Ghost").empty());
    EXPECT_THROW(pool->Clear("Ghost"), std::out_of_range);
    EXPECT_TRUE(log->Contains("[ResourceManager] 未找到资源：Ghost", engine::LogLevel::Error));
}

TEST_F(ObjectPoolTest, ClearDestroysTheKeysObjects) {
    auto* a = Make();
    engine::Weak<engine::SceneObject> weak(a);
    pool->ClearAll();
    Frames(1);
    EXPECT_FALSE(weak);
    EXPECT_TRUE(pool->ObjectsOf("Box").empty());
    EXPECT_NE(Make(), nullptr);
}

// The pool finds an object's record by a number it gave the object; a cleared key gives its
// numbers to later objects, so reports of the old objects must reach no one.
TEST_F(ObjectPoolTest, AClearedKeysObjectsReportToNoOneWhileNewObjectsReuseTheirSlots) {
    auto* a = Make();
    auto* b = Make();
    pool->Clear("Box");
    auto* c = Make();
    auto* d = Make();
    EXPECT_EQ(pool->ActiveCountOf("Box"), 2u);
    // The old objects go at the end of the frame; until then their changes count for nothing.
    a->SetActive(false);
    b->SetActive(false);
    b->SetActive(true);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 2u);
    EXPECT_EQ(pool->FindUsableObject("Box"), nullptr);
    pool->CollectObject(d);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 1u);
    EXPECT_EQ(pool->FindUsableObject("Box"), d);
    Frames(1);
    pool->CollectObject(c);
    EXPECT_EQ(pool->FindUsableObject("Box"), c);
    EXPECT_EQ(Make(), c);
    EXPECT_EQ(Make(), d);
    EXPECT_EQ(pool->ActiveCountOf("Box"), 2u);
    EXPECT_EQ(pool->ObjectsOf("Box").size(), 2u);
}

// Takes of several keys in turn, with keys cleared between them: each take is the oldest free
// object of its own key, whatever key was asked for just before, and asked for by any string.
TEST_F(ObjectPoolTest, EachKeyHandsOutItsOwnObjectsWhateverWasTakenBefore) {
    for (const char* name : {"Ball", "Cone"})
        assets.Write(std::string("Items/") + name + ".object.json",
                     std::string(R"({"name": ")") + name + R"("})");
    Index("Box = Items/Box\nBall = Items/Ball\nCone = Items/Cone\n");
    // The key taken, or cleared with a leading '-'.
    const std::vector<std::string> steps = {"Box",  "Ball", "Box",  "Cone", "Ball", "Cone", "-Ball",
                                            "Ball", "Box",  "-Box", "Cone", "Box",  "Ball"};
    std::vector<engine::SceneObject*> taken;
    for (const std::string& key : steps) {
        SCOPED_TRACE(key);
        if (key[0] == '-') {
            pool->Clear(key.substr(1));
            Frames(1);
            continue;
        }
        // A fresh string each time, so no take can lean on the last one's address.
        const std::string asked(key.begin(), key.end());
        engine::SceneObject* o = pool->CreateObject(asked, {1, 1, 0}, {}, nullptr);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name(), key + "(Clone)");
        EXPECT_EQ(pool->ActiveCountOf(asked), pool->CountOf(asked));
        // Handed back at once: the next take of the key must be this same object.
        const auto oldest = pool->FindUsableObject(asked);
        pool->CollectObject(o);
        EXPECT_EQ(oldest, nullptr);
        EXPECT_EQ(pool->FindUsableObject(asked), o);
        taken.push_back(o);
    }
    EXPECT_EQ(pool->CountOf("Box"), 1u);
    EXPECT_EQ(pool->CountOf("Ball"), 1u);
    EXPECT_EQ(pool->CountOf("Cone"), 1u);
    EXPECT_EQ(pool->FindUsableObject("Cone"), taken[3]);
}

TEST_F(ObjectPoolTest, AnObjectDestroyedElsewhereIsNeverHandedOut) {
    auto* a = Make();
    pool->CollectObject(a);
    engine::SceneObject::Destroy(a);
    Frames(1);
    auto* b = Make();
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(pool->ObjectsOf("Box").size(), 1u);
}

// A template written anew and loaded again under the key is what the next clone is made of,
// while the free objects made from the old one are still handed out first.
TEST_F(ObjectPoolTest, TheNextCloneComesFromTheTemplateNowLoadedUnderTheKey) {
    auto* a = Make({1, 1, 0});
    EXPECT_NE(a->GetComponent<ResetProbe>(), nullptr);
    assets.Write("Items/Box.object.json", R"({"name": "Crate", "position": [1, 2, 0]})");
    ResourceManager::Reset();
    engine::Resources::ClearCache();
    pool->CollectObject(a);
    log->entries.clear();
    // The template is loaded on every call, also when a free object is handed out.
    EXPECT_EQ(Make({1, 1, 0}), a);
    EXPECT_TRUE(log->Contains("[ResourceManager] 尝试加载资源：Box", engine::LogLevel::Info));
    auto* b = Make();
    EXPECT_TRUE(log->Contains("[ResourceManager] 从缓存中加载资源：Box", engine::LogLevel::Info));
    EXPECT_EQ(b->name(), "Crate(Clone)");
    EXPECT_EQ(b->GetComponent<ResetProbe>(), nullptr);
    EXPECT_FLOAT_EQ(b->transform().localPosition().y, 2);
}

// Taking a free object to a parent used to go through the battle node first; whatever the
// object's last parent and the parent's turn and scale, it must end exactly as that did: the
// same parent and place among its children, the same local and world values to the bit, the
// same activation, and the lists it passed through as they were.
TEST_F(ObjectPoolTest, APlacementUnderAParentEndsAsThroughTheBattleNode) {
    enum class Before { OtherParent, SameParent, BattleNode, HiddenParent };
    struct Case {
        const char* name;
        Before before;
        bool turnedParent;
        engine::Vec3 angles;
    };
    const Case cases[] = {
        {"from another parent", Before::OtherParent, false, {0, 0, 0}},
        {"from another parent, turned and scaled", Before::OtherParent, true, {0, 0, 0}},
        {"from another parent with angles", Before::OtherParent, true, {0, 0, 45}},
        {"from the same parent, not its last child", Before::SameParent, false, {0, 0, 0}},
        {"from the same turned parent with angles", Before::SameParent, true, {0, 0, -30}},
        {"from the battle node", Before::BattleNode, true, {0, 0, 0}},
        {"from under a hidden parent, switched on itself", Before::HiddenParent, true, {0, 0, 0}},
    };
    // The way through the battle node, on a plain twin of the pooled object.
    auto throughBattle = [this](engine::Transform& t, engine::Vec3 pos, engine::Vec3 angles,
                                engine::Transform* parent) {
        t.SetParent(battle, false);
        Common::TransformExtensions::SetToParentWithSameGlobalScale(t, parent);
        t.SetPosition({pos.x, pos.y, 0});
        t.SetEulerAngles(angles);
        t.sceneObject().SetActive(true);
        t.SetLocalScale({1, 1, 1});
    };
    auto sameBits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two alike worlds: the pool's object in one, its twin in the other.
        struct World {
            engine::Transform* parent;
            engine::Transform* last;
            engine::Transform* old;
        };
        auto makeWorld = [&](const char* tag) {
            World w{};
            w.parent = &scene->CreateObject(std::string("parent ") + tag, battle)->transform();
            w.parent->SetPosition({1.25f, -0.5f, 0});
            if (c.turnedParent) {
                w.parent->SetEulerAngles({0, 0, 30});
                w.parent->SetLocalScale({2, 3, 1});
            }
            scene->CreateObject("first child", w.parent);
            w.old = &scene->CreateObject(std::string("old ") + tag, battle)->transform();
            w.old->SetPosition({-3, 2, 0});
            w.old->SetLocalScale({0.5f, 0.5f, 1});
            return w;
        };
        World mine = makeWorld("a");
        World twin = makeWorld("b");
        auto* o = Make();
        auto* r = scene->CreateObject("twin");
        for (auto [object, world] : {std::pair{o, &mine}, std::pair{r, &twin}}) {
            engine::Transform& t = object->transform();
            switch (c.before) {
                case Before::OtherParent:
                case Before::HiddenParent:
                    t.SetParent(world->old, false);
                    break;
                case Before::SameParent:
                    t.SetParent(world->parent, false);
                    break;
                case Before::BattleNode:
                    t.SetParent(battle, false);
                    break;
            }
            world->last = &scene->CreateObject("later child", world->parent)->transform();
            t.SetLocalPosition({0.3f, 0.7f, 0.1f});
            t.SetLocalEulerAngles({0, 0, 10});
            t.SetLocalScale({1.5f, 0.25f, 1});
            if (c.before == Before::HiddenParent)
                world->old->sceneObject().SetActive(false);
            else
                object->SetActive(false);
        }
        // The battle node's children as they will be once both objects have left it.
        std::vector<engine::Transform*> battleChildren;
        for (engine::Transform* child : battle->children())
            if (child != &o->transform() && child != &r->transform())
                battleChildren.push_back(child);
        const engine::Vec3 at{0.625f, 0.375f, 2};
        ASSERT_EQ(pool->CreateObject("Box", at, c.angles, mine.parent), o);
        throughBattle(r->transform(), at, c.angles, twin.parent);

        const engine::Transform& a = o->transform();
        const engine::Transform& b = r->transform();
        EXPECT_EQ(a.parent(), mine.parent);
        EXPECT_EQ(b.parent(), twin.parent);
        EXPECT_EQ(a.GetSiblingIndex(), b.GetSiblingIndex());
        EXPECT_EQ(mine.last->GetSiblingIndex(), twin.last->GetSiblingIndex());
        EXPECT_EQ(mine.old->childCount(), twin.old->childCount());
        EXPECT_EQ(battle->children(), battleChildren);
        EXPECT_TRUE(sameBits(a.localPosition(), b.localPosition()));
        EXPECT_TRUE(sameBits(a.localRotation(), b.localRotation()));
        EXPECT_TRUE(sameBits(a.localScale(), b.localScale()));
        EXPECT_TRUE(sameBits(a.localToWorldMatrix(), b.localToWorldMatrix()));
        EXPECT_EQ(o->activeInHierarchy(), r->activeInHierarchy());
        EXPECT_EQ(o->activeSelf(), r->activeSelf());
    }
}

}  // namespace
