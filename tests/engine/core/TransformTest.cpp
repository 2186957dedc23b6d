#include <glm/gtc/epsilon.hpp>

#include "engine/core/SceneObject.h"
#include "support/SceneTest.h"

using engine::Quat;
using engine::Vec3;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << "x";
    EXPECT_NEAR(a.y, b.y, eps) << "y";
    EXPECT_NEAR(a.z, b.z, eps) << "z";
}

class TransformTest : public SceneTest {
protected:
    // parent at (10, 0) rotated 90 degrees about z with scale (2, 3, 1); child at local (1, 0).
    void SetUp() override {
        parent = scene->CreateObject("parent");
        child = scene->CreateObject("child", &parent->transform());
        parent->transform().SetLocalPosition({10, 0, 0});
        parent->transform().SetLocalEulerAngles({0, 0, 90});
        parent->transform().SetLocalScale({2, 3, 1});
        child->transform().SetLocalPosition({1, 0, 0});
    }
    engine::SceneObject* parent = nullptr;
    engine::SceneObject* child = nullptr;
};

TEST_F(TransformTest, WorldValuesUnderRotatedScaledParent) {
    // Local x is scaled by 2 then rotated onto world y.
    ExpectNear(child->transform().position(), {10, 2, 0});
    ExpectNear(child->transform().eulerAngles(), {0, 0, 90});
    ExpectNear(parent->transform().lossyScale(), {2, 3, 1});

    // A grandchild sees both levels, and moving the parent moves it.
    auto* grand = scene->CreateObject("grand", &child->transform());
    grand->transform().SetLocalPosition({0, 1, 0});
    ExpectNear(grand->transform().position(), {10 - 3, 2, 0});
    parent->transform().SetPosition({0, 0, 0});
    ExpectNear(grand->transform().position(), {-3, 2, 0});
}

TEST_F(TransformTest, WorldSettersInvertTheParent) {
    child->transform().SetPosition({4, 5, 6});
    ExpectNear(child->transform().position(), {4, 5, 6});
    ExpectNear(parent->transform().InverseTransformPoint(parent->transform().TransformPoint({7, -2, 1})), {7, -2, 1});
    child->transform().SetEulerAngles({0, 0, 30});
    ExpectNear(child->transform().localEulerAngles(), {0, 0, 300});
    ExpectNear(child->transform().eulerAngles(), {0, 0, 30});
}

TEST_F(TransformTest, EulerDegreesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {0, 0, 45}, {10, 20, 30}, {0, 270, 0}, {350, 5, 181}};
    for (const Vec3& e : cases) {
        auto* o = scene->CreateObject("o");
        o->transform().SetEulerAngles(e);
        const Vec3 back = o->transform().eulerAngles();
        // Compare the rotations, not the numbers: several triples name one rotation.
        const Quat a = engine::QuatFromEuler(e), b = engine::QuatFromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    auto* o = scene->CreateObject("o");
    o->transform().SetEulerAngles({0, 0, -90});
    ExpectNear(o->transform().eulerAngles(), {0, 0, 270});
}

TEST_F(TransformTest, ReparentKeepsWorldOrLocalValues) {
    auto* other = scene->CreateObject("other");
    other->transform().SetLocalPosition({-5, 0, 0});
    other->transform().SetLocalScale({4, 4, 4});

    const Vec3 world = child->transform().position();
    child->transform().SetParent(&other->transform(), true);
    ExpectNear(child->transform().position(), world);
    ExpectNear(child->transform().lossyScale(), {2, 3, 1}, 1e-3f);  // along the child's own axes
    ExpectNear(child->transform().eulerAngles(), {0, 0, 90});

    child->transform().SetParent(&parent->transform(), false);
    const Vec3 local = child->transform().localPosition();
    child->transform().SetParent(&other->transform(), false);
    ExpectNear(child->transform().localPosition(), local);
    ExpectNear(child->transform().position(), {-5 + 4 * local.x, 4 * local.y, 4 * local.z});

    EXPECT_THROW(other->transform().SetParent(&child->transform()), std::invalid_argument);
}

TEST_F(TransformTest, SiblingOrderAndFind) {
    auto* b = scene->CreateObject("b", &parent->transform());
    auto* c = scene->CreateObject("c", &parent->transform());
    EXPECT_EQ(c->transform().GetSiblingIndex(), 2);
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->transform().GetChild(0), &c->transform());
    EXPECT_EQ(child->transform().GetSiblingIndex(), 1);
    b->transform().SetSiblingIndex(0);
    EXPECT_EQ(parent->transform().GetChild(0), &b->transform());
    auto* deep = scene->CreateObject("deep", &c->transform());
    EXPECT_EQ(parent->transform().Find("c/deep"), &deep->transform());
    EXPECT_EQ(parent->transform().Find("c/missing"), nullptr);
    EXPECT_EQ(scene->roots().front(), &parent->transform());
}

TEST_F(TransformTest, MovingAlongLocalAxesAndRotatingAboutAPoint) {
    auto* o = scene->CreateObject("o");
    o->transform().SetEulerAngles({0, 0, 90});
    o->transform().Translate({1, 0, 0});
    ExpectNear(o->transform().position(), {0, 1, 0});
    o->transform().Translate({1, 0, 0}, engine::Space::World);
    ExpectNear(o->transform().position(), {1, 1, 0});

    o->transform().RotateAround({1, 0, 0}, {0, 0, 1}, 90);
    ExpectNear(o->transform().position(), {0, 0, 0});
    ExpectNear(o->transform().eulerAngles(), {0, 0, 180});
}

TEST_F(TransformTest, WorldVersionChangesWithAncestors) {
    child->transform().position();
    const uint32_t before = child->transform().worldVersion();
    parent->transform().SetLocalPosition({1, 1, 1});
    EXPECT_NE(child->transform().worldVersion(), before);
}

}  // namespace
