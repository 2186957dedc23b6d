#include "engine/ui/UISystem.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Guard.h"
#include "engine/core/Prefetch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// The lines of an object the pass reads: its flags, transform and component list.
void PrefetchObject(const SceneObject& o) {
    const char* t = reinterpret_cast<const char*>(&o.transform());
    Prefetch(&o);
    Prefetch(t);
    Prefetch(t + 64);
    Prefetch(t + 128);
}

// What the pass reads next of an object whose own lines are on their way: its component
// list, its parent and its first child.
void PrefetchLinks(const SceneObject& o) {
    Prefetch(o.components().data());
    const Transform& t = o.transform();
    if (t.parent()) Prefetch(t.parent());
    if (t.childCount() > 0) {
        Prefetch(t.children().data());
        PrefetchObject(t.children().front()->sceneObject());
    }
}

// The components of an object whose component list is on its way (two lines each: the
// fields of a UI component follow the base's).
void PrefetchComponents(const SceneObject& o) {
    for (const auto& c : o.components()) {
        const char* p = reinterpret_cast<const char*>(c.get());
        Prefetch(p);
        Prefetch(p + 64);
        Prefetch(p + 128);
    }
}

// The lines of a part that a pass reads (its fields follow the component's).
void PrefetchPart(const void* part, int lines) {
    const char* p = static_cast<const char*>(part);
    for (int i = 0; i < lines; ++i) Prefetch(p + 64 * i);
}

using LabelState = detail::CanvasLabel::State;

}  // namespace

UISystem::UISystem(Scene& scene) : scene_(scene) {
    // The UI draws after every camera, on the screen.
    overlay_ = scene.GetSystem<RenderSystem>().AddOverlay([this](Renderer& r) { Draw(r); }, 100);
}

UISystem::~UISystem() {
    if (auto* render = scene_.FindSystem<RenderSystem>()) render->RemoveOverlay(overlay_);
}

UISystem::Layer& UISystem::LayerOf(int order) {
    auto it = std::lower_bound(layers_.begin(), layers_.end(), order,
                               [](const Layer& l, int o) { return l.order < o; });
    if (it == layers_.end() || it->order != order) it = layers_.insert(it, Layer{order, {}});
    return *it;
}

void UISystem::File(Canvas& canvas) {
    Layer& layer = LayerOf(canvas.sortingOrder);
    canvas.filedOrder_ = canvas.sortingOrder;
    canvas.slot_ = layer.canvases.size();
    layer.canvases.push_back(&canvas);
}

void UISystem::Add(Canvas& canvas) {
    if (canvas.inSystem_) return;
    canvas.inSystem_ = true;
    canvas.enableOrder_ = nextEnable_++;
    // Canvases enabled above it while it was away were not seen to nest it.
    canvas.seen_.rootEpoch = 0;
    // Canvases below this one are nested now; a canvas elsewhere stays a root. Below a label
    // whose tree kept its shape none can be: a canvas enabled on the label's object unties it.
    if (canvas.label_.state != LabelState::Label || !LabelTreeHolds(canvas)) {
        if (canvas.label_.state == LabelState::Label) canvas.DropLabel();
        // A tree that was no label may have become one while the canvas was away.
        canvas.label_.state = LabelState::Unknown;
        // A canvas on an object of a label's tree unties that label.
        PartEnabled(canvas.sceneObject());
        int budget = 64;
        if (HoldsCanvasBelow(canvas.transform(), budget) && ++rootEpoch_ == 0) rootEpoch_ = 1;
    }
    File(canvas);
    holders_.Add(&canvas.sceneObject());
    canvasesChanged_ = true;
}

void UISystem::PartEnabled(const SceneObject& o) {
    // Each object of a label's tree holds a tied rectangle.
    for (const auto& owned : o.components())
        if (KindsOf(*owned) & kRect)
            if (Canvas* c = static_cast<RectTransform*>(owned.get())->labelTie_.canvas())
                c->DropLabel();
}

bool UISystem::LabelTreeHolds(const Canvas& canvas) {
    const detail::CanvasLabel& l = canvas.label_;
    const Transform& t = *l.transform;
    return t.childCount() == 1 && l.labelTransform->parent() == &t &&
           l.labelTransform->childCount() == 0;
}

bool UISystem::LabelHolds(const Canvas& canvas) {
    const detail::CanvasLabel& l = canvas.label_;
    const bool pending = l.rect->destroyPending() || (l.scaler && l.scaler->destroyPending()) ||
                         (l.group && l.group->destroyPending()) || l.labelRect->destroyPending() ||
                         l.text->destroyPending();
    return !pending && LabelTreeHolds(canvas);
}

bool UISystem::LearnLabel(Canvas& canvas) {
    detail::CanvasLabel l;
    // Takes the one part of a kind an object may hold; false for a second one.
    auto one = [](auto*& slot, Component* c) {
        if (slot) return false;
        slot = static_cast<std::remove_reference_t<decltype(slot)>>(c);
        return true;
    };
    // The canvas's object: one rectangle, at most one scaler and one group, no graphic.
    for (const auto& owned : canvas.sceneObject().components()) {
        Component* c = owned.get();
        if (c->destroyPending()) continue;
        const uint8_t kinds = KindsOf(*c);
        if (kinds & kGraphic) return false;
        if ((kinds & kRect) && !one(l.rect, c)) return false;
        if ((kinds & kGroup) && !one(l.group, c)) return false;
        if ((kinds & kScaler) && !one(l.scaler, c)) return false;
    }
    Transform& t = canvas.transform();
    if (!l.rect || t.childCount() != 1) return false;
    Transform* child = t.GetChild(0);
    if (child->childCount() != 0) return false;
    // Its child: one rectangle and one text (of no derived kind), no group, no canvas.
    for (const auto& owned : child->sceneObject().components()) {
        Component* c = owned.get();
        if (c->destroyPending()) continue;
        if (c->As<Canvas>()) return false;
        const uint8_t kinds = KindsOf(*c);
        if (kinds & kGroup) return false;
        if ((kinds & kRect) && !one(l.labelRect, c)) return false;
        if ((kinds & kGraphic) && (typeid(*c) != typeid(Text) || !one(l.text, c))) return false;
    }
    if (!l.labelRect || !l.text) return false;
    l.transform = &t;
    l.labelTransform = child;
    l.labelObject = &child->sceneObject();
    canvas.TieLabel(l);
    return true;
}

bool UISystem::HoldsCanvasBelow(const Transform& t, int& budget) const {
    for (const Transform* child : t.children()) {
        if (--budget < 0 || holders_.Contains(&child->sceneObject())) return true;
        if (child->childCount() > 0 && HoldsCanvasBelow(*child, budget)) return true;
    }
    return false;
}

void UISystem::Remove(Canvas& canvas) {
    if (!canvas.inSystem_) return;
    canvas.inSystem_ = false;
    LayerOf(canvas.filedOrder_).canvases[canvas.slot_] = nullptr;
    holders_.Remove(&canvas.sceneObject());
    nodes_.clear();
    canvasesChanged_ = true;
}

size_t UISystem::HolderSet::Home(const SceneObject* o) const {
    // Fibonacci hashing of the address; its low bits are alignment.
    const uint64_t h = (reinterpret_cast<uintptr_t>(o) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (table_.size() - 1);
}

void UISystem::HolderSet::Grow() {
    std::vector<const SceneObject*> old = std::move(table_);
    table_.assign(old.empty() ? 64 : old.size() * 2, nullptr);
    for (const SceneObject* key : old) {
        if (!key) continue;
        size_t i = Home(key);
        while (table_[i]) i = (i + 1) & (table_.size() - 1);
        table_[i] = key;
    }
}

void UISystem::HolderSet::Add(const SceneObject* o) {
    // At most three quarters full, so that a miss ends after a few neighbouring keys.
    if ((size_ + 1) * 4 > table_.size() * 3) Grow();
    const size_t mask = table_.size() - 1;
    size_t i = Home(o);
    while (table_[i]) i = (i + 1) & mask;
    table_[i] = o;
    ++size_;
}

bool UISystem::HolderSet::Contains(const SceneObject* o) const {
    if (size_ == 0) return false;
    const size_t mask = table_.size() - 1;
    for (size_t i = Home(o); table_[i]; i = (i + 1) & mask)
        if (table_[i] == o) return true;
    return false;
}

void UISystem::HolderSet::Prefetch(const SceneObject* o) const {
    if (size_ > 0) engine::Prefetch(&table_[Home(o)]);
}

void UISystem::HolderSet::Remove(const SceneObject* o) {
    if (size_ == 0) return;
    const size_t mask = table_.size() - 1;
    size_t i = Home(o);
    while (table_[i] && table_[i] != o) i = (i + 1) & mask;
    if (!table_[i]) return;
    // Shift later keys of the probe run back over the hole, so lookups need no markers.
    for (size_t j = (i + 1) & mask; table_[j]; j = (j + 1) & mask) {
        const size_t home = Home(table_[j]);
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (stays) continue;
        table_[i] = table_[j];
        i = j;
    }
    table_[i] = nullptr;
    --size_;
}

bool UISystem::layoutStale() const {
    return !drawnLayout_ || canvasesChanged_ || builtWidth_ != Screen::width() ||
           builtHeight_ != Screen::height();
}

uint8_t UISystem::KindsOf(Component& c) {
    const TypeInfo* type = c.type();
    // An unregistered type has no record to file its answers under.
    if (!type) return LearnKinds(c);
    Kinds& k = kinds_[(reinterpret_cast<uintptr_t>(type) >> 4) % kinds_.size()];
    if (k.type != type) k = {type, LearnKinds(c)};
    return k.mask;
}

uint8_t UISystem::LearnKinds(Component& c) {
    return static_cast<uint8_t>(
        (c.As<RectTransform>() ? kRect : 0) | (c.As<CanvasGroup>() ? kGroup : 0) |
        (c.As<CanvasScaler>() ? kScaler : 0) | (c.As<Graphic>() ? kGraphic : 0));
}

void UISystem::FindParts(const SceneObject& o, Parts& parts) {
    scratch_.clear();
    // The same answers as GetComponent / GetComponents: the first live one of each in
    // component order, and every live graphic. What a component is depends on its type
    // alone, so it is asked once per type; each is a component, so the casts are plain.
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (c->destroyPending()) continue;
        const uint8_t kinds = KindsOf(*c);
        if (!kinds) continue;
        if (!parts.rect && (kinds & kRect)) parts.rect = static_cast<RectTransform*>(c);
        if (!parts.group && (kinds & kGroup)) parts.group = static_cast<CanvasGroup*>(c);
        if (!parts.scaler && (kinds & kScaler)) parts.scaler = static_cast<const CanvasScaler*>(c);
        if ((kinds & kGraphic) && c->enabled()) scratch_.push_back(static_cast<Graphic*>(c));
    }
}

void UISystem::Refile() {
    refiling_.clear();
    for (Layer& layer : layers_) {
        for (Canvas* c : layer.canvases)
            if (c) refiling_.push_back(c);
        layer.canvases.clear();
    }
    // Enable orders are unique, so a plain sort is stable here.
    std::sort(refiling_.begin(), refiling_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
    for (Canvas* c : refiling_) File(*c);
}

void UISystem::Rebuild() {
    // Code may change the UI after a pass of its own; only drawing ends the frame's changes.
    drawnLayout_ = false;
    canvasesChanged_ = false;
    builtWidth_ = Screen::width();
    builtHeight_ = Screen::height();
    // A pass that meets a canvas whose sorting order changed stops; after filing it again
    // the pass starts over (laying out again gives the same result).
    for (;;) {
        nodes_.clear();
        if (drawing_) drawing_->quads().clear();
        if (CollectLayers()) break;
        Refile();
    }
}

void UISystem::PrefetchAncestor(const Canvas& c, int depth) const {
    const Transform* a = c.transform().parent();
    for (int d = 1; a && d < depth; ++d) a = a->parent();
    if (!a) return;
    holders_.Prefetch(&a->sceneObject());
    if (a->parent()) Prefetch(a->parent());
}

bool UISystem::CollectLayers() {
    for (Layer& layer : layers_) {
        std::vector<Canvas*>& list = layer.canvases;
        const size_t n = list.size();
        // Thousands of popups each touch a few objects spread over the heap; asking for the
        // coming canvases' objects ahead, a stage further each step, overlaps their fetches.
        auto ahead = [&](size_t i, size_t by) { return i + by < n ? list[i + by] : nullptr; };
        size_t kept = 0;
        // A label canvas's parts are known, so each stage asks for a set of them at once.
        auto label = [&](size_t i, size_t by) -> const detail::CanvasLabel* {
            const Canvas* c = ahead(i, by);
            return c && c->label_.state == LabelState::Label ? &c->label_ : nullptr;
        };
        for (size_t i = 0; i < n; ++i) {
            if (const Canvas* c = ahead(i, 16)) PrefetchPart(c, (sizeof(Canvas) + 63) / 64);
            if (const detail::CanvasLabel* l = label(i, 11)) {
                PrefetchPart(l->transform, 3);
                PrefetchPart(l->rect, 3);
                PrefetchPart(l->group, l->group ? 2 : 0);
                PrefetchPart(l->scaler, l->scaler ? 2 : 0);
            }
            if (const detail::CanvasLabel* l = label(i, 9)) {
                PrefetchPart(l->labelTransform, 3);
                PrefetchPart(l->labelRect, 3);
                PrefetchPart(l->text, (sizeof(Text) + 63) / 64);
            }
            if (const detail::CanvasLabel* l = label(i, 4)) {
                if (const Transform* p = l->transform->parent()) PrefetchPart(p, 2);
                l->text->PrefetchGlyphs();
            }
            if (const Canvas* c = ahead(i, 12); c && c->label_.state != LabelState::Label)
                PrefetchObject(c->sceneObject());
            if (const Canvas* c = ahead(i, 8); c && c->label_.state != LabelState::Label)
                PrefetchLinks(c->sceneObject());
            // The ancestors the root test compares, all at once when remembered; else one
            // level further each stage, with the places of the holder table it looks them
            // up in.
            if (const Canvas* c = ahead(i, 6)) {
                const Seen& seen = c->seen_;
                if (seen.rootEpoch == rootEpoch_)
                    for (uint8_t k = 0; k < seen.chainLength; ++k) Prefetch(seen.chain[k]);
                else
                    PrefetchAncestor(*c, 1);
            }
            if (const Canvas* c = ahead(i, 5); c && c->seen_.rootEpoch != rootEpoch_)
                PrefetchAncestor(*c, 2);
            if (const Canvas* c = ahead(i, 3); c && c->seen_.rootEpoch != rootEpoch_)
                PrefetchAncestor(*c, 3);
            if (const Canvas* c = ahead(i, 4); c && c->label_.state != LabelState::Label) {
                const SceneObject& o = c->sceneObject();
                PrefetchComponents(o);
                if (o.transform().childCount() > 0)
                    Prefetch(o.transform().children().front()->sceneObject().components().data());
            }
            if (const Canvas* c = ahead(i, 2); c && c->label_.state != LabelState::Label)
                if (c->transform().childCount() > 0)
                    PrefetchComponents(c->transform().children().front()->sceneObject());
            Canvas* c = list[i];
            if (!c) continue;
            if (c->sortingOrder != layer.order) {
                // The places behind the kept ones hold copies of canvases moved down.
                std::fill(list.begin() + static_cast<std::ptrdiff_t>(kept),
                          list.begin() + static_cast<std::ptrdiff_t>(i), nullptr);
                return false;
            }
            if (c->slot_ != kept) c->slot_ = kept;
            list[kept++] = c;
            CollectIfRoot(*c, c->seen_);
        }
        list.resize(kept);
    }
    return true;
}

bool UISystem::IsRoot(const Canvas& canvas, Seen& seen) {
    const Transform* first = canvas.transform().parent();
    if (seen.rootEpoch == rootEpoch_) {
        const Transform* t = first;
        uint8_t k = 0;
        for (; k < seen.chainLength && t == seen.chain[k]; ++k) t = t->parent();
        if (k == seen.chainLength && !t) return true;
    }
    // A canvas is a root when no ancestor holds an enabled canvas; an active canvas's
    // ancestors are active, so those are the registered canvases, looked up by object instead
    // of asking every ancestor's components.
    seen.rootEpoch = 0;
    seen.chainLength = 0;
    int depth = 0;
    for (const Transform* t = first; t; t = t->parent(), ++depth) {
        if (holders_.Contains(&t->sceneObject())) return false;
        if (depth < Seen::kChain) seen.chain[depth] = t;
    }
    // A root under a deep tree is looked up each pass.
    if (depth <= Seen::kChain) {
        seen.rootEpoch = rootEpoch_;
        seen.chainLength = static_cast<uint8_t>(depth);
    }
    return true;
}

void UISystem::CollectIfRoot(Canvas& canvas, Seen& seen) {
    if (!canvas.isActiveAndEnabled()) return;
    if (!IsRoot(canvas, seen)) return;
    detail::CanvasLabel& l = canvas.label_;
    if (l.state == LabelState::Unknown && !LearnLabel(canvas)) l.state = LabelState::General;
    if (l.state == LabelState::Label && LabelHolds(canvas)) {
        CollectLabel(canvas);
        return;
    }
    // A label whose tree changed is learnt again at the next pass.
    if (l.state == LabelState::Label) canvas.DropLabel();
    Collect(canvas);
}

void UISystem::CollectLabel(Canvas& canvas) {
    // What Collect and Visit do for this tree, from the learnt parts.
    const detail::CanvasLabel& l = canvas.label_;
    const RectTransform* rt = canvas.Fit(l.scaler, l.rect);
    float alpha = 1;
    bool raycasts = true;
    if (const CanvasGroup* g = l.group; g && g->enabled()) {
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        raycasts = g->ignoreParentGroups ? g->blocksRaycasts : raycasts && g->blocksRaycasts;
    }
    // An enabled text (not being destroyed, or the label would not hold) is active with its
    // object, so the object's own line is read only for a switched-off text.
    const bool shown = l.text->enabled();
    if (shown ? !l.text->isActiveAndEnabled() : !l.labelObject->activeInHierarchy()) return;
    l.labelRect->Layout(rt->rect());
    if (!shown) return;
    const Node node{l.text, &canvas, l.labelRect, alpha, raycasts};
    // A node no raycast can reach is kept only for drawing.
    if (raycasts) nodes_.push_back(node);
    if (drawing_) DrawNode(node, *drawing_);
}

void UISystem::Collect(Canvas& canvas) {
    Parts parts;
    FindParts(canvas.sceneObject(), parts);
    parts.rect = canvas.Fit(parts.scaler, parts.rect);
    Visit(canvas.transform(), canvas, nullptr, 1, true, &parts);
}

void UISystem::Visit(Transform& t, const Canvas& canvas, const Rect* parentRect, float alpha,
                     bool raycasts, const Parts* found) {
    SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    Parts parts;
    if (found)
        parts = *found;
    else
        FindParts(o, parts);
    RectTransform* rt = parts.rect;
    if (rt && parentRect) rt->Layout(*parentRect);
    if (CanvasGroup* g = parts.group; g && g->enabled()) {
        alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
        raycasts = g->ignoreParentGroups ? g->blocksRaycasts : raycasts && g->blocksRaycasts;
    }
    for (Graphic* graphic : scratch_) {
        nodes_.push_back({graphic, &canvas, rt, alpha, raycasts});
        // Drawn while its lines are at hand: nothing laid out after it moves what it draws.
        if (drawing_) DrawNode(nodes_.back(), *drawing_);
    }
    static const Rect kNone;
    const Rect* childRect = rt ? &rt->rect() : &kNone;
    for (size_t i = 0; i < t.childCount(); ++i)
        Visit(*t.GetChild(i), canvas, childRect, alpha, raycasts);
}

void UISystem::Raycast(Vec2 screenPoint, std::vector<Hit>& out) {
    out.clear();
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->raycast || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
        const RectTransform* rt = it->rect;
        if (!rt) continue;
        Vec2 local;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
                *rt, screenPoint, it->canvas->eventCamera(), local))
            continue;
        if (rt->rect().Contains(local) && g->HitTest(local)) out.push_back({g, it->canvas, local});
    }
}

void UISystem::DrawNode(const Node& n, UIDrawContext& ctx) {
    if (n.alpha <= 0) return;
    ctx.SetCamera(n.canvas->eventCamera());
    ctx.groupAlpha = n.alpha;
    ctx.rect = n.rect;
    Guard("UI draw", [&] { n.graphic->Populate(ctx); });
}

void UISystem::Draw(Renderer& renderer) {
    const float height = static_cast<float>(renderer.OutputSize().y);
    quads_.clear();
    UIDrawContext ctx(&renderer, nullptr, height, quads_);
    // The layout pass draws each graphic as it reaches it, in drawing order.
    struct Drawing {
        UIDrawContext*& at;
        ~Drawing() { at = nullptr; }
    } drawing{drawing_};
    drawing_ = &ctx;
    Rebuild();
    drawing_ = nullptr;
    drawnLayout_ = true;
    lastQuads_ = quads_.size();
    if (!quads_.empty()) renderer.DrawBatch(quads_.data(), quads_.size(), BlendMode::Blend);
}

}  // namespace engine::ui
