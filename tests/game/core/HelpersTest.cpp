/*
 * Checks the list helpers on small literal lists, then the transform helpers that keep an object's
 * world scale when it is resized or moved to another parent. The two walking helpers keep their
 * place in variables owned by the caller, so the tests check those after each call as well as any
 * result. Only the transform tests need a scene.
 */
#include <array>
#include <string>
#include <vector>

#include "core/ArrayHelper.h"
#include "core/TransformExtensions.h"
#include "engine/core/ScopedLogCapture.h"
#include "support/SceneTest.h"

using Common::ArrayHelper;

namespace {

// Tests compare by key; the name tells items with equal keys apart.
struct Item {
    std::string name;
    int key;
};

TEST(ArrayHelperTest, SearchesAndSelections) {
    const std::vector<Item> items{{"a", 3}, {"b", 7}, {"c", 7}, {"d", 1}};
    auto key = [](const Item& i) { return i.key; };
    EXPECT_EQ(ArrayHelper::GetMax(items, key).name, "b") << "earliest wins ties";
    EXPECT_EQ(ArrayHelper::GetMin(items, key).name, "d");
    EXPECT_EQ(ArrayHelper::Find(items, [](const Item& i) { return i.key == 7; }).name, "b");
    // No match gives a value-initialised element, here 0, which a caller cannot tell from a 0 that
    // was found.
    EXPECT_EQ(ArrayHelper::Find(std::vector<int>{1, 2}, [](int v) { return v > 5; }), 0);
    EXPECT_EQ(ArrayHelper::FindAll(items, [](const Item& i) { return i.key > 2; }).size(), 3u);
    EXPECT_EQ(ArrayHelper::Select(items, key), (std::vector<int>{3, 7, 7, 1}));
    EXPECT_EQ(ArrayHelper::MSelect(items, [](const Item& i) { return i.key == 7; }, [](const Item& i) { return i.name; }),
              (std::vector<std::string>{"b", "c"}));
    // An empty list has no element to return, so this throws, unlike Find.
    EXPECT_THROW(ArrayHelper::GetMax(std::vector<Item>{}, key), std::out_of_range);
}

TEST(ArrayHelperTest, BubbleSortsAreStable) {
    std::vector<Item> items{{"x2", 2}, {"x1", 1}, {"y2", 2}, {"y1", 1}};
    auto key = [](const Item& i) { return i.key; };
    ArrayHelper::OrderBy(items, key);
    std::vector<std::string> names;
    for (auto& i : items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x1", "y1", "x2", "y2"}));
    // This sort starts from the ascending result, where x2 stands before y2. A plain reversal
    // would put y2 first, so the expected order shows that ties keep their places in this
    // direction too.
    ArrayHelper::OrderDescding(items, key);
    names.clear();
    for (auto& i : items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x2", "y2", "x1", "y1"}));
}

TEST(ArrayHelperTest, PingPongAndReverseWalks) {
    engine::ScopedLogCapture log;
    std::array<int, 4> four{10, 20, 30, 40};
    struct Case {
        int index, direction, wantIndex, wantDirection;
    };
    // At either end the walk turns round and steps straight to the neighbour, without repeating
    // the end: index 3 going up becomes 2 going down. In the middle it just steps on, from 1 to 2.
    for (const Case& c : {Case{3, 1, 2, -1}, Case{0, -1, 1, 1}, Case{1, 1, 2, 1}}) {
        int index = c.index, direction = c.direction;
        ArrayHelper::GetNextValue(std::span<int>(four), index, direction);
        EXPECT_EQ(index, c.wantIndex);
        EXPECT_EQ(direction, c.wantDirection);
    }
    EXPECT_TRUE(log->Contains("Next value: 30"));
    int index = 0, direction = 1;
    std::vector<int> empty;
    // An empty list is only logged as an error, while GetNextWithReverse below throws.
    ArrayHelper::GetNextValue(empty, index, direction, true);
    EXPECT_TRUE(log->Contains("List is empty or null.", engine::LogLevel::Error));
    std::vector<int> one{5};
    ArrayHelper::GetNextValue(one, index, direction, false);
    EXPECT_EQ(index, 0) << "a single element stays put";

    std::array<std::string, 3> abc{"A", "B", "C"};
    int at = 2;
    EXPECT_EQ(ArrayHelper::GetNextWithReverse(std::span<std::string>(abc), at), "C");
    // Taking the last element sends the index back to 0 and reverses the array in place, so A, B,
    // C becomes C, B, A. The value is the one from before the reversal.
    EXPECT_EQ(at, 0);
    EXPECT_EQ(abc[0], "C");
    EXPECT_EQ(abc[2], "A");
    std::vector<std::string> none;
    EXPECT_THROW(ArrayHelper::GetNextWithReverse(none, at), std::logic_error);
}

TEST(ArrayHelperTest, DeepcopyAndSearchString) {
    const std::vector<std::string> skills{"Bollet", "Orbit", "Fire"};
    auto copy = ArrayHelper::Deepcopy(skills);
    copy[0] = "Changed";
    EXPECT_EQ(skills[0], "Bollet");
    EXPECT_EQ(copy[1], "Orbit");
    EXPECT_EQ(ArrayHelper::Search_string("name=[Coin];", "[", "]"), "Coin");
    // If either marker is missing, the result is an empty string.
    EXPECT_EQ(ArrayHelper::Search_string("abc", "x", "c"), "");
    EXPECT_EQ(ArrayHelper::Search_string("abc", "a", "x"), "");
}

using TransformExtensionsTest = SceneTest;

TEST_F(TransformExtensionsTest, WorldScaleIsKept) {
    auto* parent = scene->CreateObject("parent");
    parent->transform().SetLocalScale({2, 4, 1});
    auto* o = scene->CreateObject("o", &parent->transform());
    // A zero scale is taken as 1. Under a parent scaled {2, 4, 1}, a world scale of 3 then needs a
    // local y of 3 / 4 = 0.75.
    Common::TransformExtensions::SetGlobalScale(o->transform(), {0, 0, 0});
    EXPECT_NEAR(o->transform().lossyScale().x, 1, 1e-5);
    EXPECT_NEAR(o->transform().lossyScale().y, 1, 1e-5);
    Common::TransformExtensions::SetGlobalScale(o->transform(), {3, 3, 3});
    EXPECT_NEAR(o->transform().localScale().y, 0.75f, 1e-5);

    auto* other = scene->CreateObject("other");
    other->transform().SetLocalScale({5, 5, 5});
    other->transform().SetPosition({1, 1, 0});
    o->transform().SetPosition({3, 3, 0});
    Common::TransformExtensions::SetToParentWithSameGlobalScale(o->transform(), &other->transform());
    EXPECT_EQ(o->transform().parent(), &other->transform());
    // World scale and position both survive the move: under a parent scaled by 5 at x = 1, that
    // means a local scale of 0.6 and a local x of (3 - 1) / 5 = 0.4.
    EXPECT_NEAR(o->transform().lossyScale().x, 3, 1e-4);
    EXPECT_NEAR(o->transform().position().x, 3, 1e-4);
}

}  // namespace
