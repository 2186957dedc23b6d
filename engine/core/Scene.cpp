#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Time.h"

namespace engine {

// ---- HookList ----

namespace {
bool SeqBefore(const HookList::Item& a, uint64_t s) {
    return a.seq < s;
}
}  // namespace

HookList::Item* HookList::Find(Component* c) {
    const uint64_t seq = c->sequence();
    // Where the component stood when the list last saw it: a pooled component coming back or
    // leaving again finds its place without a search.
    uint32_t& hint = c->listSlot_[kind_];
    if (hint & kStagedSlot) {
        const size_t at = hint & ~kStagedSlot;
        if (at < staged_.size() && staged_[at].seq == seq) return &staged_[at];
    } else if (hint < items_.size() && items_[hint].seq == seq) {
        return &items_[hint];
    }
    // A staged entry's place stands until the merge, so after a missed hint only the merged
    // order is left to search.
    auto it = std::lower_bound(items_.begin(), items_.end(), seq, SeqBefore);
    if (it == items_.end() || it->seq != seq) return nullptr;
    hint = static_cast<uint32_t>(it - items_.begin());
    return &*it;
}

void HookList::Add(Component* c) {
    // A place left by a removal is taken back in place, so the component keeps its turn in the
    // frame.
    if (Item* at = Find(c)) {
        if (!at->c) --removed_;
        at->c = c;
        return;
    }
    const Item item{c->sequence(), c};
    // A new entry would shift the others under the walk; it joins once the walk is over.
    if (walking_ > 0) {
        pending_.push_back(item);
        return;
    }
    // The newest component goes last, where it belongs; an older one waits for the merge.
    if (items_.empty() || items_.back().seq < item.seq) {
        c->listSlot_[kind_] = static_cast<uint32_t>(items_.size());
        items_.push_back(item);
        return;
    }
    c->listSlot_[kind_] = static_cast<uint32_t>(staged_.size()) | kStagedSlot;
    staged_.push_back(item);
}

void HookList::Remove(Component* c) {
    Item* at = Find(c);
    if (at && at->c) {
        at->c = nullptr;
        ++removed_;
        if (walking_ == 0) Settle();
        return;
    }
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [&](const Item& i) { return i.c == c; }),
        pending_.end());
}

void HookList::Merge(bool dropRemoved) {
    std::sort(staged_.begin(), staged_.end(),
              [](const Item& a, const Item& b) { return a.seq < b.seq; });
    merged_.clear();
    // Room doubles, as pushes would give it, so a list that grows slowly (a pool filling up)
    // does not allocate at every merge.
    const size_t need = items_.size() + staged_.size();
    if (merged_.capacity() < need) merged_.reserve(std::max(2 * need, items_.capacity()));
    auto a = items_.begin();
    auto b = staged_.begin();
    while (a != items_.end() || b != staged_.end()) {
        const bool fromStaged = a == items_.end() || (b != staged_.end() && b->seq < a->seq);
        const Item& next = fromStaged ? *b++ : *a++;
        if (dropRemoved && !next.c) continue;
        merged_.push_back(next);
    }
    items_.swap(merged_);
    merged_.clear();
    staged_.clear();
    if (dropRemoved) removed_ = 0;
}

void HookList::Settle() {
    if (removed_ > 0 && removed_ * 4 >= items_.size() + staged_.size()) Merge(true);
    if (pending_.empty()) return;
    // Adding may not append to the list being read; the two lists trade places instead of
    // giving the pending room away (which cost an allocation at the next add during a walk).
    settling_.clear();
    settling_.swap(pending_);
    for (const Item& i : settling_) Add(i.c);
    settling_.clear();
}

// ---- RoutineScheduler ----

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    // The owners forget the routines that go with the list.
    for (auto& e : entries_)
        if (!e->finished && e->owner) {
            e->owner->routines_ = nullptr;
            e->owner->routineCount_ = 0;
        }
    entries_.clear();
    free_.clear();
    unswept_ = 0;
}

size_t RoutineScheduler::count() const {
    return entries_.size() - unswept_;
}

void RoutineScheduler::Reserve(size_t n) {
    entries_.reserve(n);
    free_.reserve(n);
    while (entries_.size() + free_.size() < n) free_.push_back(std::make_unique<Entry>());
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    std::unique_ptr<Entry> entry;
    if (free_.empty()) {
        entry = std::make_unique<Entry>();
    } else {
        entry = std::move(free_.back());
        free_.pop_back();
        *entry = Entry();
    }
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->routine = std::move(routine);
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    ++owner.routineCount_;
    Link(e);
    const RoutineHandle handle{e.id};
    // The entry may move in memory if the first step starts more routines; find it again.
    const uint64_t id = e.id;
    Step(e);
    (void)id;
    return handle;
}

bool RoutineScheduler::Step(Entry& e) {
    ++running_;
    bool alive = false;
    Guard("routine", [&] { alive = e.routine.Resume(); });
    --running_;
    if (e.finished) return false;  // stopped from inside its own step
    if (!alive) {
        Finish(e);
        return false;
    }
    e.wait = e.routine.PendingWait();
    e.wakeFrame = Time::frameCount() + 1;
    if (e.wait.kind == Wait::Kind::Seconds) e.wakeTime = Time::time() + e.wait.seconds;
    if (e.wait.kind == Wait::Kind::SecondsRealtime)
        e.wakeTime = Time::unscaledTime() + e.wait.seconds;
    return true;
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.finished) return;
    e.finished = true;
    ++unswept_;
    if (!e.owner) return;
    if (e.owner->routineCount_ > 0) --e.owner->routineCount_;
    Unlink(e);
}

void RoutineScheduler::Link(Entry& e) {
    Entry*& first = e.owner->routines_;
    e.nextOfOwner = nullptr;
    if (!first) {
        first = &e;
        e.previousOfOwner = &e;
        return;
    }
    Entry* last = first->previousOfOwner;
    last->nextOfOwner = &e;
    e.previousOfOwner = last;
    first->previousOfOwner = &e;
}

void RoutineScheduler::Unlink(Entry& e) {
    Entry*& first = e.owner->routines_;
    if (&e == first) {
        first = e.nextOfOwner;
        if (first) first->previousOfOwner = e.previousOfOwner;
    } else {
        e.previousOfOwner->nextOfOwner = e.nextOfOwner;
        Entry* next = e.nextOfOwner ? e.nextOfOwner : first;
        next->previousOfOwner = e.previousOfOwner;
    }
    e.nextOfOwner = e.previousOfOwner = nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    // Entries stay in start order, so by rising id.
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), handle.id,
                         [](const std::unique_ptr<Entry>& e, uint64_t id) { return e->id < id; });
    if (it == entries_.end() || (*it)->id != handle.id || (*it)->finished) return;
    Finish(**it);
    // The frame goes now; the entry leaves the list at the next sweep.
    if (running_ == 0) (*it)->routine = Routine();
}

void RoutineScheduler::StopAll(Component& owner) {
    // Oldest first, as they were started.
    while (Entry* e = owner.routines_) {
        Finish(*e);
        if (running_ == 0) e->routine = Routine();
    }
}

void RoutineScheduler::Run() {
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.finished) continue;
        if (Time::frameCount() < e.wakeFrame) continue;
        if (e.wait.kind == Wait::Kind::Seconds && Time::time() < e.wakeTime) continue;
        if (e.wait.kind == Wait::Kind::SecondsRealtime && Time::unscaledTime() < e.wakeTime)
            continue;
        if (!e.owner->sceneObject().activeInHierarchy()) {
            Finish(e);
            continue;
        }
        Step(e);
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    if (running_ > 0 || unswept_ == 0) return;
    unswept_ = 0;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->finished) {
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
            continue;
        }
        // The routine's frame goes now, as it did when the entry was destroyed.
        entries_[i]->routine = Routine();
        free_.push_back(std::move(entries_[i]));
    }
    entries_.resize(kept);
}

// ---- Scene ----

Scene::Scene() {
    if (!current_) current_ = this;
}

Scene::~Scene() {
    tearingDown_ = true;
    routines_.Clear();
    // Every component gets its disable and destroy hooks, roots in order.
    while (!roots_.empty()) {
        SceneObject& root = roots_.view().front()->sceneObject();
        DestroyNow(root);
    }
    objects_.clear();
    systemBySlot_.clear();
    systems_.clear();
    if (current_ == this) current_ = nullptr;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    raw->sequence_ = nextSequence_++;
    raw->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    roots_.PushBack(&raw->transform_);
    if (parent) raw->transform_.SetParent(parent, false);
    return raw;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    WalkHierarchy([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.CompareTag(tag)) found = &o;
        return found != nullptr;
    });
    return found;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> all;
    WalkHierarchy([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.CompareTag(tag)) all.push_back(&o);
        return false;
    });
    return all;
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        const size_t slash = nameOrPath.find('/');
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (Transform* r : roots_) {
            if (r->sceneObject().name() != rootName) continue;
            Transform* t =
                slash == std::string_view::npos ? r : r->Find(nameOrPath.substr(slash + 1));
            if (t && t->sceneObject().activeInHierarchy()) return &t->sceneObject();
        }
        return nullptr;
    }
    SceneObject* found = nullptr;
    WalkHierarchy([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.name() == nameOrPath) found = &o;
        return found != nullptr;
    });
    return found;
}

uint32_t Scene::NextSystemSlot() {
    static uint32_t next = 0;
    return next++;
}

void Scene::AddSystem(uint32_t slot, std::unique_ptr<SceneSystem> system) {
    SceneSystem* raw = system.get();
    if (systemBySlot_.size() <= slot) systemBySlot_.resize(slot + 1, nullptr);
    systemBySlot_[slot] = raw;
    auto at = std::upper_bound(systems_.begin(), systems_.end(), raw->order(),
                               [](int order, const auto& s) { return order < s->order(); });
    systems_.insert(at, std::move(system));
}

void Scene::Register(Component& c) {
    if (c.hooks_ & kHookUpdate) update_.Add(&c);
    if (c.hooks_ & kHookLateUpdate) lateUpdate_.Add(&c);
}

void Scene::Unregister(Component& c) {
    if (c.hooks_ & kHookUpdate) update_.Remove(&c);
    if (c.hooks_ & kHookLateUpdate) lateUpdate_.Remove(&c);
}

void Scene::QueueStart(Component& c) {
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Scene::QueueDestroy(SceneObject& o) {
    destroyQueue_.emplace_back(&o);
}

void Scene::QueueDestroy(Component& c) {
    componentDestroyQueue_.emplace_back(&c);
}

// Walks a snapshot: systems index by position, so a system added by a hook waits a frame.
#define LF_FOR_EACH_SYSTEM(call)                          \
    for (size_t i = 0, n = systems_.size(); i < n; ++i) { \
        SceneSystem& s = *systems_[i];                    \
        Guard("system", [&] { s.call; });                 \
    }

void Scene::RunInput() {
    LF_FOR_EACH_SYSTEM(OnInput())
}

void Scene::RunStart() {
    // Starts queued by a start hook run next frame, so walk a snapshot. The two lists trade
    // places and keep their room, so a frame of starts allocates nothing once they have grown.
    std::vector<Weak<Component>> queue = std::move(startSpare_);
    queue.clear();
    queue.swap(startQueue_);
    for (auto& weak : queue) {
        Component* c = weak.get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        Guard("OnStart", [&] { c->OnStart(); });
    }
    queue.clear();
    startSpare_ = std::move(queue);
}

void Scene::RunUpdate() {
    update_.ForEach([](Component& c) {
        if (c.startQueued_ && !c.started_) return;  // its start comes first, next frame
        Guard("OnUpdate", [&] { c.OnUpdate(); });
    });
    LF_FOR_EACH_SYSTEM(OnUpdate())
}

void Scene::RunRoutines() {
    routines_.Run();
}

void Scene::RunTweens() {
    LF_FOR_EACH_SYSTEM(OnTweens())
}

void Scene::RunFixedStep(float dt) {
    LF_FOR_EACH_SYSTEM(OnFixedStep(dt))
}

void Scene::RunAnimate() {
    LF_FOR_EACH_SYSTEM(OnAnimate())
}

void Scene::RunLateUpdate() {
    lateUpdate_.ForEach([](Component& c) { Guard("OnLateUpdate", [&] { c.OnLateUpdate(); }); });
}

void Scene::RunRender() {
    LF_FOR_EACH_SYSTEM(OnRender())
}

#undef LF_FOR_EACH_SYSTEM

void Scene::FlushDestroys() {
    // Destroy hooks may destroy more; go on until nothing is queued.
    // The queues trade places with kept spares, as the start queue does.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Weak<Component>> components = std::move(componentDestroySpare_);
        components.clear();
        components.swap(componentDestroyQueue_);
        for (auto& weak : components)
            if (Component* c = weak.get()) DestroyComponentNow(*c);
        components.clear();
        componentDestroySpare_ = std::move(components);
        std::vector<Weak<SceneObject>> objects = std::move(destroySpare_);
        objects.clear();
        objects.swap(destroyQueue_);
        for (auto& weak : objects)
            if (SceneObject* o = weak.get()) DestroyNow(*o);
        objects.clear();
        destroySpare_ = std::move(objects);
    }
}

void Scene::Awaken(SceneObject& root) {
    std::vector<Weak<SceneObject>> order;
    std::vector<Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        order.emplace_back(&t->sceneObject());
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    for (auto& weak : order) {
        SceneObject* o = weak.get();
        if (!o || !o->activeInHierarchy()) continue;
        if (o->observer_) o->observer_->OnActiveInHierarchyChanged(*o, true);
        for (size_t i = 0; i < o->components_.size(); ++i) o->ActivateComponent(*o->components_[i]);
    }
}

void Scene::DestroyComponentNow(Component& c) {
    SceneObject& o = c.sceneObject();
    o.DeactivateComponent(c);
    c.StopAllRoutines();
    if (c.created_ && (c.hooks_ & kHookDestroy)) Guard("OnDestroy", [&] { c.OnDestroy(); });
    Release(c);
    auto& list = o.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void Scene::Release(Component& c) {
    // Hooks of a dying object may have enabled it again or started routines on it.
    if (c.live_) {
        c.live_ = false;
        Unregister(c);
    }
    c.StopAllRoutines();
}

void Scene::RunDestroyHooks(SceneObject& o) {
    o.destroyPending_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        o.DeactivateComponent(c);
        c.StopAllRoutines();
    }
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.created_ && (c.hooks_ & kHookDestroy)) Guard("OnDestroy", [&] { c.OnDestroy(); });
    }
    // Children may be re-parented by a hook; walk a copy.
    auto children = o.transform_.children();
    for (Transform* child : children) RunDestroyHooks(child->sceneObject());
}

void Scene::DestroyNow(SceneObject& o) {
    Weak<SceneObject> weak(&o);
    RunDestroyHooks(o);
    if (!weak) return;
    o.transform_.DetachFromParent();
    o.transform_.parent_ = nullptr;
    Free(o);
}

void Scene::Free(SceneObject& o) {
    std::vector<Transform*> children = o.transform_.children_.view();
    for (Transform* child : children) {
        child->parent_ = nullptr;
        Free(child->sceneObject());
    }
    for (auto& c : o.components_) {
        Release(*c);
        c->MarkDestroyed();
    }
    o.MarkDestroyed();
    SceneObject::ForgetActivation(o);
    const size_t index = o.sceneIndex_;
    if (index < objects_.size() && objects_[index].get() == &o) {
        std::unique_ptr<SceneObject> owned = std::move(objects_[index]);
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->sceneIndex_ = index;
        }
        objects_.pop_back();
        // Components go before the object so that their destructors may still reach it.
        owned->components_.clear();
    }
}

}  // namespace engine
