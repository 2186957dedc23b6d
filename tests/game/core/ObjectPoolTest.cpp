#include <string>
#include <vector>

#include "core/IResetable.h"
#include "core/ObjectPool.h"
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

}  // namespace
