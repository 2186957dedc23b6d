/*
 * Hands out scene objects by key, reusing inactive ones before cloning a template, and learns
 * which are free from the engine's activation reports. CreateObject takes the first free object or
 * clones and tracks a new one, then places and activates it; CollectObject only switches an object
 * off. Such changes come back through OnActiveInHierarchyChanged, which follows the object's
 * activation tag to its slot and from there to the key's free set and active count. Slots and
 * recent-key entries hold raw pointers into the cache, so code that drops a list must clear them
 * too.
 */
#include "core/ObjectPool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "config/ResourceManager.h"
#include "core/GlobalSetting.h"
#include "core/IResetable.h"
#include "core/TransformExtensions.h"
#include "engine/core/Reflection.h"

namespace Common {

namespace {
// Exactly (+0, +0, +0): the angles whose turn is worked out once.
bool AllPositiveZero(const engine::Vec3& v) {
    static const engine::Vec3 zero{0, 0, 0};
    // Compares bytes, so an angle of -0 differs from +0 here although the two are equal as floats.
    return std::memcmp(&v, &zero, sizeof v) == 0;
}
}  // namespace

ENGINE_REGISTER_COMPONENT(ObjectPool, "Common.ObjectPool");

ObjectPool::~ObjectPool() {
    StopObserving();
}

void ObjectPool::Init() {
    // Has to come while the cache still lists the objects, as that list is how they are found.
    StopObserving();
    cache.clear();
    recent_ = {};
    slots_.clear();
    freeSlots_.clear();
}

void ObjectPool::OnDestroy() {
    StopObserving();
}

// Leaves alone an object that has since been given another observer, and does nothing when called
// again.
void ObjectPool::StopObserving() {
    for (auto& [key, list] : cache)
        for (auto& weak : list->objects)
            if (engine::SceneObject* o = weak.get(); o && o->activationObserver() == this)
                o->SetActivationObserver(nullptr);
}

engine::SceneObject* ObjectPool::CreateObject(const std::string& key, engine::Vec3 pos,
                                              engine::Vec3 rotate, engine::Transform* parent) {
    // Loaded on every call, also when a free object will be reused: the load is what reports
    // the template's use, and a template loaded anew under the key is the next clone's.
    std::shared_ptr<engine::ObjectTemplate> prefab =
        ResourceManager::Load<engine::ObjectTemplate>(key);
    return CreateObject(key, prefab.get(), pos, rotate, parent);
}

engine::SceneObject* ObjectPool::CreateObject(const std::string& key,
                                              const engine::ObjectTemplate* prefab,
                                              engine::Vec3 pos, engine::Vec3 rotate,
                                              engine::Transform* parent) {
    // The object stays in the free set for now; the report of its activation takes it out.
    engine::SceneObject* go = FindUsableObject(key);
    if (!go) {
        if (!prefab)
            throw std::invalid_argument("ObjectPool: no template to make \"" + key + "\" from");
        go = prefab->Instantiate(nullptr);
        Track(ListOf(key), *go);
    }
    return Place(go, pos, rotate, parent);
}

engine::SceneObject* ObjectPool::Place(engine::SceneObject* go, engine::Vec3 pos,
                                       engine::Vec3 rotate, engine::Transform* parent) {
    engine::Transform& t = go->transform();
    engine::Transform* battle = GlobalSetting::Instance()->BattleSence;
    // Position and angles both zero mean that no placement is asked for: the object is then only
    // activated, without UseObject and its OnReset calls.
    const bool placed = !(engine::IsZero(pos) && engine::IsZero(rotate));
    // An object switched off itself runs no hooks while it changes parents, and its placement
    // is then set in world values, so going through the battle node would end as going
    // straight to the parent does: the last child of the parent, its world placement as given.
    if (parent && parent != battle && placed && !go->activeSelf()) {
        if (t.parent() == parent)
            t.SetAsLastSibling();
        else
            t.SetParent(parent, false);
        UseObject(pos, rotate, go);
        t.SetLocalScale({1, 1, 1});
        return go;
    }
    t.SetParent(battle, false);
    if (parent) TransformExtensions::SetToParentWithSameGlobalScale(t, parent);
    if (placed)
        UseObject(pos, rotate, go);
    else
        go->SetActive(true);
    // Comes last, so the local scale ends at 1 whatever the change of parent or an OnReset hook
    // made of it.
    t.SetLocalScale({1, 1, 1});
    return go;
}

// Asking for A, B, A, C in turn leaves the entries as (A), (B, A), (A, B), (C, A), so two
// alternating keys stay off the map. An absent key is not remembered, so it is found once ListOf
// adds it.
ObjectPool::KeyList* ObjectPool::Find(const std::string& key) {
    if (recent_[0].list && *recent_[0].key == key) return recent_[0].list;
    if (recent_[1].list && *recent_[1].key == key) {
        std::swap(recent_[0], recent_[1]);
        return recent_[0].list;
    }
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    recent_[1] = recent_[0];
    recent_[0] = {&it->first, it->second.get()};
    return recent_[0].list;
}

engine::SceneObject* ObjectPool::FindUsableObject(const std::string& key) {
    KeyList* found = Find(key);
    if (!found) return nullptr;
    KeyList& list = *found;
    // Each pass returns an object or drops an index, so the loop ends. With 2 and 5 free and
    // object 2 destroyed, 2 is dropped and object 5 returned.
    while (!list.free.empty()) {
        const size_t index = list.free.smallest();
        engine::SceneObject* o = list.objects[index].get();
        if (o && !o->destroyPending() && !o->activeInHierarchy()) return o;
        // Destroyed by someone else, or reported out of order: not free.
        list.free.erase(index);
    }
    return nullptr;
}

void ObjectPool::UseObject(engine::Vec3 pos, engine::Vec3 rotate, engine::SceneObject* go) {
    // The turn first: it stales the whole subtree, so the move after it marks nothing more (the
    // local position follows from the parent alone, whichever comes first).
    static const engine::Quat unturned = engine::QuatFromEuler({0, 0, 0});
    go->transform().SetRotation(AllPositiveZero(rotate) ? unturned : engine::QuatFromEuler(rotate));
    go->transform().SetPosition({pos.x, pos.y, 0});
    // Activated only after the move, so code that runs on activation sees the new place and not
    // that of the last use.
    go->SetActive(true);
    // Most objects have no resettable part; they need no list of them (an allocation per use).
    bool any = false;
    for (const auto& c : go->components())
        any = any || (!c->destroyPending() && c->As<IResetable>());
    if (!any) return;
    std::vector<IResetable*> resetables;
    go->GetComponents<IResetable>(resetables);
    for (IResetable* r : resetables) r->OnReset();
}

void ObjectPool::CollectObject(engine::SceneObject* go, float delay) {
    if (!go) return;
    if (delay != 0) {
        // The routine holds a weak handle, as the object may be destroyed during the wait.
        StartRoutine(DelayedCollect(engine::Weak<engine::SceneObject>(go), delay));
        return;
    }
    go->SetActive(false);
}

engine::Routine ObjectPool::DelayedCollect(engine::Weak<engine::SceneObject> go, float delay) {
    co_await engine::WaitForSeconds{delay};
    if (engine::SceneObject* o = go.get()) o->SetActive(false);
}

void ObjectPool::Clear(const std::string& key) {
    auto it = cache.find(key);
    if (it == cache.end()) throw std::out_of_range("ObjectPool: no key \"" + key + "\"");
    for (auto& weak : it->second->objects) {
        engine::SceneObject* o = weak.get();
        if (!o) continue;
        if (o->activationObserver() == this) {
            const size_t tag = o->activationTag();
            if (tag < slots_.size() && slots_[tag].object == o) {
                slots_[tag] = Slot{};
                freeSlots_.push_back(tag);
            }
        }
        // The observer goes before Destroy, so the object's end is not reported to a slot that is
        // already empty.
        o->SetActivationObserver(nullptr);
        engine::SceneObject::Destroy(o);
    }
    // These point to the key string and the list that the erase frees.
    recent_ = {};
    cache.erase(it);
}

void ObjectPool::ClearAll() {
    // The keys are copied because Clear erases from the map, which would break a walk over it.
    std::vector<std::string> keys;
    keys.reserve(cache.size());
    for (const auto& [key, list] : cache) keys.push_back(key);
    for (const auto& key : keys) Clear(key);
}

void ObjectPool::Reserve(const std::string& key, size_t count) {
    if (CountOf(key) >= count) return;
    std::shared_ptr<engine::ObjectTemplate> prefab =
        ResourceManager::Load<engine::ObjectTemplate>(key);
    if (!prefab)
        throw std::invalid_argument("ObjectPool: no template to make \"" + key + "\" from");
    // The list is made only once the template is there, so a failed load leaves no empty key
    // behind.
    KeyList& list = ListOf(key);
    list.objects.reserve(count);
    engine::Transform* battle = GlobalSetting::Instance()->BattleSence;
    while (list.objects.size() < count) {
        engine::SceneObject* go = prefab->Instantiate(nullptr);
        go->SetActive(false);
        go->transform().SetParent(battle, false);
        Track(list, *go);
    }
}

engine::SceneObject* ObjectPool::FirstActiveOf(const std::string& key) const {
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    for (const auto& weak : it->second->objects)
        if (engine::SceneObject* o = weak.get(); o && o->activeInHierarchy()) return o;
    return nullptr;
}

// Includes entries whose object was destroyed elsewhere: they keep their place, since slots and
// the free set refer to objects by index.
size_t ObjectPool::CountOf(const std::string& key) const {
    auto it = cache.find(key);
    return it == cache.end() ? 0 : it->second->objects.size();
}

size_t ObjectPool::ActiveCountOf(const std::string& key) const {
    auto it = cache.find(key);
    return it == cache.end() ? 0 : it->second->active;
}

std::vector<engine::SceneObject*> ObjectPool::ObjectsOf(const std::string& key) const {
    std::vector<engine::SceneObject*> out;
    auto it = cache.find(key);
    if (it == cache.end()) return out;
    for (const auto& weak : it->second->objects)
        if (engine::SceneObject* o = weak.get()) out.push_back(o);
    return out;
}

void ObjectPool::OnActiveInHierarchyChanged(engine::SceneObject& object, bool active) {
    const size_t tag = object.activationTag();
    // Ignores a report whose tag does not lead to a slot of this very object.
    if (tag >= slots_.size() || slots_[tag].object != &object) return;
    Slot& slot = slots_[tag];
    if (slot.active != active) {
        slot.active = active;
        if (active)
            ++slot.list->active;
        else
            --slot.list->active;
    }
    // Done even when the state is a repeat: the set ignores duplicates, and an index that
    // FindUsableObject dropped can come back this way.
    if (active)
        slot.list->free.erase(slot.index);
    else
        slot.list->free.insert(slot.index);
}

void ObjectPool::IndexSet::insert(size_t i) {
    const size_t word = i / 64;
    if (word >= words_.size()) words_.resize(word + 1, 0);
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (words_[word] & bit) return;
    words_[word] |= bit;
    ++count_;
    lowest_ = std::min(lowest_, word);
}

void ObjectPool::IndexSet::erase(size_t i) {
    const size_t word = i / 64;
    if (word >= words_.size()) return;
    const uint64_t bit = uint64_t{1} << (i % 64);
    if (!(words_[word] & bit)) return;
    // This may empty the word at lowest_, which still keeps the rule for it; smallest moves it up
    // when asked.
    words_[word] &= ~bit;
    --count_;
}

// Moves lowest_ past empty words and keeps it there, so they are not scanned again. With words 0,
// 0, 4 it stops at word 2, and the two trailing zero bits of 4 give 2 * 64 + 2 = 130. An empty set
// would be read past its end, so callers check empty first.
size_t ObjectPool::IndexSet::smallest() const {
    while (lowest_ < words_.size() && words_[lowest_] == 0) ++lowest_;
    return lowest_ * 64 + static_cast<size_t>(std::countr_zero(words_[lowest_]));
}

ObjectPool::KeyList& ObjectPool::ListOf(const std::string& key) {
    auto& list = cache[key];
    if (!list) list = std::make_unique<KeyList>();
    return *list;
}

void ObjectPool::Track(KeyList& list, engine::SceneObject& object) {
    const size_t index = list.objects.size();
    list.objects.emplace_back(&object);
    const bool active = object.activeInHierarchy();
    size_t tag = slots_.size();
    if (freeSlots_.empty()) {
        slots_.emplace_back();
    } else {
        tag = freeSlots_.back();
        freeSlots_.pop_back();
    }
    // The slot is filled before the observer is set, so a report finds it complete.
    slots_[tag] = {&object, &list, index, active};
    object.SetActivationObserver(this, tag);
    if (active)
        ++list.active;
    else
        list.free.insert(index);
}

}  // namespace Common
