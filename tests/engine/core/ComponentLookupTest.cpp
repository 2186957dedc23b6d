#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "support/SceneTest.h"

namespace {

using engine::Component;
using engine::SceneObject;

// Two unrelated interfaces, so that a component may be reached at different offsets.
struct Named {
    virtual ~Named() = default;
    virtual std::string label() const = 0;
};
struct Scored {
    virtual ~Scored() = default;
    virtual int score() const = 0;
};

class Base : public Component {
public:
    virtual int depth() const { return 1; }
};
class Derived : public Base {
public:
    int depth() const override { return 2; }
};
class MoreDerived : public Derived {
public:
    int depth() const override { return 3; }
};
class Unrelated : public Component {};
class NamedThing : public Component, public Named {
public:
    std::string label() const override { return "named"; }
};
// Interfaces listed before the component base, so the Component is not at offset 0.
class ScoredNamed : public Scored, public Named, public Component {
public:
    int score() const override { return 9; }
    std::string label() const override { return "scored-named"; }
};
class DerivedNamed : public Derived, public Named {
public:
    std::string label() const override { return "derived-named"; }
};

class ComponentLookupTest : public SceneTest {};

// The components destroyed but not yet flushed, which lookups no longer answer.
using Pending = std::vector<const Component*>;

// What the lookups answered before they were cached: a dynamic_cast of each component in
// order, skipping those about to be destroyed.
template <class T>
std::vector<T*> Reference(const SceneObject& o, const Pending& pending) {
    std::vector<T*> out;
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get());
            t && std::find(pending.begin(), pending.end(), c.get()) == pending.end())
            out.push_back(t);
    return out;
}

template <class T>
void ExpectSameAsCasts(const SceneObject& o, const Pending& pending, const char* what) {
    std::vector<T*> got;
    o.GetComponents<T>(got);
    const std::vector<T*> want = Reference<T>(o, pending);
    EXPECT_EQ(got, want) << what;
    EXPECT_EQ(o.GetComponent<T>(), want.empty() ? nullptr : want.front()) << what;
}

void ExpectAllLookups(const SceneObject& o, const char* when, const Pending& pending = {}) {
    ExpectSameAsCasts<Component>(o, pending, when);
    ExpectSameAsCasts<Base>(o, pending, when);
    ExpectSameAsCasts<Derived>(o, pending, when);
    ExpectSameAsCasts<MoreDerived>(o, pending, when);
    ExpectSameAsCasts<Unrelated>(o, pending, when);
    ExpectSameAsCasts<Named>(o, pending, when);
    ExpectSameAsCasts<Scored>(o, pending, when);
    ExpectSameAsCasts<ScoredNamed>(o, pending, when);
    ExpectSameAsCasts<DerivedNamed>(o, pending, when);
}

}  // namespace

TEST_F(ComponentLookupTest, LookupsMatchCastsInComponentOrderThroughChanges) {
    SceneObject* o = scene->CreateObject("o");
    auto* derived = o->AddComponent<Derived>();
    o->AddComponent<ScoredNamed>();
    auto* base = o->AddComponent<Base>();
    o->AddComponent<Unrelated>();
    o->AddComponent<DerivedNamed>();
    o->AddComponent<NamedThing>();
    auto* more = o->AddComponent<MoreDerived>();
    ExpectAllLookups(*o, "as built");

    // The interfaces land on the right subobject, whatever the layout.
    std::vector<Named*> named;
    o->GetComponents<Named>(named);
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0]->label(), "scored-named");
    EXPECT_EQ(named[1]->label(), "derived-named");
    EXPECT_EQ(named[2]->label(), "named");
    ASSERT_NE(o->GetComponent<Scored>(), nullptr);
    EXPECT_EQ(o->GetComponent<Scored>()->score(), 9);
    EXPECT_EQ(o->GetComponent<Base>()->depth(), 2);

    // Disabled components are still found; those being destroyed are not, at once.
    derived->SetEnabled(false);
    EXPECT_EQ(o->GetComponent<Base>(), derived);
    Component::Destroy(derived);
    ExpectAllLookups(*o, "first derived being destroyed", {derived});
    EXPECT_EQ(o->GetComponent<Base>(), base);
    scene->FlushDestroys();
    ExpectAllLookups(*o, "after the destroy");
    EXPECT_EQ(o->GetComponent<Derived>()->depth(), 2) << "the DerivedNamed comes next";

    // A component added later comes after those already there.
    o->AddComponent<Derived>();
    ExpectAllLookups(*o, "after adding");
    Component::Destroy(base);
    scene->FlushDestroys();
    ExpectAllLookups(*o, "base gone");
    EXPECT_EQ(o->GetComponent<MoreDerived>(), more);

    // Another object of the same types answers for itself, not from the first one's answers.
    SceneObject* other = scene->CreateObject("other");
    auto* otherMore = other->AddComponent<MoreDerived>();
    EXPECT_EQ(other->GetComponent<Base>(), otherMore);
    EXPECT_EQ(other->GetComponent<Named>(), nullptr);
    ExpectAllLookups(*other, "second object");
}

TEST_F(ComponentLookupTest, HierarchyLookupsFollowMovesAndActivation) {
    SceneObject* root = scene->CreateObject("root");
    SceneObject* a = scene->CreateObject("a", &root->transform());
    SceneObject* b = scene->CreateObject("b", &root->transform());
    SceneObject* leaf = scene->CreateObject("leaf", &b->transform());
    auto* inB = b->AddComponent<NamedThing>();
    auto* inLeaf = leaf->AddComponent<DerivedNamed>();
    EXPECT_EQ(root->GetComponentInChildren<Named>(), inB);
    EXPECT_EQ(leaf->GetComponentInParent<Named>(), inLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<NamedThing>(), inB);

    // Moved under a: found through its new parent, no longer through the old one.
    leaf->transform().SetParent(&a->transform());
    EXPECT_EQ(root->GetComponentInChildren<Derived>(), inLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<NamedThing>(), nullptr);
    std::vector<Named*> all;
    root->GetComponentsInChildren<Named>(all);
    EXPECT_EQ(all, (std::vector<Named*>{inLeaf, inB}));

    a->SetActive(false);
    all.clear();
    root->GetComponentsInChildren<Named>(all);
    EXPECT_EQ(all, (std::vector<Named*>{inB}));
    EXPECT_EQ(scene->FindObjectOfType<Derived>(), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<Derived>(true), inLeaf);
    a->SetActive(true);
    EXPECT_EQ(scene->FindObjectOfType<Base>(), inLeaf);
}

// Every way a component stops or starts being active and enabled.
TEST_F(ComponentLookupTest, ActiveAndEnabledFollowsEveryChange) {
    SceneObject* root = scene->CreateObject("root");
    SceneObject* kid = scene->CreateObject("kid", &root->transform());
    SceneObject* elsewhere = scene->CreateObject("elsewhere");
    auto* c = kid->AddComponent<Base>();
    struct Step {
        const char* what;
        std::function<void()> change;
        bool expected;
    };
    const std::vector<Step> steps = {
        {"as added", [] {}, true},
        {"component disabled", [&] { c->SetEnabled(false); }, false},
        {"object off while disabled", [&] { kid->SetActive(false); }, false},
        {"enabled on an inactive object", [&] { c->SetEnabled(true); }, false},
        {"object on", [&] { kid->SetActive(true); }, true},
        {"parent off", [&] { root->SetActive(false); }, false},
        {"moved to an active root", [&] { kid->transform().SetParent(&elsewhere->transform()); },
         true},
        {"moved back under the inactive parent",
         [&] { kid->transform().SetParent(&root->transform()); }, false},
        {"parent on", [&] { root->SetActive(true); }, true},
        {"destroy pending", [&] { Component::Destroy(c); }, false},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(c->isActiveAndEnabled(), s.expected) << s.what;
    }

    // Added to an inactive object: not active until the object is.
    kid->SetActive(false);
    auto* late = kid->AddComponent<Derived>();
    EXPECT_FALSE(late->isActiveAndEnabled());
    kid->SetActive(true);
    EXPECT_TRUE(late->isActiveAndEnabled());
    Derived detached;
    EXPECT_FALSE(detached.isActiveAndEnabled()) << "on no object";
}
