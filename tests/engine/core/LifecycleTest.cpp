/*
 * Pins down when the scene calls component hooks and in what order, and which objects the lookups
 * find. Recorder components write each hook to one shared journal as "id.hook", and a test clears
 * the journal, does one thing and compares the whole list, so an extra call fails as surely as a
 * missing one. The cases go from creation through activation, reparenting and destruction to
 * failing hooks, and an Observer records activation changes in a list of its own.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "support/SceneTest.h"

namespace {

// Shared by all recorders so that the order between different components shows. It outlives each
// test, which is why SetUp clears it.
std::vector<std::string> journal;

// Writes every hook it receives to the journal.
class Recorder : public engine::Component {
public:
    // AddComponent on an active object runs OnCreate and OnEnable before the caller can set an id,
    // so those two lines appear under this default.
    std::string id = "r";
    void OnCreate() override { journal.push_back(id + ".create"); }
    void OnEnable() override { journal.push_back(id + ".enable"); }
    void OnStart() override { journal.push_back(id + ".start"); }
    void OnUpdate() override { journal.push_back(id + ".update"); }
    void OnLateUpdate() override { journal.push_back(id + ".late"); }
    void OnDisable() override { journal.push_back(id + ".disable"); }
    void OnDestroy() override { journal.push_back(id + ".destroy"); }
};

// Overrides nothing.
class Plain : public engine::Component {};

// Fails every frame.
class Thrower : public engine::Component {
public:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

// Not derived from Component, so finding it takes a lookup that tests the real type of each
// component instead of its registered class.
struct Health {
    virtual ~Health() = default;
    virtual int hp() const = 0;
};
class HealthComponent : public engine::Component, public Health {
public:
    int hp() const override { return 7; }
};

class LifecycleTest : public SceneTest {
protected:
    void SetUp() override { journal.clear(); }
    // Clears the whole journal, not just the lines of the new component, so everything recorded
    // before the call is lost. The creation lines go because they carry the default id. Finish the
    // setup with it before the step under test.
    Recorder* Add(engine::SceneObject* o, const std::string& id) {
        auto* r = o->AddComponent<Recorder>();
        journal.clear();
        r->id = id;
        return r;
    }
};

TEST_F(LifecycleTest, CreationThenStartBeforeTheFirstUpdate) {
    auto* o = scene->CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    r->id = "a";
    // Both hooks ran inside AddComponent, so they still carry "r". OnStart waits for the first
    // frame and so already sees "a".
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
    journal.clear();
    Frames(2);
    // The start hook appears in the first of the two frames only, ahead of that frame's update.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.start", "a.update", "a.late", "a.update", "a.late"}));
}

TEST_F(LifecycleTest, HierarchyChangesEnableAndDisable) {
    auto* root = scene->CreateObject("root");
    auto* kid = scene->CreateObject("kid", &root->transform());
    Add(root, "root");
    auto* k = Add(kid, "kid");
    journal.clear();

    root->SetActive(false);
    // The parent's hook comes before the child's. The child's own switch is untouched, which is
    // why activeSelf stays true while activeInHierarchy turns false.
    EXPECT_EQ(journal, (std::vector<std::string>{"root.disable", "kid.disable"}));
    EXPECT_FALSE(kid->activeInHierarchy());
    EXPECT_TRUE(kid->activeSelf());
    journal.clear();
    Frames(1);
    EXPECT_TRUE(journal.empty()) << "no hooks on inactive objects";

    // A child switched off by itself stays off when the parent comes back.
    kid->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"root.enable"}));
    journal.clear();
    kid->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"kid.enable"}));

    journal.clear();
    // Switches off the component alone. Its object stays active, yet the frame below must not
    // start or update it.
    k->SetEnabled(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"kid.disable"}));
    journal.clear();
    Frames(1);
    // The start of root comes this late because the only earlier frame ran while it was inactive.
    // Nothing of kid shows: its component was switched off before it ever had a live frame, so
    // even its start is held back.
    EXPECT_EQ(journal, (std::vector<std::string>{"root.start", "root.update", "root.late"}));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWaitsForActivation) {
    auto* o = scene->CreateObject("o");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    Frames(1);
    // Even OnCreate is held back on an inactive object. Activation then runs it together with
    // OnEnable, in that order.
    EXPECT_TRUE(journal.empty());
    o->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.create", "r.enable"}));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    auto* off = scene->CreateObject("off");
    off->SetActive(false);
    auto* o = scene->CreateObject("o");
    Add(o, "o");
    // The object's own switch is not touched. Moving below an inactive parent is enough to make it
    // inactive in the hierarchy, and the hook runs during the call, without a frame.
    o->transform().SetParent(&off->transform());
    EXPECT_EQ(journal, (std::vector<std::string>{"o.disable"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto* root = scene->CreateObject("root");
    auto* kid = scene->CreateObject("kid", &root->transform());
    Add(root, "root");
    Add(kid, "kid");
    // Weak handles turn false once their object is freed, so they can be tested after the flush,
    // when the raw pointers may no longer be used.
    engine::Weak<engine::SceneObject> weakRoot(root), weakKid(kid);
    engine::SceneObject::Destroy(root);
    EXPECT_TRUE(weakRoot) << "still there until the frame ends";
    // Does the freeing that otherwise happens at the end of a frame, so no update or start hooks
    // get into the journal.
    scene->FlushDestroys();
    EXPECT_FALSE(weakRoot);
    EXPECT_FALSE(weakKid);
    // One object is finished before the next begins: root gets both of its hooks before kid gets
    // its first.
    EXPECT_EQ(journal, (std::vector<std::string>{"root.disable", "root.destroy", "kid.disable", "kid.destroy"}));
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST_F(LifecycleTest, OnlyOverridersAreCalledEachFrameInCreationOrder) {
    auto* o = scene->CreateObject("o");
    for (int i = 0; i < 50; ++i) o->AddComponent<Plain>();
    auto* b = Add(o, "b");
    auto* a = Add(o, "a");
    // The 50 Plain components override no update hook and so take no place in the list; just the
    // two recorders count.
    EXPECT_EQ(scene->updateCount(), 2u);
    // Uses up the start hooks, which would otherwise stand in the journal of the frame checked
    // below.
    Frames(1);
    journal.clear();
    // Disabling and enabling again keeps the creation order.
    b->SetEnabled(false);
    b->SetEnabled(true);
    journal.clear();
    Frames(1);
    // Here b was created before a, so names and creation order disagree on purpose. All updates
    // run before the first late update.
    EXPECT_EQ(journal, (std::vector<std::string>{"b.update", "a.update", "b.late", "a.late"}));
    (void)a;
}

TEST_F(LifecycleTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
    auto* o = scene->CreateObject("o");
    // Added ahead of the recorder, so the exception is thrown before the recorder has had its turn
    // in the same frame.
    o->AddComponent<Thrower>();
    Add(o, "after");
    Frames(1);
    EXPECT_TRUE(log->Contains("boom", engine::LogLevel::Error));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "after.update"), journal.end());
}

TEST_F(LifecycleTest, LookupsAnswerInterfacesInChildrenAndParents) {
    auto* root = scene->CreateObject("root");
    auto* mid = scene->CreateObject("mid", &root->transform());
    auto* leaf = scene->CreateObject("leaf", &mid->transform());
    auto* h = mid->AddComponent<HealthComponent>();
    EXPECT_EQ(root->GetComponentInChildren<Health>(), h);
    EXPECT_EQ(leaf->GetComponentInParent<Health>(), h);
    // A plain lookup covers the object's own components and does not go down to mid, unlike the
    // two lookups above.
    EXPECT_EQ(root->GetComponent<Health>(), nullptr);
    mid->SetActive(false);
    // Components on inactive objects are passed over unless the caller passes true.
    // FindObjectOfType below skips them as well.
    EXPECT_EQ(root->GetComponentInChildren<Health>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Health>(true), h);
    EXPECT_EQ(scene->FindObjectOfType<HealthComponent>(), nullptr);
    mid->SetActive(true);
    EXPECT_EQ(scene->FindObjectOfType<HealthComponent>(), h);

    leaf->SetTag("Player");
    EXPECT_EQ(scene->FindWithTag("Player"), leaf);
    // A bare name finds an object at any depth, while a path with slashes names each step from a
    // root object down.
    EXPECT_EQ(scene->Find("leaf"), leaf);
    EXPECT_EQ(scene->Find("root/mid/leaf"), leaf);
}

// Tracks what the activation observer was told.
class Observer : public engine::ActivationObserver {
public:
    // Adds "name+" or "name-", so one list shows both who changed and in which direction.
    void OnActiveInHierarchyChanged(engine::SceneObject& o, bool active) override {
        seen.push_back(o.name() + (active ? "+" : "-"));
    }
    std::vector<std::string> seen;
};

TEST_F(LifecycleTest, ObserverHearsChangesMadeByAnAncestor) {
    Observer observer;
    auto* root = scene->CreateObject("root");
    auto* kid = scene->CreateObject("kid", &root->transform());
    kid->SetActivationObserver(&observer);
    root->SetActive(false);
    root->SetActive(true);
    kid->SetActive(false);
    // The first two entries come from switching root, which has no observer itself; kid's own
    // switch was not used until the third.
    EXPECT_EQ(observer.seen, (std::vector<std::string>{"kid-", "kid+", "kid-"}));
}

}  // namespace

namespace {

// Hooks of a pooled tree switched off and on again: the same order every time, each object's
// observer told before its components, parents before children, components in order.
TEST_F(LifecycleTest, ReusedTreeRunsItsHooksInTheSameOrderEachTime) {
    Observer observer;
    auto* root = scene->CreateObject("root");
    auto* a = scene->CreateObject("a", &root->transform());
    auto* b = scene->CreateObject("b", &a->transform());
    auto* c = scene->CreateObject("c", &root->transform());
    // All four objects report to the same observer, so its list shows the order between objects as
    // well as the changes.
    for (auto* o : {root, a, b, c}) o->SetActivationObserver(&observer);
    Add(root, "root1");
    Add(root, "root2");
    Add(a, "a1");
    Add(b, "b1");
    Add(b, "b2");
    Add(c, "c1");
    Frames(1);
    // The walk goes depth first: b, the child of a, comes before c, although c is a direct child
    // of root.
    const std::vector<std::string> off = {"root1.disable", "root2.disable", "a1.disable",
                                          "b1.disable",    "b2.disable",    "c1.disable"};
    const std::vector<std::string> on = {"root1.enable", "root2.enable", "a1.enable",
                                         "b1.enable",    "b2.enable",    "c1.enable"};
    const std::vector<std::string> seenOff = {"root-", "a-", "b-", "c-"};
    const std::vector<std::string> seenOn = {"root+", "a+", "b+", "c+"};
    // Repeating the switch shows that one round does not disturb the order of the next, as when a
    // pooled tree is reused.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        journal.clear();
        observer.seen.clear();
        root->SetActive(false);
        EXPECT_EQ(journal, off);
        EXPECT_EQ(observer.seen, seenOff);
        journal.clear();
        observer.seen.clear();
        root->SetActive(true);
        EXPECT_EQ(journal, on);
        EXPECT_EQ(observer.seen, seenOn);
    }
}

}  // namespace
