#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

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

// A parent whose child list went empty in each way a list empties (the last child leaving,
// gaps left behind, a change of place) and filled again still moves the children it has then:
// the walk that marks them must not believe the list is empty.
TEST_F(TransformTest, ChildrenFollowTheirParentAfterItsListEmptiedAndFilledAgain) {
    struct Case {
        const char* name;
        std::function<engine::Transform*(engine::Scene&, engine::Transform&)> arrange;
    };
    const std::vector<Case> cases = {
        {"the only child left and a new one came",
         [](engine::Scene& s, engine::Transform& up) {
             s.CreateObject("a", &up)->transform().SetParent(nullptr);
             return &s.CreateObject("b", &up)->transform();
         }},
        {"the older children left first, gaps before the last",
         [](engine::Scene& s, engine::Transform& up) {
             engine::Transform& a = s.CreateObject("a", &up)->transform();
             engine::Transform& b = s.CreateObject("b", &up)->transform();
             engine::Transform& c = s.CreateObject("c", &up)->transform();
             a.SetParent(nullptr);
             b.SetParent(nullptr);
             c.SetParent(nullptr);
             engine::Transform& d = s.CreateObject("d")->transform();
             d.SetParent(&up, false);
             return &d;
         }},
        {"a child changed places while it was the only one",
         [](engine::Scene& s, engine::Transform& up) {
             engine::Transform& a = s.CreateObject("a", &up)->transform();
             a.SetSiblingIndex(0);
             return &a;
         }},
        {"the list was read in order between leaving and coming",
         [](engine::Scene& s, engine::Transform& up) {
             engine::Transform& a = s.CreateObject("a", &up)->transform();
             engine::Transform& b = s.CreateObject("b", &up)->transform();
             a.SetParent(nullptr);
             b.SetParent(nullptr);
             EXPECT_EQ(up.childCount(), 0u);
             EXPECT_TRUE(up.children().empty());
             b.SetParent(&up, false);
             return &b;
         }},
        {"a destroyed child was the only one",
         [](engine::Scene& s, engine::Transform& up) {
             engine::SceneObject::Destroy(s.CreateObject("a", &up));
             s.FlushDestroys();
             return &s.CreateObject("b", &up)->transform();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Transform& up = scene->CreateObject("up")->transform();
        engine::Transform* kid = c.arrange(*scene, up);
        kid->SetLocalPosition({1, 2, 0});
        ExpectNear(kid->position(), {1, 2, 0});
        const uint32_t before = kid->worldVersion();
        up.Translate({5, 0, 0});
        EXPECT_NE(kid->worldVersion(), before);
        ExpectNear(kid->position(), {6, 2, 0});
        up.SetLocalEulerAngles({0, 0, 90});
        ExpectNear(kid->position(), {3, 1, 0});
    }
}

}  // namespace

// World matrices are built from their columns; they must hold the very values of the
// general product of translation, rotation and scale, since positions feed gameplay.
TEST_F(TransformTest, WorldMatricesEqualTheFullProductsExactly) {
    struct Case {
        const char* name;
        Vec3 position, euler, scale;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"moved", {3.3f, -7.1f, 0.25f}, {0, 0, 0}, {1, 1, 1}},
        {"scaled", {0.1f, 0.2f, 0}, {0, 0, 0}, {-1.5f, 0.3f, 1}},
        {"turned", {-2.7f, 9.9f, 0}, {0, 0, 33.3f}, {1, 1, 1}},
        {"turned in 3d and scaled", {1.1f, 2.2f, 3.3f}, {12, 75, 190}, {0.7f, 1.9f, 2.5f}},
    };
    auto full = [](const engine::Transform& t) {
        return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
               glm::scale(glm::mat4(1.0f), t.localScale());
    };
    // Three levels, each case at every level with the others, so parents of every kind occur.
    engine::SceneObject* top = scene->CreateObject("top");
    engine::SceneObject* mid = scene->CreateObject("mid", &top->transform());
    engine::SceneObject* low = scene->CreateObject("low", &mid->transform());
    for (const Case& a : cases)
        for (const Case& b : cases)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(a.name) + " / " + b.name + " / " + c.name);
                engine::SceneObject* objects[] = {top, mid, low};
                const Case* chosen[] = {&a, &b, &c};
                for (int i = 0; i < 3; ++i) {
                    engine::Transform& t = objects[i]->transform();
                    t.SetLocalPosition(chosen[i]->position);
                    t.SetLocalEulerAngles(chosen[i]->euler);
                    t.SetLocalScale(chosen[i]->scale);
                }
                const glm::mat4 m0 = full(top->transform());
                const glm::mat4 m1 = m0 * full(mid->transform());
                const glm::mat4 m2 = m1 * full(low->transform());
                const glm::mat4 want[] = {m0, m1, m2};
                for (int i = 0; i < 3; ++i)
                    for (int col = 0; col < 4; ++col)
                        for (int row = 0; row < 4; ++row)
                            EXPECT_EQ(objects[i]->transform().localToWorldMatrix()[col][row], want[i][col][row])
                                << "level " << i << " [" << col << "][" << row << "]";
                EXPECT_EQ(top->transform().position(), Vec3(m0[3]));
                EXPECT_EQ(low->transform().position(), Vec3(m2[3]));
                const Quat q =
                    glm::normalize(glm::normalize(top->transform().localRotation() * mid->transform().localRotation()) *
                                   low->transform().localRotation());
                EXPECT_EQ(low->transform().rotation(), q);
            }
}

namespace {

// The world matrix of a transform computed from scratch through its parents, as the general
// product of translation, rotation and scale at every level.
glm::mat4 FullWorld(const engine::Transform& t) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) *
                            glm::mat4_cast(t.localRotation()) *
                            glm::scale(glm::mat4(1.0f), t.localScale());
    return t.parent() ? FullWorld(*t.parent()) * local : local;
}

Quat FullRotation(const engine::Transform& t) {
    return t.parent() ? glm::normalize(FullRotation(*t.parent()) * t.localRotation())
                      : t.localRotation();
}

}  // namespace

// The world state is cached in parts (a move leaves the axes, the parent's inverse is kept):
// after every kind of change at any level, with reads in between that fill the caches, every
// level must read what a computation from scratch gives, to the last bit.
TEST_F(TransformTest, CachedWorldStateFollowsEveryKindOfChange) {
    engine::SceneObject* mid = child;
    engine::SceneObject* low = scene->CreateObject("low", &mid->transform());
    engine::SceneObject* other = scene->CreateObject("other");
    other->transform().SetLocalPosition({-3, 4, 0});
    other->transform().SetLocalScale({0.5f, 2, 1});
    low->transform().SetLocalPosition({0.25f, -1.5f, 0});
    engine::SceneObject* levels[] = {parent, mid, low};

    struct Step {
        const char* name;
        int level;
        std::function<void(engine::Transform&)> change;
    };
    const Step steps[] = {
        {"move the top", 0,
         [](engine::Transform& t) {
             t.SetLocalPosition({1.5f, -2.25f, 0});
         }},
        {"move the middle twice", 1,
         [](engine::Transform& t) {
             t.SetLocalPosition({0.3f, 0.7f, 0});
             t.SetLocalPosition({0.6f, 0.1f, 0});
         }},
        {"turn the top after a move", 0,
         [](engine::Transform& t) {
             t.SetLocalPosition({2, 2, 0});
             t.SetLocalEulerAngles({0, 0, 33});
         }},
        {"scale the middle", 1,
         [](engine::Transform& t) {
             t.SetLocalScale({1.7f, -0.4f, 1});
         }},
        {"world position under a turned scaled parent", 2,
         [](engine::Transform& t) {
             t.SetPosition({7.1f, -3.3f, 0.5f});
         }},
        {"world position again after the parent moved", 2,
         [](engine::Transform& t) {
             t.parent()->SetLocalPosition({-0.9f, 0.2f, 0});
             t.SetPosition({7.1f, -3.3f, 0.5f});
         }},
        {"world position after the grandparent turned", 2,
         [](engine::Transform& t) {
             t.parent()->parent()->SetLocalEulerAngles({0, 0, -71});
             t.SetPosition({-2, 5, 0});
         }},
        {"world rotation", 2,
         [](engine::Transform& t) {
             t.SetEulerAngles({0, 0, 12});
         }},
        {"translate along own axes", 2,
         [](engine::Transform& t) {
             t.Translate({0.5f, 0.25f, 0});
         }},
        {"re-parent keeping the world values", 1,
         [&](engine::Transform& t) { t.SetParent(&other->transform(), true); }},
        {"move the new parent", 1,
         [&](engine::Transform&) {
             other->transform().SetPosition({9, 9, 0});
         }},
        {"re-parent back keeping the local values", 1,
         [&](engine::Transform& t) { t.SetParent(&parent->transform(), false); }},
        {"scale the top after a move below", 0,
         [&](engine::Transform& t) {
             low->transform().SetLocalPosition({1, 1, 0});
             t.SetLocalScale({3, 3, 1});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Reads first, so that the change meets warm caches.
        for (engine::SceneObject* o : levels) {
            o->transform().position();
            o->transform().InverseTransformPoint({1, 2, 3});
        }
        step.change(levels[step.level]->transform());
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const engine::Transform& t = levels[i]->transform();
            const glm::mat4 want = FullWorld(t);
            // A position read alone, before the matrix, must not leave the rest behind.
            EXPECT_EQ(t.position(), Vec3(want[3]));
            EXPECT_EQ(t.rotation(), FullRotation(t));
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 4; ++row)
                    EXPECT_EQ(t.localToWorldMatrix()[col][row], want[col][row])
                        << "[" << col << "][" << row << "]";
            EXPECT_EQ(t.InverseTransformPoint({1, 2, 3}),
                      Vec3(glm::inverse(want) * glm::vec4(1, 2, 3, 1)));
            const glm::mat3 unrotated =
                glm::mat3_cast(glm::inverse(FullRotation(t))) * glm::mat3(want);
            EXPECT_EQ(t.lossyScale(), Vec3(unrotated[0][0], unrotated[1][1], unrotated[2][2]));
        }
    }
    // A world position set under a parent is the parent's inverse applied to it, exactly.
    const glm::mat4 parentWorld = FullWorld(mid->transform());
    low->transform().SetPosition({0.1f, 0.2f, 0.3f});
    EXPECT_EQ(low->transform().localPosition(),
              Vec3(glm::inverse(parentWorld) * glm::vec4(0.1f, 0.2f, 0.3f, 1)));
}

// World state cached in parts and marked stale along the hierarchy: through a long random
// churn of moves, turns, scales, re-parents, changes of place among siblings and switching
// objects off and on, with reads of a random few in between (so that some stay unread for
// long, some are read at every step), every read must give what a computation from scratch
// gives, to the last bit, and a world version read with a position must differ from the one
// read before whenever the world matrix differs from the one it stood for.
TEST_F(TransformTest, ReadsAfterRandomChurnEqualAComputationFromScratch) {
    std::vector<engine::SceneObject*> nodes = {parent, child};
    for (int i = 0; i < 22; ++i) {
        engine::Transform* up =
            i % 4 == 0 ? nullptr : &nodes[static_cast<size_t>(i) % nodes.size()]->transform();
        nodes.push_back(scene->CreateObject("n" + std::to_string(i), up));
    }
    // A crowded parent, whose list has gaps and places renumbered as its children change
    // places: they stay its children (the others wander), and it moves often.
    const size_t crowdFrom = nodes.size();
    for (int i = 0; i < 70; ++i)
        nodes.push_back(scene->CreateObject("c" + std::to_string(i), &parent->transform()));
    struct Seen {
        bool known = false;
        uint32_t version = 0;
        glm::mat4 world{1.0f};
    };
    std::vector<Seen> seen(nodes.size());
    std::mt19937 rng(11);
    auto unit = [&] { return static_cast<float>(rng() % 2001) / 1000.0f - 1.0f; };
    auto pick = [&] { return rng() % nodes.size(); };
    for (int step = 0; step < 8000; ++step) {
        const size_t i = pick();
        engine::Transform& t = nodes[i]->transform();
        const int op = static_cast<int>(rng() % 14);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op) + " node " +
                     std::to_string(i));
        switch (op) {
            case 0:
                t.SetLocalPosition({4 * unit(), 4 * unit(), unit()});
                break;
            case 1: {
                // Set through the parent's kept inverse, which must be the current one.
                const Vec3 p{8 * unit(), 8 * unit(), 0};
                t.SetPosition(p);
                const Vec3 local =
                    t.parent() ? Vec3(glm::inverse(FullWorld(*t.parent())) * glm::vec4(p, 1)) : p;
                EXPECT_EQ(t.localPosition(), local);
                break;
            }
            case 2:
                t.Translate({unit(), unit(), 0},
                            rng() % 2 ? engine::Space::Self : engine::Space::World);
                break;
            case 3:
                // Most turns of a 2D game are about z alone; some are not.
                t.SetLocalEulerAngles(rng() % 4 ? Vec3(0, 0, 180 * unit())
                                                : Vec3(90 * unit(), 90 * unit(), 180 * unit()));
                break;
            case 4:
                t.SetEulerAngles({0, 0, 180 * unit()});
                break;
            case 5:
                t.SetLocalScale({1 + unit() / 2, 1 + unit() / 2, 1});
                break;
            case 6: {
                engine::Transform* to = rng() % 5 == 0 ? nullptr : &nodes[pick()]->transform();
                if (to && to->IsChildOf(&t)) to = nullptr;
                if (i < crowdFrom) t.SetParent(to, rng() % 2 == 0);
                break;
            }
            case 7:
                nodes[i]->SetActive(!nodes[i]->activeSelf());
                break;
            case 8:
                // Children change places in their parent's list.
                t.SetSiblingIndex(static_cast<int>(rng() % 80));
                break;
            case 9:
                parent->transform().Translate({unit(), unit(), 0});
                break;
            default: {
                // Reads of a few nodes, each in one of the ways systems read.
                for (int k = static_cast<int>(rng() % 4); k >= 0; --k) {
                    const size_t r = pick();
                    const engine::Transform& u = nodes[r]->transform();
                    const glm::mat4 want = FullWorld(u);
                    SCOPED_TRACE("read node " + std::to_string(r));
                    switch (rng() % 5) {
                        case 0:
                            EXPECT_EQ(u.position(), Vec3(want[3]));
                            break;
                        case 1:
                            EXPECT_EQ(u.rotation(), FullRotation(u));
                            break;
                        case 2: {
                            const glm::mat3 unrotated =
                                glm::mat3_cast(glm::inverse(FullRotation(u))) * glm::mat3(want);
                            EXPECT_EQ(u.lossyScale(),
                                      Vec3(unrotated[0][0], unrotated[1][1], unrotated[2][2]));
                            break;
                        }
                        case 3:
                            EXPECT_EQ(u.localToWorldMatrix(), want);
                            break;
                        default: {
                            // As systems that mirror transforms do: a world value, then the
                            // version it goes with.
                            EXPECT_EQ(u.position(), Vec3(want[3]));
                            const uint32_t version = u.worldVersion();
                            if (seen[r].known && seen[r].world != want) {
                                EXPECT_NE(version, seen[r].version)
                                    << "a changed world kept its version";
                            }
                            seen[r] = {true, version, want};
                            break;
                        }
                    }
                }
                break;
            }
        }
    }
    for (engine::SceneObject* o : nodes) {
        const engine::Transform& t = o->transform();
        EXPECT_EQ(t.localToWorldMatrix(), FullWorld(t)) << o->name();
        EXPECT_EQ(t.rotation(), FullRotation(t)) << o->name();
    }
}
