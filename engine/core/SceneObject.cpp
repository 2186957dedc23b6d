#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer != layer_) ++layerChanges_;
    layer_ = layer;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshHierarchyState();
}

void SceneObject::OnParentChanged() {
    RefreshHierarchyState();
}

namespace {

// One object whose hierarchy state a walk changed, and the state it changed to.
struct StateChange {
    SceneObject* object;
    bool active;
};

// The lists of one activation walk. A hook may change the activation of other objects, so
// each nesting level has its own; they are kept, so pooling objects allocates nothing once
// they have grown (main thread only, as the scene is).
struct ActivationScratch {
    std::vector<StateChange> changed;
    // Objects still to look at, with the new state of their parent.
    std::vector<std::pair<Transform*, bool>> stack;
};

class ActivationLevel {
public:
    ActivationLevel() {
        if (depth_ == levels().size()) levels().push_back(std::make_unique<ActivationScratch>());
        scratch_ = levels()[depth_++].get();
    }
    ~ActivationLevel() {
        scratch_->changed.clear();
        scratch_->stack.clear();
        --depth_;
    }
    ActivationLevel(const ActivationLevel&) = delete;
    ActivationLevel& operator=(const ActivationLevel&) = delete;
    ActivationScratch& operator*() { return *scratch_; }

    // The walks under way, outermost first.
    static size_t depth() { return depth_; }
    static ActivationScratch& At(size_t level) { return *levels()[level]; }

private:
    static std::vector<std::unique_ptr<ActivationScratch>>& levels() {
        // Never destroyed: objects may change activation during static destruction.
        static auto* all = new std::vector<std::unique_ptr<ActivationScratch>>();
        return *all;
    }
    static inline size_t depth_ = 0;
    ActivationScratch* scratch_ = nullptr;
};

}  // namespace

void SceneObject::RefreshHierarchyState() {
    const Transform* parent = transform_.parent();
    const bool parentActive = parent ? parent->sceneObject().activeInHierarchy_ : true;
    // Unchanged here means unchanged below (a pooled object re-parented while switched off).
    if ((parentActive && activeSelf_) == activeInHierarchy_) return;
    ActivationLevel level;
    std::vector<StateChange>& changed = (*level).changed;
    auto& stack = (*level).stack;
    // Depth first, each object before its children and the children in order: the order the
    // hooks run in. Unchanged here means unchanged below.
    stack.emplace_back(&transform_, parentActive);
    while (!stack.empty()) {
        const auto [t, above] = stack.back();
        stack.pop_back();
        SceneObject& o = t->sceneObject();
        const bool now = above && o.activeSelf_;
        if (now == o.activeInHierarchy_) continue;
        o.activeInHierarchy_ = now;
        for (auto& c : o.components_) c->objectActive_ = now;
        changed.push_back({&o, now});
        const size_t before = stack.size();
        for (Transform* child : o.transform_.children_) stack.emplace_back(child, now);
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(before), stack.end());
    }
    // Every flag of the subtree is already final when the first hook runs. A hook may free an
    // object of the list (it is then taken out) or change its state again (its hooks of this
    // walk are then moot).
    for (size_t i = 0; i < changed.size(); ++i) {
        const StateChange change = changed[i];
        if (!change.object || change.object->activeInHierarchy_ != change.active) continue;
        change.object->RunActivationHooks(change.active);
    }
}

void SceneObject::ForgetActivation(const SceneObject& object) {
    for (size_t level = 0; level < ActivationLevel::depth(); ++level)
        for (StateChange& change : ActivationLevel::At(level).changed)
            if (change.object == &object) change.object = nullptr;
}

void SceneObject::RunActivationHooks(bool active) {
    if (observer_) observer_->OnActiveInHierarchyChanged(*this, active);
    // Index loop: a hook may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.destroyPending_) continue;
        if (active) {
            ActivateComponent(c);
        } else {
            DeactivateComponent(c);
            c.StopAllRoutines();
        }
        if (activeInHierarchy_ != active) return;
    }
}

void SceneObject::ActivateComponent(Component& c) {
    if (!c.created_) {
        c.created_ = true;
        if (c.hooks_ & kHookCreate) Guard("OnCreate", [&] { c.OnCreate(); });
    }
    if (!c.enabled_ || !activeInHierarchy_ || c.live_ || c.destroyPending_) return;
    c.live_ = true;
    scene_->Register(c);
    if (c.hooks_ & kHookEnable) Guard("OnEnable", [&] { c.OnEnable(); });
    if (!c.started_ && (c.hooks_ & kHookStart) && !c.startQueued_) scene_->QueueStart(c);
}

void SceneObject::DeactivateComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    scene_->Unregister(c);
    if (c.hooks_ & kHookDisable) Guard("OnDisable", [&] { c.OnDisable(); });
}

Component* SceneObject::Attach(std::unique_ptr<Component> c, bool deferHooks) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->transform_ = &transform_;
    raw->sequence_ = scene_->nextSequence_++;
    if (!raw->type_) raw->type_ = TypeRegistry::Find(typeid(*raw));
    raw->typeSlot_ = Component::SlotOfType(typeid(*raw));
    raw->objectActive_ = activeInHierarchy_;
    components_.push_back(std::move(c));
    if (!deferHooks && activeInHierarchy_) ActivateComponent(*raw);
    return raw;
}

void SceneObject::Destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    object->scene_->QueueDestroy(*object);
}

}  // namespace engine
