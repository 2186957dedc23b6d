// Long sibling lists and update lists under heavy churn (pooled objects coming and going by
// the thousand) must keep exactly the order a plain list would have.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "support/SceneTest.h"

namespace {

using engine::SceneObject;
using engine::Transform;

// Records each update under its own number.
class Recorder : public engine::Component {
public:
    int id = 0;
    std::vector<int>* log = nullptr;
    std::function<void(Recorder&)> onUpdate;
    void OnUpdate() override {
        log->push_back(id);
        if (onUpdate) onUpdate(*this);
    }
};

// A component that is only ever looked up.
class Marker : public engine::Component {
public:
    int id = 0;
};

class HierarchyChurnTest : public SceneTest {
protected:
    // Every observable form of the order of `parent`'s children against the model.
    void ExpectOrder(const Transform& parent, const std::vector<Transform*>& model,
                     const std::string& step) {
        ASSERT_EQ(parent.childCount(), model.size()) << step;
        EXPECT_EQ(parent.children(), model) << step;
        for (size_t i = 0; i < model.size(); ++i) {
            EXPECT_EQ(parent.GetChild(i), model[i]) << step << " child " << i;
            EXPECT_EQ(model[i]->GetSiblingIndex(), static_cast<int>(i)) << step;
        }
    }
};

// Random moves in and out of two crowded parents, with sibling-index changes, checked after
// every step against plain vectors: any gap left visible, a stale stored place or an order
// changed by the closing of gaps shows here.
TEST_F(HierarchyChurnTest, SiblingOrderFollowsAPlainListThroughRandomChurn) {
    SceneObject* a = scene->CreateObject("a");
    SceneObject* b = scene->CreateObject("b");
    Transform& ta = a->transform();
    Transform& tb = b->transform();
    std::vector<Transform*> all;
    for (int i = 0; i < 60; ++i)
        all.push_back(&scene->CreateObject("o" + std::to_string(i))->transform());
    std::vector<Transform*> modelA, modelB;
    std::vector<Transform*> modelRoots = scene->roots();
    auto erase = [](std::vector<Transform*>& v, Transform* t) {
        auto it = std::find(v.begin(), v.end(), t);
        if (it != v.end()) v.erase(it);
    };
    auto listOf = [&](Transform* parent) -> std::vector<Transform*>& {
        return parent == &ta ? modelA : parent == &tb ? modelB : modelRoots;
    };
    std::mt19937 rng(7);
    for (int step = 0; step < 3000; ++step) {
        Transform* t = all[rng() % all.size()];
        const int op = static_cast<int>(rng() % 10);
        const std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
        if (op < 6) {
            // To a (mostly) or b or the roots: a long list where most places are taken.
            Transform* to = op < 4 ? &ta : op < 5 ? &tb : nullptr;
            if (t->parent() != to) {
                erase(listOf(t->parent()), t);
                listOf(to).push_back(t);
            }
            t->SetParent(to, false);
        } else if (op < 9) {
            std::vector<Transform*>& list = listOf(t->parent());
            const int index = static_cast<int>(rng() % (list.size() + 2)) - 1;
            erase(list, t);
            const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), t);
            t->SetSiblingIndex(index);
        } else {
            // Reads interleaved with removals close the gaps at odd moments.
            (void)ta.childCount();
            if (rng() % 2) ExpectOrder(ta, modelA, what);
            continue;
        }
        if (step % 7 == 0) {
            ExpectOrder(ta, modelA, what);
            ExpectOrder(tb, modelB, what);
            EXPECT_EQ(scene->roots(), modelRoots) << what;
        }
    }
    ExpectOrder(ta, modelA, "end");
    ExpectOrder(tb, modelB, "end");
    EXPECT_EQ(scene->roots(), modelRoots);
}

// Lookups through the children and the update order follow the sibling order after churn:
// a crowded parent whose middle children left and came back answers like a fresh list.
TEST_F(HierarchyChurnTest, LookupsAndHierarchyWalksSeeTheSiblingOrder) {
    SceneObject* node = scene->CreateObject("node");
    SceneObject* elsewhere = scene->CreateObject("elsewhere");
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 40; ++i) {
        SceneObject* k = scene->CreateObject("k" + std::to_string(i), &node->transform());
        k->AddComponent<Marker>()->id = i;
        kids.push_back(k);
    }
    // Every second child leaves, the first leaver comes back last.
    for (int i = 0; i < 40; i += 2) kids[i]->transform().SetParent(&elsewhere->transform(), false);
    kids[0]->transform().SetParent(&node->transform(), false);
    std::vector<int> expected;
    for (int i = 1; i < 40; i += 2) expected.push_back(i);
    expected.push_back(0);

    std::vector<Marker*> found;
    node->GetComponentsInChildren<Marker>(found);
    std::vector<int> ids;
    for (Marker* m : found) ids.push_back(m->id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(node->GetComponentInChildren<Marker>()->id, 1);
    // Switching the parent off reaches every child it still has, and only those.
    node->SetActive(false);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(kids[i]->activeInHierarchy(), i > 0 && i % 2 == 0) << "child " << i;
    node->SetActive(true);
    EXPECT_TRUE(kids[0]->activeInHierarchy());
    EXPECT_EQ(node->transform().Find("k0"), &kids[0]->transform());
    EXPECT_EQ(scene->Find("node/k0"), kids[0]);
    EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 20);

    // The destroyed parent takes its remaining children along; the others are untouched.
    SceneObject::Destroy(node);
    Frames(1);
    EXPECT_EQ(scene->Find("k1"), nullptr);
    EXPECT_EQ(elsewhere->transform().childCount(), 19u);
    EXPECT_EQ(scene->roots(), std::vector<Transform*>{&elsewhere->transform()});
}

// Update order is creation order whatever order components are switched on and off between
// frames in (the pooled case: old components come back by the hundred after others left),
// and a walk skips the ones switched off before their turn.
TEST_F(HierarchyChurnTest, UpdateOrderIsCreationOrderThroughRandomChurn) {
    std::vector<int> log;
    std::vector<Recorder*> all;
    std::vector<bool> on;
    std::mt19937 rng(11);
    auto make = [&] {
        SceneObject* o = scene->CreateObject("r");
        Recorder* r = o->AddComponent<Recorder>();
        r->id = static_cast<int>(all.size());
        r->log = &log;
        all.push_back(r);
        on.push_back(true);
    };
    for (int i = 0; i < 200; ++i) make();
    for (int frame = 0; frame < 60; ++frame) {
        // Between frames: many switches, through the object or the component, and new ones.
        const int switches = static_cast<int>(rng() % 300);
        for (int s = 0; s < switches; ++s) {
            const size_t i = rng() % all.size();
            const bool want = rng() % 2 == 0;
            if (rng() % 2)
                all[i]->sceneObject().SetActive(want);
            else
                all[i]->SetEnabled(want);
            on[i] = all[i]->isActiveAndEnabled();
        }
        if (frame % 5 == 0) make();
        // During the frame: one recorder switches a later one off before its turn, which is
        // then skipped, and one back on that was live at the start (its turn is kept).
        std::vector<int> live;
        for (size_t i = 0; i < all.size(); ++i)
            if (on[i]) live.push_back(static_cast<int>(i));
        for (Recorder* r : all) r->onUpdate = nullptr;
        std::vector<int> expected = live;
        if (live.size() >= 4) {
            Recorder* first = all[live[0]];
            Recorder* victim = all[live[live.size() / 2]];
            Recorder* flicker = all[live[live.size() - 1]];
            first->onUpdate = [victim, flicker](Recorder&) {
                victim->SetEnabled(false);
                flicker->SetEnabled(false);
                flicker->SetEnabled(true);
            };
            expected.erase(std::find(expected.begin(), expected.end(), victim->id));
            on[victim->id] = false;
        }
        log.clear();
        Frames(1);
        ASSERT_EQ(log, expected) << "frame " << frame;
        EXPECT_EQ(scene->updateCount(), static_cast<size_t>(std::count(on.begin(), on.end(), true)))
            << frame;
    }
}

}  // namespace
